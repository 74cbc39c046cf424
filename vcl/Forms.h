// Forms and the application: TForm (frame, placement on first show, client size, Close, OnCreate),
// TApplication (title, icon, main form, the message loop with its idle processing, exception
// reporting) and TScreen.
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "vcl/Controls.h"

namespace vcl {

struct PictureOverlay;  // a picture laid over another (Forms.cpp)

enum TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
enum TPosition { poDesigned, poDefault, poDefaultPosOnly, poDefaultSizeOnly, poScreenCenter };
enum TWindowState { wsNormal, wsMinimized, wsMaximized };
enum TCloseAction { caNone, caHide, caFree, caMinimize };
enum TBorderIcon { biSystemMenu, biMinimize, biMaximize, biHelp };
using TBorderIcons = unsigned;

using TCloseEvent = TClosure<TObject*, TCloseAction&>;
using TCloseQueryEvent = TClosure<TObject*, bool&>;

class TCustomForm : public TWinControl {
public:
    explicit TCustomForm(TComponent* owner);
    ~TCustomForm() override;
    static const TClassInfo& Class();
    const TClassInfo& ClassInfo() const override { return Class(); }

    // Reads the form's layout resource (when its class has one), then runs OnCreate.
    void AfterConstruction() override;

    TFormBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TFormBorderStyle v);
    TBorderIcons BorderIcons() const { return borderIcons_; }
    void SetBorderIcons(TBorderIcons v) { borderIcons_ = v; }
    TPosition Position() const { return position_; }
    void SetPosition(TPosition v) { position_ = v; }
    TWindowState WindowState() const { return windowState_; }
    void SetWindowState(TWindowState v) { windowState_ = v; }
    bool AutoScroll() const { return autoScroll_; }
    void SetAutoScroll(bool v) { autoScroll_ = v; }
    bool Scaled() const { return scaled_; }
    void SetScaled(bool v) { scaled_ = v; }
    int PixelsPerInch() const { return pixelsPerInch_; }
    void SetPixelsPerInch(int v) { pixelsPerInch_ = v; }
    int TextHeight() const { return textHeight_; }
    void SetTextHeight(int v) { textHeight_ = v; }
    void SetClientWidth(int v) { SetBounds(Left(), Top(), v, Height()); }
    void SetClientHeight(int v) { SetBounds(Left(), Top(), Width(), v); }
    win::TRect ClientRect() override { return {0, 0, Width(), Height()}; }
    // The ratio by which loading scaled the layout: the text height of "0" to the stored TextHeight.
    win::ScaleFactor LayoutScale() const { return layoutScale_; }
    // The screen's resolution to the stored PixelsPerInch, where loading enlarged the layout: what
    // pictures, glyphs and the details drawn in pixels scale by. It never exceeds the layout's scale,
    // so that every picture keeps to its control.
    win::ScaleFactor ScaleFactor() const override { return pictureScale_; }
    // The outer size: the client area with the window manager's frame.
    win::TSize OuterSize();

    void Close();
    void Show() override;
    // The first frame as the build drew it, shown when the form is first shown, before it paints (see
    // win::SetCodedFirstFrame): the caller vouches that the form paints just that.
    void SetCodedFirstFrame(const win::backend::CodedFrame* frame) { codedFirstFrame_ = frame; }
    void ReadingFinished() override;
    // During loading the client size is held back until the layout has been scaled.
    void StoreClientWidth(int v);
    void StoreClientHeight(int v);

    TNotifyEvent OnCreate;
    TCloseEvent OnClose;
    TCloseQueryEvent OnCloseQuery;

    // The name of the layout resource: the class name in capitals.
    std::string ResourceName() const;

    // The control that has the focus while the form has it, or had it last.
    TWinControl* ActiveControl();
    // The tab stops that can take the focus, in reading order: top to bottom, then left to right.
    const std::vector<TWinControl*>& TabStops();

protected:
    win::CreateParams MakeCreateParams() override;
    void Dispatch(TMessage& m) override;
    void CMVisibleChanged(TMessage& m) override;
    void DoCreate();
    // Reads the layout stream from the resource; false when the class has no layout of its own.
    virtual bool ReadLayout();

private:
    void PlaceOnFirstShow();
    void WMClose(TMessage& m);
    void WMSetFocus(TMessage& m) override;
    void CMDialogKey(TMessage& m);
    bool DialogKey(win::WORD key, TShiftState shift, bool repeat);
    TWinControl* Selection();
    bool ShowFocusCues();
    void CollectTabStops(TWinControl* parent);
    void FocusStep(int step);
    void FocusAt(std::size_t index);
    void ClickTabStop(std::size_t index);

    TWinControl* activeControl_ = nullptr;
    const win::backend::CodedFrame* codedFirstFrame_ = nullptr;
    std::vector<TWinControl*> tabStops_;  // kept, so that a key allocates nothing once it was used

    TFormBorderStyle borderStyle_ = bsSizeable;
    TBorderIcons borderIcons_ = (1u << biSystemMenu) | (1u << biMinimize) | (1u << biMaximize);
    TPosition position_ = poDesigned;
    TWindowState windowState_ = wsNormal;
    bool autoScroll_ = true;
    bool scaled_ = true;
    int pixelsPerInch_ = 96;
    int textHeight_ = 0;
    std::optional<int> heldClientWidth_;
    std::optional<int> heldClientHeight_;
    win::ScaleFactor layoutScale_;
    win::ScaleFactor pictureScale_;
    void ScaleAtLoad();
    int FittingPixelsPerInch(int ppi);
    void ScaleControls(win::ScaleFactor f);
    void ScalePicturesFor(int ppi, const std::vector<PictureOverlay>& overlays);
    void RegisterOverlays(const std::vector<PictureOverlay>& overlays);
};

class TForm : public TCustomForm {
public:
    using TCustomForm::TCustomForm;
    static const TClassInfo& Class();
    const TClassInfo& ClassInfo() const override { return Class(); }
};

class TApplication : public TComponent, public win::WindowProcTarget {
public:
    explicit TApplication(TComponent* owner);
    ~TApplication() override;

    void Initialize();
    const std::string& Title() const { return title_; }
    void SetTitle(const std::string& title);
    win::HWND Handle() const { return handle_; }
    TCustomForm* MainForm() const { return mainForm_; }
    bool Terminated() const { return terminated_; }

    // Makes a form of class T with this application as owner. ref refers to the form before its
    // constructor runs, and is emptied again when construction fails.
    template <typename T>
    void CreateForm(T*& ref) {
        void* memory = ::operator new(sizeof(T));
        ref = static_cast<T*>(memory);
        T* form = nullptr;
        try {
            form = new (memory) T(this);
        } catch (...) {
            ref = nullptr;
            ::operator delete(memory);
            throw;
        }
        try {
            form->AfterConstruction();
        } catch (...) {
            ref = nullptr;
            delete form;
            throw;
        }
        AddForm(form);
    }

    // Shows the main form by the start-up show command and runs the loop until Terminate.
    void Run();
    void Terminate();
    // One message, or the idle processing and then a wait when there is none.
    void HandleMessage();
    // Handles every waiting message and the idle processing after them, without waiting for more.
    void ProcessMessages();
    bool ProcessMessage();
    void Idle();
    void DoMouseIdle();

    void HandleException(TObject* sender);
    void ShowException(const std::exception& e) noexcept;

    // How the program was asked to show its window (SW_SHOWNORMAL on this platform).
    int ShowCommand() const { return showCommand_; }
    void SetShowCommand(int cmd) { showCommand_ = cmd; }
    TControl* MouseControl() const { return mouseControl_; }
    void ForgetControl(TControl* c);

    win::LRESULT WindowProc(win::HWND hwnd, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) override;

private:
    void AddForm(TCustomForm* form);

    std::string title_;
    win::HWND handle_ = nullptr;
    TCustomForm* mainForm_ = nullptr;
    TControl* mouseControl_ = nullptr;
    bool mouseControlEntered_ = false;  // mouseControl_ was sent CM_MOUSEENTER
    bool terminated_ = false;
    int showCommand_ = win::SW_SHOWNORMAL;
};

class TScreen : public TComponent {
public:
    explicit TScreen(TComponent* owner) : TComponent(owner) {}
    int PixelsPerInch() const;
    int Width() const;
    int Height() const;
    win::TRect WorkAreaRect() const;
};

// The platform's application and screen objects. They exist while a Platform does.
extern TApplication* Application;
extern TScreen* Screen;

// The platform's start-up and shutdown, in their order: the display backend is installed and the
// application and screen objects are made; at the end they are freed, every window and message is
// forgotten and the backend is removed again. One exists at a time.
class Platform {
public:
    explicit Platform(std::unique_ptr<win::backend::Backend> display);
    ~Platform();
    Platform(const Platform&) = delete;
    Platform& operator=(const Platform&) = delete;

private:
    void Shutdown();
};

}  // namespace vcl
