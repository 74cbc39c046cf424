// TForm1: completing the menu entries and the handlers.
#include "launcher/Main.h"

#include "win/WinExec.h"

namespace launcher {

using namespace vcl;
using controls::THotSpot;

TForm1* Form1 = nullptr;

namespace {

constexpr int kEntryHeight = 26;
constexpr int kEntryExtraWidth = 40;

template <auto Field, typename T>
std::pair<const char*, std::function<void(TComponent&, TComponent*)>> FieldOf(const char* name) {
    return {name, [](TComponent& root, TComponent* value) {
                auto* typed = dynamic_cast<T*>(value);
                if (!typed) throw EReadError(std::string("Invalid class for field ") + value->Name());
                static_cast<TForm1&>(root).*Field = typed;
            }};
}

template <auto Method>
TMethodInfo NotifyMethod(const char* name) {
    return {name, "TNotifyEvent", [name](TComponent& c, const TPropInfo& event, TComponent& root) {
                auto handler = TNotifyEvent::Bind<Method>(static_cast<TForm1*>(&root));
                if (std::string_view(event.name) == "OnCreate")
                    static_cast<TForm1&>(c).OnCreate = handler;
                else if (std::string_view(event.name) == "OnClick")
                    static_cast<TControl&>(c).OnClick = handler;
                else
                    throw EReadError(std::string("Cannot bind ") + name + " to " + event.name);
            }};
}

template <auto Method>
TMethodInfo MouseMethod(const char* name) {
    return {name, "TMouseEvent", [name](TComponent& c, const TPropInfo& event, TComponent& root) {
                auto handler = TMouseEvent::Bind<Method>(static_cast<TForm1*>(&root));
                if (std::string_view(event.name) == "OnMouseDown")
                    static_cast<TControl&>(c).OnMouseDown = handler;
                else if (std::string_view(event.name) == "OnMouseUp")
                    static_cast<TControl&>(c).OnMouseUp = handler;
                else
                    throw EReadError(std::string("Cannot bind ") + name + " to " + event.name);
            }};
}

}  // namespace

TForm1::TForm1(TComponent* owner) : TForm(owner) {}

const TClassInfo& TForm1::Class() {
    static const TClassInfo info{
        "TForm1",
        &TForm::Class(),
        {},
        nullptr,
        {NotifyMethod<&TForm1::FormCreate>("FormCreate"), NotifyMethod<&TForm1::HotSpot1Click>("HotSpot1Click"),
         NotifyMethod<&TForm1::HotSpot2Click>("HotSpot2Click"), NotifyMethod<&TForm1::HotSpot3Click>("HotSpot3Click"),
         NotifyMethod<&TForm1::HotSpot4Click>("HotSpot4Click"), NotifyMethod<&TForm1::HotSpot5Click>("HotSpot5Click"),
         MouseMethod<&TForm1::Image1MouseDown>("Image1MouseDown"),
         MouseMethod<&TForm1::Image1MouseUp>("Image1MouseUp")},
        {FieldOf<&TForm1::HotSpot1, THotSpot>("HotSpot1"), FieldOf<&TForm1::HotSpot2, THotSpot>("HotSpot2"),
         FieldOf<&TForm1::HotSpot3, THotSpot>("HotSpot3"), FieldOf<&TForm1::HotSpot4, THotSpot>("HotSpot4"),
         FieldOf<&TForm1::ImageList1, TImageList>("ImageList1"), FieldOf<&TForm1::Label1, TLabel>("Label1"),
         FieldOf<&TForm1::Label2, TLabel>("Label2"), FieldOf<&TForm1::Label3, TLabel>("Label3"),
         FieldOf<&TForm1::Label4, TLabel>("Label4"), FieldOf<&TForm1::Image1, TImage>("Image1"),
         FieldOf<&TForm1::Image2, TImage>("Image2"), FieldOf<&TForm1::HotSpot5, THotSpot>("HotSpot5"),
         FieldOf<&TForm1::Label5, TLabel>("Label5"), FieldOf<&TForm1::Image3, TImage>("Image3")}};
    return info;
}

// Each entry lies over its label, 40 pixels wider and 26 high, with the label's caption and the glyphs.
void TForm1::BindEntry(THotSpot* entry, TLabel* label, TNotifyEvent onClick) {
    entry->SetHeight(kEntryHeight);
    entry->SetWidth(label->Width() + kEntryExtraWidth);
    entry->SetTop(label->Top());
    entry->SetLeft(label->Left());
    entry->SetCaption(label->Caption());
    entry->SetImageList(ImageList1);
    entry->SetImageIndex(0);
    entry->SetHighlightColor(clYellow);
    entry->OnClick = onClick;
}

void TForm1::FormCreate(TObject*) {
    BindEntry(HotSpot1, Label1, TNotifyEvent::Bind<&TForm1::HotSpot1Click>(this));
    BindEntry(HotSpot2, Label2, TNotifyEvent::Bind<&TForm1::HotSpot2Click>(this));
    BindEntry(HotSpot3, Label3, TNotifyEvent::Bind<&TForm1::HotSpot3Click>(this));
    BindEntry(HotSpot4, Label4, TNotifyEvent::Bind<&TForm1::HotSpot4Click>(this));
    BindEntry(HotSpot5, Label5, TNotifyEvent::Bind<&TForm1::HotSpot5Click>(this));
}

void TForm1::HotSpot1Click(TObject*) { win::WinExec(kInstallerStratalonClientServer, win::SW_SHOW); }
void TForm1::HotSpot2Click(TObject*) { win::WinExec(kInstallerStratalonClient, win::SW_SHOW); }
void TForm1::HotSpot3Click(TObject*) { win::WinExec(kInstallerFerrolinker, win::SW_SHOW); }
void TForm1::HotSpot4Click(TObject*) { win::WinExec(kInstallerAcrobatReader, win::SW_SHOW); }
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
