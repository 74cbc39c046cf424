// TForm1, the launcher window. Its whole look is data: the layout resource "TFORM1" holds the
// window's properties and its sixteen components. The code completes the five menu entries once
// loading has finished and carries the handlers of the menu and of the product picture.
#pragma once
#include "controls/HotSpot.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/ImgList.h"
#include "vcl/StdCtrls.h"

namespace launcher {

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
    void Image1MouseDown(vcl::TObject* Sender, vcl::TMouseButton Button, vcl::TShiftState Shift, int X, int Y);
    void Image1MouseUp(vcl::TObject* Sender, vcl::TMouseButton Button, vcl::TShiftState Shift, int X, int Y);

private:
    void BindEntry(controls::THotSpot* entry, vcl::TLabel* label, vcl::TNotifyEvent onClick);
    void StartInstaller(const char* commandLine);
};

// The program-wide reference to the launcher window.
extern TForm1* Form1;

// The installers' command lines, relative to where the launcher runs from.
inline constexpr const char* kInstallerStratalonClientServer = "Stratalon50\\setup.exe";
inline constexpr const char* kInstallerStratalonClient = "Win32client\\setup.exe";
inline constexpr const char* kInstallerFerrolinker = "Ferrolinker11\\setup.exe";
inline constexpr const char* kInstallerAcrobatReader = "adobe\\setup.exe";

// Registers the classes the layout resource names.
void RegisterLauncherClasses();

}  // namespace launcher
