// TForm1: completing the menu entries and the handlers.
#include "launcher/Main.h"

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

// Why an installer did not start, as the box says it after "Cannot start <installer>: ".
std::string_view StartFailureReason(win::StartFailure failure) {
    switch (failure) {
        case win::StartFailure::NotFound:
            return "not found on this medium";
        case win::StartFailure::WindowsProgram:
            return "it is a Windows program";
        case win::StartFailure::ProgramsNotAllowed:
            return "this medium does not allow programs to run";
        case win::StartFailure::NotAProgram:
            return "it is not a program this system can run";
        case win::StartFailure::AccessDenied:
            return "access to it is denied";
        case win::StartFailure::InterpreterLoop:
            return "its \"#!\" line leads back to itself";
        case win::StartFailure::NoOpener:
            return "this system has no program that opens documents (xdg-open)";
        case win::StartFailure::OutOfResources:
        case win::StartFailure::None:
            break;
    }
    return "the system is out of resources";
}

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

void TForm1::FormCreate(TObject*) {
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
    const std::string text = std::string(open ? "Cannot open " : "Cannot start ") + (open ? open : command) +
                             ": " + std::string(StartFailureReason(win::LastStartFailure())) + ".";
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
