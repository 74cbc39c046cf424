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
// load, so that the caption keeps its room), with the label's caption and the glyphs.
void TForm1::BindEntry(THotSpot* entry, TLabel* label, TNotifyEvent onClick) {
    entry->SetHeight(LayoutScale().Apply(kEntryHeight));
    entry->SetWidth(label->Width() + LayoutScale().Apply(kEntryExtraWidth));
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
