// Controls: TControl (bounds, caption, colour and font with parent inheritance, cursor, hints, the
// mouse rules: capture, click marking, Click before MouseUp, double clicks, cancel mode), graphic
// controls painted by their parent, windowed controls with a window of their own, and
// TCustomControl with its canvas and Paint.
#pragma once
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "vcl/Classes.h"
#include "vcl/Graphics.h"
#include "win/Window.h"

namespace vcl {

// Control messages.
constexpr win::UINT CM_BASE = 0xB000;
constexpr win::UINT CM_ENABLEDCHANGED = CM_BASE + 3;
constexpr win::UINT CM_COLORCHANGED = CM_BASE + 11;
constexpr win::UINT CM_FONTCHANGED = CM_BASE + 14;
constexpr win::UINT CM_PARENTCOLORCHANGED = CM_BASE + 9;
constexpr win::UINT CM_PARENTFONTCHANGED = CM_BASE + 8;
constexpr win::UINT CM_TEXTCHANGED = CM_BASE + 18;
constexpr win::UINT CM_MOUSEENTER = CM_BASE + 19;
constexpr win::UINT CM_MOUSELEAVE = CM_BASE + 20;
constexpr win::UINT CM_VISIBLECHANGED = CM_BASE + 22;
// To the top-level control of a tree: a key the focused control was given (wParam the key, lParam
// the key message's), for the dialog's own keys; the result is 1 when the dialog used it.
constexpr win::UINT CM_DIALOGKEY = CM_BASE + 50;
// To the top-level control: the control in lParam received the focus.
constexpr win::UINT CM_FOCUSCHANGED = CM_BASE + 51;
static_assert(CM_FONTCHANGED == 0xB00E && CM_TEXTCHANGED == 0xB012 && CM_MOUSEENTER == 0xB013 &&
              CM_MOUSELEAVE == 0xB014);

struct TMessage {
    win::UINT Msg = 0;
    win::WPARAM WParam = 0;
    win::LPARAM LParam = 0;
    win::LRESULT Result = 0;
};

enum TMouseButton { mbLeft, mbRight, mbMiddle };
enum TShiftFlag : unsigned {
    ssShift = 1,
    ssAlt = 2,
    ssCtrl = 4,
    ssLeft = 8,
    ssRight = 16,
    ssMiddle = 32,
    ssDouble = 64
};
using TShiftState = unsigned;
using TMouseEvent = TClosure<TObject*, TMouseButton, TShiftState, int, int>;
using TMouseMoveEvent = TClosure<TObject*, TShiftState, int, int>;
template <>
struct TClosureName<TMouseEvent> {
    static constexpr const char* value = "TMouseEvent";
};

using TCursor = int;
constexpr TCursor crDefault = 0;
constexpr TCursor crArrow = -2;
constexpr TCursor crHandPoint = -21;
inline constexpr TIdentValue kCursorIdents[] = {
    {"crDefault", crDefault}, {"crArrow", crArrow}, {"crHandPoint", crHandPoint}};
constexpr TIdents CursorIdents() { return kCursorIdents; }

// Control style.
enum TControlStyleFlag : unsigned {
    csAcceptsControls = 1,
    csCaptureMouse = 2,
    csDesignInteractive = 4,
    csClickEvents = 8,
    csFramed = 16,
    csSetCaption = 32,
    csOpaque = 64,
    csDoubleClicks = 128,
};
// Control state. The button-down flags say which presses on the control have not been released yet.
enum TControlStateFlag : unsigned {
    csLButtonDown = 1,
    csClicked = 2,
    csPalette = 4,
    csReadingState = 8,
    csRButtonDown = 16,
    csMButtonDown = 32,
};

class TWinControl;

class TControl : public TComponent {
public:
    explicit TControl(TComponent* owner);
    ~TControl() override;
    static const TClassInfo& Class();
    const TClassInfo& ClassInfo() const override { return Class(); }

    // The control as a windowed control; nullptr for one painted by its parent.
    virtual TWinControl* AsWinControl() { return nullptr; }

    // Message dispatch: every message reaches its method from here.
    virtual void Dispatch(TMessage& m);
    win::LRESULT Perform(win::UINT msg, win::WPARAM wParam, win::LPARAM lParam);

    TWinControl* Parent() const { return parent_; }
    virtual void SetParent(TWinControl* parent);
    // How much larger than at 96 pixels per inch the control's form is drawn (TCustomForm says).
    // Whatever a control draws at a fixed size at 96 (offsets, gaps, glyphs) scales by it.
    virtual win::ScaleFactor ScaleFactor() const;

    int Left() const { return left_; }
    int Top() const { return top_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    void SetLeft(int v) { SetBounds(v, top_, width_, height_); }
    void SetTop(int v) { SetBounds(left_, v, width_, height_); }
    void SetWidth(int v) { SetBounds(left_, top_, v, height_); }
    void SetHeight(int v) { SetBounds(left_, top_, width_, v); }
    virtual void SetBounds(int left, int top, int width, int height);
    win::TRect BoundsRect() const { return win::Bounds(left_, top_, width_, height_); }
    virtual win::TRect ClientRect();
    int ClientWidth() { return ClientRect().Right; }
    int ClientHeight() { return ClientRect().Bottom; }

    bool Visible() const { return visible_; }
    void SetVisible(bool v);
    virtual void Show() { SetVisible(true); }
    virtual void Hide() { SetVisible(false); }
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool v);

    const std::string& Caption() const { return text_; }
    void SetCaption(const std::string& v) { SetText(v); }
    const std::string& Text() const { return text_; }
    virtual void SetText(const std::string& v);

    TColor Color() const { return color_; }
    void SetColor(TColor v);
    bool ParentColor() const { return parentColor_; }
    void SetParentColor(bool v);
    TFont& Font() { return *font_; }
    bool ParentFont() const { return parentFont_; }
    void SetParentFont(bool v);

    TCursor Cursor() const { return cursor_; }
    void SetCursor(TCursor v) { cursor_ = v; }
    const std::string& Hint() const { return hint_; }
    void SetHint(const std::string& v) { hint_ = v; }
    bool ShowHint() const { return showHint_; }
    void SetShowHint(bool v);
    bool ParentShowHint() const { return parentShowHint_; }
    void SetParentShowHint(bool v);
    int HelpContext() const { return helpContext_; }
    void SetHelpContext(int v) { helpContext_ = v; }

    unsigned ControlStyle() const { return controlStyle_; }
    void SetControlStyle(unsigned v) { controlStyle_ = v; }
    unsigned ControlState() const { return controlState_; }

    bool MouseCapture();
    void SetMouseCapture(bool capture);

    virtual void Invalidate();
    virtual void Repaint() { Invalidate(); }
    win::TPoint ClientToScreen(win::TPoint p);
    win::TPoint ScreenToClient(win::TPoint p);

    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;
    TMouseEvent OnMouseDown;
    TMouseEvent OnMouseUp;
    TMouseMoveEvent OnMouseMove;

    // The entry of routed mouse messages: the platform's rules first, then the virtual operations.
    void RouteMouseMessage(TMessage& m);

protected:
    virtual void Click() { OnClick(this); }
    virtual void DblClick() { OnDblClick(this); }
    virtual void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
    virtual void MouseMove(TShiftState shift, int x, int y);
    virtual void MouseUp(TMouseButton button, TShiftState shift, int x, int y);

    virtual void DefaultHandler(TMessage& m) { (void)m; }
    virtual void BMClick(TMessage& m) { DefaultHandler(m); }  // the keyboard's click; buttons answer it
    virtual void WMCancelMode(TMessage& m);
    virtual void WMCaptureChanged(TMessage& m);
    virtual void CMMouseEnter(TMessage& m);
    virtual void CMMouseLeave(TMessage& m);
    virtual void CMTextChanged(TMessage& m) { DefaultHandler(m); }
    virtual void CMFontChanged(TMessage& m) { DefaultHandler(m); }
    virtual void CMColorChanged(TMessage& m);
    virtual void CMParentFontChanged(TMessage& m);
    virtual void CMParentColorChanged(TMessage& m);
    virtual void CMEnabledChanged(TMessage& m) {
        Invalidate();
        (void)m;
    }
    virtual void CMVisibleChanged(TMessage& m);

    void InvalidateControl(bool isVisible, bool isOpaque);
    // Runs Click, keeping what it raises in failure; false when OnClick destroyed the control.
    bool ClickCatching(std::exception_ptr& failure);

    unsigned controlStyle_ = csCaptureMouse | csClickEvents | csSetCaption | csDoubleClicks;
    unsigned controlState_ = 0;

private:
    friend class TWinControl;
    void FontChanged(TObject*);
    void MouseDownRule(TMessage& m, TMouseButton button, bool dbl);
    void MouseUpRule(TMessage& m, TMouseButton button);
    void RouteMouseMove(TMessage& m);

    TWinControl* parent_ = nullptr;
    int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    bool visible_ = true;
    bool enabled_ = true;
    std::string text_;
    TColor color_ = clWindow;
    bool parentColor_ = true;
    std::unique_ptr<TFont> font_;
    bool parentFont_ = true;
    TCursor cursor_ = crDefault;
    std::string hint_;
    bool showHint_ = false;
    bool parentShowHint_ = true;
    int helpContext_ = 0;
    // Expires when the control is destroyed: lets event code notice that a handler freed it.
    std::shared_ptr<bool> aliveToken_ = std::make_shared<bool>(true);
};

class TControlCanvas;

class TGraphicControl : public TControl {
public:
    explicit TGraphicControl(TComponent* owner);
    ~TGraphicControl() override;
    static const TClassInfo& Class();
    const TClassInfo& ClassInfo() const override { return Class(); }
    TCanvas& Canvas();

    // Paints with the parent's device context, moved to the control and clipped to it.
    void PaintOn(win::HDC dc);

protected:
    virtual void Paint() {}

private:
    std::unique_ptr<TControlCanvas> canvas_;
};

class TWinControl : public TControl, public win::WindowProcTarget {
public:
    explicit TWinControl(TComponent* owner);
    ~TWinControl() override;
    static const TClassInfo& Class();
    const TClassInfo& ClassInfo() const override { return Class(); }
    TWinControl* AsWinControl() override { return this; }

    win::HWND Handle();  // created when first asked for
    bool HandleAllocated() const { return handle_ != nullptr; }
    void HandleNeeded() { Handle(); }
    void DestroyHandle();

    win::TRect ClientRect() override;
    void SetBounds(int left, int top, int width, int height) override;
    void SetText(const std::string& v) override;
    void Invalidate() override;
    void Update();

    int ControlCount() const { return int(controls_.size()); }
    TControl* Controls(int i) const { return controls_[i]; }
    void InsertControl(TControl* c);
    void RemoveControl(TControl* c);
    // The visible graphic control at a client point, top-most first; nullptr when none.
    TControl* ControlAtPos(win::TPoint p, bool allowDisabled);
    TBrush& Brush() { return brush_; }
    // The control at the top of this one's tree: the form.
    TWinControl* TopLevel();

    // The keyboard focus. A control can take it while it and every control above it are visible and
    // enabled; the dialog's keys move it over the tab stops.
    bool TabStop() const { return tabStop_; }
    void SetTabStop(bool v) { tabStop_ = v; }
    virtual bool CanFocus();
    bool Focused() const;
    void SetFocus();
    // The focus is on this control's top-level window or one of its controls: the window has the keyboard.
    bool WindowHasFocus() const { return InSameWindow(win::GetFocus()); }
    // The window lies in this control's top-level window (is it, or one of its controls' windows).
    bool InSameWindow(win::HWND other) const;
    // The tree's UI state: focus rectangles stay hidden until the keyboard is first used in it.
    bool FocusCuesShown() const { return !(uiState_ & win::UISF_HIDEFOCUS); }

    win::LRESULT WindowProc(win::HWND hwnd, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) override;
    void Dispatch(TMessage& m) override;

protected:
    virtual win::CreateParams MakeCreateParams();
    virtual void CreateWnd();
    virtual void PaintWindow(win::HDC dc) { (void)dc; }
    void PaintControls(win::HDC dc);
    void PaintHandler(TMessage& m);
    void DefaultHandler(TMessage& m) override;
    void ShowHandle();

    virtual void WMPaint(TMessage& m) { PaintHandler(m); }
    virtual void WMEraseBkgnd(TMessage& m);
    virtual void WMSize(TMessage& m);
    virtual void WMSetCursor(TMessage& m);
    virtual void WMDestroy(TMessage& m);
    // Keys: the dialog's keys first (CM_DIALOGKEY to the top-level control), then KeyDown; KeyUp.
    virtual void WMKeyDown(TMessage& m);
    virtual void WMKeyUp(TMessage& m);
    virtual void WMSetFocus(TMessage& m);
    virtual void WMKillFocus(TMessage& m) { DefaultHandler(m); }
    virtual void WMChangeUIState(TMessage& m);
    virtual void WMUpdateUIState(TMessage& m);
    virtual void KeyDown(win::WORD& key, TShiftState shift) { (void)key, (void)shift; }
    virtual void KeyUp(win::WORD& key, TShiftState shift) { (void)key, (void)shift; }
    void CMColorChanged(TMessage& m) override;
    void CMFontChanged(TMessage& m) override;
    void CMVisibleChanged(TMessage& m) override;

    void NotifyControls(win::UINT msg);

private:
    // Mouse messages for a graphic child go to it; returns false when the control keeps the message.
    bool RouteToGraphicControl(TMessage& m);

    win::HWND handle_ = nullptr;
    std::vector<TControl*> controls_;  // graphic and windowed children, in insertion order
    TBrush brush_;
    bool tabStop_ = false;
    win::WORD uiState_ = win::UISF_HIDEFOCUS;
};

// The shift state of the key message being handled.
TShiftState KeyboardShift();
// A key message that repeats a key already down (auto-repeat).
inline bool IsKeyRepeat(win::LPARAM keyData) { return (win::HIWORD(keyData) & win::KF_REPEAT) != 0; }

// A canvas over a control's window, asked for outside painting; given back after each message.
class TControlCanvas : public TCanvas {
public:
    explicit TControlCanvas(TControl* control) : control_(control) {}
    ~TControlCanvas() override { FreeHandle(); }
    void FreeHandle();

protected:
    void CreateHandle() override;

private:
    TControl* control_;
    win::HWND window_ = nullptr;
    win::HDC dc_ = nullptr;
};

// Gives back every canvas device context taken during a message.
void FreeDeviceContexts();

class TCustomControl : public TWinControl {
public:
    explicit TCustomControl(TComponent* owner);
    ~TCustomControl() override;
    static const TClassInfo& Class();
    const TClassInfo& ClassInfo() const override { return Class(); }
    TCanvas& Canvas() { return *canvas_; }

protected:
    virtual void Paint() {}
    void PaintWindow(win::HDC dc) override;

private:
    std::unique_ptr<TControlCanvas> canvas_;
};

// The control under a screen point: the window there, or its graphic control at the point.
TControl* FindDragTarget(win::TPoint screen, bool allowDisabled);
TWinControl* FindControl(win::HWND hwnd);
// The control that holds the mouse capture.
TControl* GetCaptureControl();
// The child of window that holds the capture, window's own window holding it for the child;
// nullptr when none does.
TControl* CapturingChild(const TWinControl* window);

// Set by the application: reports an exception raised while a message was handled.
using TExceptionHandler = void (*)(TObject* sender);
void SetExceptionHandler(TExceptionHandler handler);
void HandleDispatchException(TObject* sender);

// Told when a control goes, so that whoever remembers it forgets it (the application's idle state).
using TControlDestroyedHook = void (*)(TControl* control);
void SetControlDestroyedHook(TControlDestroyedHook hook);

// Positions and sizes a stream may give: the window system's coordinate range.
constexpr int kMaxCoordinate = 32767;
// EReadError for a stored coordinate outside that range.
void CheckCoordinate(const char* property, int v);

// The properties that controls publish, each class in its own order.
namespace props {
inline constexpr TPropInfo Left = Prop<&TControl::SetLeft, CheckCoordinate>("Left");
inline constexpr TPropInfo Top = Prop<&TControl::SetTop, CheckCoordinate>("Top");
inline constexpr TPropInfo Width = Prop<&TControl::SetWidth, CheckCoordinate>("Width");
inline constexpr TPropInfo Height = Prop<&TControl::SetHeight, CheckCoordinate>("Height");
inline constexpr TPropInfo Cursor = Prop<&TControl::SetCursor>("Cursor", CursorIdents());
inline constexpr TPropInfo Hint = Prop<&TControl::SetHint>("Hint");
inline constexpr TPropInfo HelpContext = Prop<&TControl::SetHelpContext>("HelpContext");
inline constexpr TPropInfo Caption = Prop<&TControl::SetCaption>("Caption");
inline constexpr TPropInfo Color = Prop<&TControl::SetColor>("Color", ColorIdents());
inline constexpr TPropInfo ParentColor = Prop<&TControl::SetParentColor>("ParentColor");
inline constexpr TPropInfo Font = Object<&TControl::Font>("Font");
inline constexpr TPropInfo ShowHint = Prop<&TControl::SetShowHint>("ShowHint");
inline constexpr TPropInfo ParentShowHint = Prop<&TControl::SetParentShowHint>("ParentShowHint");
inline constexpr TPropInfo ParentFont = Prop<&TControl::SetParentFont>("ParentFont");
inline constexpr TPropInfo Visible = Prop<&TControl::SetVisible>("Visible");
inline constexpr TPropInfo Enabled = Prop<&TControl::SetEnabled>("Enabled");
inline constexpr TPropInfo OnClick = Event<&TControl::OnClick>("OnClick");
inline constexpr TPropInfo OnMouseDown = Event<&TControl::OnMouseDown>("OnMouseDown");
inline constexpr TPropInfo OnMouseUp = Event<&TControl::OnMouseUp>("OnMouseUp");
}  // namespace props

}  // namespace vcl
