// TForm1: completing the menu entries and the handlers.
#include "launcher/Main.h"

#include <cstdlib>
#include <string>
#include <string_view>

#include "win/MessageBox.h"
#include "win/WinExec.h"

namespace launcher {

using namespace vcl;
using controls::THotSpot;

TForm1* Form1 = nullptr;

namespace {

constexpr int kEntryHeight = 26;
constexpr int kEntryExtraWidth = 40;

struct Words {
    const char* key;  // the [Messages] key that translates them
    const char* english;
};

// The box that says why an installer did not start, "Cannot start <installer>: <reason>.", or why
// an entry's document did not open.
constexpr Words kCannotStart{"CannotStart", "Cannot start {installer}: {reason}."};
constexpr Words kCannotOpen{"CannotOpen", "Cannot open {document}: {reason}."};

Words StartFailureReason(win::StartFailure failure) {
    switch (failure) {
        case win::StartFailure::NotFound:
            return {"NotFound", "not found on this medium"};
        case win::StartFailure::WindowsProgram:
            return {"WindowsProgram", "it is a Windows program"};
        case win::StartFailure::ProgramsNotAllowed:
            return {"NotAllowed", "this medium does not allow programs to run"};
        case win::StartFailure::NotAProgram:
            return {"NotAProgram", "it is not a program this system can run"};
        case win::StartFailure::AccessDenied:
            return {"AccessDenied", "access to it is denied"};
        case win::StartFailure::InterpreterLoop:
            return {"InterpreterLoop", "its \"#!\" line leads back to itself"};
        case win::StartFailure::NoOpener:
            return {"NoOpener", "this system has no program that opens documents (xdg-open)"};
        case win::StartFailure::OutOfResources:
        case win::StartFailure::None:
            break;
    }
    return {"OutOfResources", "the system is out of resources"};
}

std::string Replaced(std::string text, std::string_view placeholder, std::string_view by) {
    if (const auto at = text.find(placeholder); at != std::string::npos)
        text.replace(at, placeholder.size(), by);
    return text;
}

const char* Variable(const char* name) { return std::getenv(name); }

const win::backend::CodedFrame* g_buildFirstFrame = nullptr;

}  // namespace

TForm1::TForm1(TComponent* owner) : TForm(owner) {}

const TClassInfo& TForm1::Class() {
    static const TClassInfo info{
        .name = "TForm1",
        .parent = &TForm::Class(),
        .methods = {Method<&TForm1::FormCreate>("FormCreate"),
                    Method<&TForm1::HotSpot1Click>("HotSpot1Click"),
                    Method<&TForm1::HotSpot2Click>("HotSpot2Click"),
                    Method<&TForm1::HotSpot3Click>("HotSpot3Click"),
                    Method<&TForm1::HotSpot4Click>("HotSpot4Click"),
                    Method<&TForm1::HotSpot5Click>("HotSpot5Click"),
                    Method<&TForm1::Image1MouseDown>("Image1MouseDown"),
                    Method<&TForm1::Image1MouseUp>("Image1MouseUp")},
        .fields = {Field<&TForm1::HotSpot1>("HotSpot1"), Field<&TForm1::HotSpot2>("HotSpot2"),
                   Field<&TForm1::HotSpot3>("HotSpot3"), Field<&TForm1::HotSpot4>("HotSpot4"),
                   Field<&TForm1::ImageList1>("ImageList1"), Field<&TForm1::Label1>("Label1"),
                   Field<&TForm1::Label2>("Label2"), Field<&TForm1::Label3>("Label3"),
                   Field<&TForm1::Label4>("Label4"), Field<&TForm1::Image1>("Image1"),
                   Field<&TForm1::Image2>("Image2"), Field<&TForm1::HotSpot5>("HotSpot5"),
                   Field<&TForm1::Label5>("Label5"), Field<&TForm1::Image3>("Image3")}};
    return info;
}

// Each entry lies over its label, 40 pixels wider and 26 high (in proportion on a window scaled at
// load, so that the caption keeps its room), with the label's caption and the glyphs. An entry the
// layout leaves out is left alone.
void TForm1::BindEntry(THotSpot* entry, TLabel* label, TNotifyEvent onClick) {
    if (!entry || !label) return;
    entry->SetHeight(LayoutScale().Apply(kEntryHeight));
    entry->SetWidth(label->Width() + LayoutScale().Apply(kEntryExtraWidth));
    entry->SetTop(label->Top());
    entry->SetLeft(label->Left());
    entry->SetCaption(label->Caption());
    entry->SetImageList(ImageList1);
    entry->SetImageIndex(0);
    entry->SetHighlightColor(description::kHighlightColor);
    entry->OnClick = onClick;
}

void UseBuildFirstFrame(const win::backend::CodedFrame* frame) { g_buildFirstFrame = frame; }

// The build drew the first frame in the plain texts at the layout's own resolution.
void TForm1::FormCreate(TObject*) {
    std::vector<std::string> languages = DesktopLanguages(&Variable);
    if (!ChoosesTranslation(description::kTranslations, languages) && LayoutScale().Identity() &&
        ScaleFactor().Identity())
        SetCodedFirstFrame(g_buildFirstFrame);
    ShowTexts(description::kTranslations, std::move(languages));
}

void TForm1::ShowTexts(std::span<const Translation> texts, std::vector<std::string> languages) {
    texts_ = texts;
    languages_ = std::move(languages);
    const std::pair<TLabel*, const char*> captions[] = {{Label1, "Caption1"},
                                                        {Label2, "Caption2"},
                                                        {Label3, "Caption3"},
                                                        {Label4, "Caption4"},
                                                        {Label5, "Caption5"}};
    for (const auto& [label, key] : captions)
        if (const char* caption = Translate(texts_, languages_, key); caption && label)
            label->SetCaption(caption);
    if (const char* title = Translate(texts_, languages_, "Title")) SetCaption(title);
    if (const char* title = Translate(texts_, languages_, "TaskbarTitle")) Application->SetTitle(title);
    BindEntries();
}

std::string TForm1::Text(const char* key, const char* english) const {
    const char* text = Translate(texts_, languages_, key);
    return text ? text : english;
}

void TForm1::BindEntries() {
    BindEntry(HotSpot1, Label1, TNotifyEvent::Bind<&TForm1::HotSpot1Click>(this));
    BindEntry(HotSpot2, Label2, TNotifyEvent::Bind<&TForm1::HotSpot2Click>(this));
    BindEntry(HotSpot3, Label3, TNotifyEvent::Bind<&TForm1::HotSpot3Click>(this));
    BindEntry(HotSpot4, Label4, TNotifyEvent::Bind<&TForm1::HotSpot4Click>(this));
    BindEntry(HotSpot5, Label5, TNotifyEvent::Bind<&TForm1::HotSpot5Click>(this));
}

// An entry that cannot start its installer (or open its document) says why, in the application's
// box: a click that does nothing visible only makes the user click again.
void TForm1::StartEntry(std::size_t index) {
    const char* open = kEntryOpens[index];
    const char* command = kInstallerCommands[index];
    const std::span<const char* const> arguments = kInstallerArguments[index];
    const win::UINT result = open                ? win::ShellExecute(open)
                             : arguments.empty() ? win::WinExec(command, win::SW_SHOW)
                                                 : win::StartProgram(command, arguments);
    if (result > win::WINEXEC_LAST_FAILURE) return;
    const Words reason = StartFailureReason(win::LastStartFailure());
    const Words box = open ? kCannotOpen : kCannotStart;
    // The entry's name goes in last, so that nothing in it is taken for a placeholder.
    const std::string text =
        Replaced(Replaced(Text(box.key, box.english), "{reason}", Text(reason.key, reason.english)),
                 open ? "{document}" : "{installer}", open ? open : command);
    win::MessageBox(Application->Handle(), text, Application->Title(), win::MB_OK | win::MB_ICONSTOP);
}

std::vector<THotSpot*> TForm1::MenuEntries() const {
    std::vector<THotSpot*> entries;
    for (THotSpot* entry : {HotSpot1, HotSpot2, HotSpot3, HotSpot4, HotSpot5})
        if (entry) entries.push_back(entry);
    return entries;
}

// Only the entries the layout holds are bound, so each runs with its own command line.
void TForm1::HotSpot1Click(TObject*) { StartEntry(0); }
void TForm1::HotSpot2Click(TObject*) { StartEntry(1); }
void TForm1::HotSpot3Click(TObject*) { StartEntry(2); }
void TForm1::HotSpot4Click(TObject*) { StartEntry(3); }
void TForm1::HotSpot5Click(TObject*) { Close(); }

void TForm1::Image1MouseDown(TObject*, TMouseButton, TShiftState, int, int) { Image3->SetVisible(true); }
void TForm1::Image1MouseUp(TObject*, TMouseButton, TShiftState, int, int) { Image3->SetVisible(false); }

void RegisterLauncherClasses() {
    RegisterClass(THotSpot::Class());
    RegisterClass(TLabel::Class());
    RegisterClass(TImage::Class());
    RegisterClass(TImageList::Class());
}

}  // namespace launcher
