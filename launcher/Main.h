// TForm1, the launcher window. Its whole look is data: the layout resource "TFORM1" holds the
// window's properties and its components (sixteen in the stock launcher). The code completes the menu
// entries once loading has finished and carries the handlers of the menu and of the product picture.
// Both the layout and launcher/Description.h are made at build time from the launcher description
// (resources/launcher.ini); a description with fewer than four installers leaves the others' labels
// and entries out of the layout, and their fields stay null.
#pragma once
#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "controls/HotSpot.h"
#include "launcher/Description.h"
#include "launcher/Translation.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/ImgList.h"
#include "vcl/StdCtrls.h"

namespace launcher {

// The first frame the build drew of the launcher window (tools/framecode): its plain texts, at the
// resolution its layout was made for. The window shows it before it paints when the desktop asks for
// no translation and loading did not scale the layout; none by default.
void UseBuildFirstFrame(const win::backend::CodedFrame* frame);

class TForm1 : public vcl::TForm {
public:
    explicit TForm1(vcl::TComponent* owner);
    static const vcl::TClassInfo& Class();
    const vcl::TClassInfo& ClassInfo() const override { return Class(); }

    controls::THotSpot* HotSpot1 = nullptr;
    controls::THotSpot* HotSpot2 = nullptr;
    controls::THotSpot* HotSpot3 = nullptr;
    controls::THotSpot* HotSpot4 = nullptr;
    vcl::TImageList* ImageList1 = nullptr;
    vcl::TLabel* Label1 = nullptr;
    vcl::TLabel* Label2 = nullptr;
    vcl::TLabel* Label3 = nullptr;
    vcl::TLabel* Label4 = nullptr;
    vcl::TImage* Image1 = nullptr;
    vcl::TImage* Image2 = nullptr;
    controls::THotSpot* HotSpot5 = nullptr;
    vcl::TLabel* Label5 = nullptr;
    vcl::TImage* Image3 = nullptr;

    void FormCreate(vcl::TObject* Sender);
    void HotSpot1Click(vcl::TObject* Sender);
    void HotSpot2Click(vcl::TObject* Sender);
    void HotSpot3Click(vcl::TObject* Sender);
    void HotSpot4Click(vcl::TObject* Sender);
    void HotSpot5Click(vcl::TObject* Sender);
    void Image1MouseDown(vcl::TObject* Sender, vcl::TMouseButton Button, vcl::TShiftState Shift, int X,
                         int Y);
    void Image1MouseUp(vcl::TObject* Sender, vcl::TMouseButton Button, vcl::TShiftState Shift, int X, int Y);

    // The menu entries the layout holds, in menu order: the installers', then Exit.
    std::vector<controls::THotSpot*> MenuEntries() const;

    // Shows the captions and titles in the first of languages that texts has them in (the layout's
    // own where none has), and completes the entries for them; FormCreate takes the description's
    // texts and the desktop's languages. The box's words follow the same choice.
    void ShowTexts(std::span<const Translation> texts, std::vector<std::string> languages);

private:
    void BindEntries();
    void BindEntry(controls::THotSpot* entry, vcl::TLabel* label, vcl::TNotifyEvent onClick);
    std::string Text(const char* key, const char* english) const;
    void StartEntry(std::size_t index);

    std::span<const Translation> texts_;
    std::vector<std::string> languages_;
};

// The program-wide reference to the launcher window.
extern TForm1* Form1;

// The installers' command lines, relative to where the launcher runs from (null where the layout
// has no entry or the entry opens something), their arguments given as lists, what the other entries
// open, and the taskbar's title, from the launcher description.
using description::kEntryOpens;
using description::kInstallerArguments;
using description::kInstallerCommands;
using description::kTaskbarTitle;

// Registers the classes the layout resource names.
void RegisterLauncherClasses();

}  // namespace launcher
