// Controls: TControl (message dispatch, the mouse rules and the capture, parent colour and font)
// and graphic controls. Windowed controls are in WinControls.cpp, the canvases that controls lend
// in ControlCanvas.cpp.
#include "vcl/Controls.h"

#include <algorithm>

#include "win/Gdi.h"

namespace vcl {

namespace {

// Turns messages into method calls and events, and keeps the state that controls share with their
// parents. Perform wraps a message, Dispatch picks its handler, and mouse messages go on to the
// press and release rules. Setters store the new value first and then, where others must react,
// Perform a change message whose handler repaints or follows the parent. The window system knows
// the capture only by window, so g_captureControl records which control asked for it. Event
// handlers may destroy the control, and aliveToken_ lets the click and cancel code notice that.
TExceptionHandler g_exceptionHandler = nullptr;
TControlDestroyedHook g_controlDestroyed = nullptr;
TControl* g_captureControl = nullptr;

TShiftState KeysToShift(win::WPARAM keys) {
    TShiftState s = 0;
    if (keys & win::MK_SHIFT) s |= ssShift;
    if (keys & win::MK_CONTROL) s |= ssCtrl;
    if (keys & win::MK_LBUTTON) s |= ssLeft;
    if (keys & win::MK_RBUTTON) s |= ssRight;
    if (keys & win::MK_MBUTTON) s |= ssMiddle;
    return s;
}

// Button bits as a mouse message carries them, while kButtonDownFlags holds the control's own
// record of presses.
constexpr win::WPARAM kHeldButtons = win::MK_LBUTTON | win::MK_RBUTTON | win::MK_MBUTTON;
constexpr unsigned kButtonDownFlags = csLButtonDown | csRButtonDown | csMButtonDown;

unsigned ButtonDownFlag(TMouseButton button) {
    return button == mbLeft ? csLButtonDown : button == mbRight ? csRButtonDown : csMButtonDown;
}

}  // namespace

void SetExceptionHandler(TExceptionHandler handler) { g_exceptionHandler = handler; }
void SetControlDestroyedHook(TControlDestroyedHook hook) { g_controlDestroyed = hook; }

// Call this only from inside a catch block: with no handler set, the bare throw passes on the
// exception being handled, and without one it would end the program.
void HandleDispatchException(TObject* sender) {
    if (g_exceptionHandler) {
        g_exceptionHandler(sender);
        return;
    }
    throw;
}

// Compares the parent, so a control that captured through its own window is not reported as a
// child of that window.
TControl* CapturingChild(const TWinControl* window) {
    return g_captureControl && g_captureControl->Parent() == window ? g_captureControl : nullptr;
}

TControl* GetCaptureControl() {
    TWinControl* owner = FindControl(win::GetCapture());
    // A graphic control captures through its parent's window, so the child is asked for before the
    // window itself is given as the answer.
    if (TControl* child = owner ? CapturingChild(owner) : nullptr) return child;
    return owner;
}

TControl* FindDragTarget(win::TPoint screen, bool allowDisabled) {
    TWinControl* window = FindControl(win::WindowFromPoint(screen));
    if (!window) return nullptr;
    if (TControl* c = window->ControlAtPos(window->ScreenToClient(screen), allowDisabled)) return c;
    return window;
}

// ----- TControl -----

TControl::TControl(TComponent* owner) : TComponent(owner), font_(std::make_unique<TFont>()) {
    // From here on, a change reported by the font reaches FontChanged, whoever made it.
    font_->OnChange = TNotifyEvent::Bind<&TControl::FontChanged>(this);
}

TControl::~TControl() {
    // The hook runs while the control is still linked to its parent, but the parts of derived
    // classes are already gone.
    if (g_controlDestroyed) g_controlDestroyed(this);
    // Otherwise GetCaptureControl could return a destroyed control.
    if (g_captureControl == this) g_captureControl = nullptr;
    if (parent_) parent_->RemoveControl(this);
}

// Controls publish nothing of their own: each class publishes what it shows of TControl.
const TClassInfo& TControl::Class() {
    static const TClassInfo info{.name = "TControl", .parent = &TComponent::Class()};
    return info;
}

// Handles the message at once, without a queue. The message is a local here, so its result can be
// read even if a handler destroyed the control.
win::LRESULT TControl::Perform(win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) {
    TMessage m{msg, wParam, lParam, 0};
    Dispatch(m);
    return m.Result;
}

void TControl::Dispatch(TMessage& m) {
    switch (m.Msg) {
        case win::WM_CANCELMODE:
            return WMCancelMode(m);
        case win::WM_CAPTURECHANGED:
            return WMCaptureChanged(m);
        case CM_MOUSEENTER:
            return CMMouseEnter(m);
        case CM_MOUSELEAVE:
            return CMMouseLeave(m);
        case CM_TEXTCHANGED:
            return CMTextChanged(m);
        case CM_FONTCHANGED:
            return CMFontChanged(m);
        case CM_COLORCHANGED:
            return CMColorChanged(m);
        case CM_PARENTFONTCHANGED:
            return CMParentFontChanged(m);
        case CM_PARENTCOLORCHANGED:
            return CMParentColorChanged(m);
        case CM_ENABLEDCHANGED:
            return CMEnabledChanged(m);
        case CM_VISIBLECHANGED:
            return CMVisibleChanged(m);
        case win::BM_CLICK:
            return BMClick(m);
        default:
            // A mouse message that RouteMouseMessage has no case for ends there and does not reach
            // DefaultHandler.
            if (win::IsMouseMessage(m.Msg)) return RouteMouseMessage(m);
            return DefaultHandler(m);
    }
}

void TControl::RouteMouseMessage(TMessage& m) {
    switch (m.Msg) {
        case win::WM_MOUSEMOVE:
            return RouteMouseMove(m);
        case win::WM_LBUTTONDOWN:
            return MouseDownRule(m, mbLeft, false);
        case win::WM_LBUTTONDBLCLK:
            // The system sends the double-click message in place of the second press, so it must
            // count as a press too.
            return MouseDownRule(m, mbLeft, true);
        case win::WM_RBUTTONDOWN:
            return MouseDownRule(m, mbRight, false);
        case win::WM_RBUTTONDBLCLK:
            return MouseDownRule(m, mbRight, true);
        case win::WM_MBUTTONDOWN:
            return MouseDownRule(m, mbMiddle, false);
        case win::WM_MBUTTONDBLCLK:
            return MouseDownRule(m, mbMiddle, true);
        case win::WM_LBUTTONUP:
            return MouseUpRule(m, mbLeft);
        case win::WM_RBUTTONUP:
            return MouseUpRule(m, mbRight);
        case win::WM_MBUTTONUP:
            return MouseUpRule(m, mbMiddle);
    }
}

void TControl::RouteMouseMove(TMessage& m) {
    win::TPoint p = win::PointFromLParam(m.LParam);
    MouseMove(KeysToShift(m.WParam), p.X, p.Y);
}

// A press of any button captures the mouse until every button is up, so that each release reaches
// the control it was pressed on. A left press also marks the control as clicked, unless it is the
// second press of a double click. Every press then runs MouseDown.
void TControl::MouseDownRule(TMessage& m, TMouseButton button, bool dbl) {
    win::TPoint p = win::PointFromLParam(m.LParam);
    TShiftState shift = KeysToShift(m.WParam);
    if (controlStyle_ & csCaptureMouse) SetMouseCapture(true);
    controlState_ |= ButtonDownFlag(button);
    // The release after a double click gives no second Click: the first release cleared csClicked
    // and the second press does not set it.
    if (button == mbLeft && !dbl && (controlStyle_ & csClickEvents)) controlState_ |= csClicked;
    if (dbl) {
        shift |= ssDouble;
        // DblClick runs before MouseDown, which then sees ssDouble in its shift state.
        if (button == mbLeft && (controlStyle_ & csDoubleClicks)) DblClick();
    }
    MouseDown(button, shift, p.X, p.Y);
}

// The last release gives up the capture. A left release of a marked control inside it runs Click
// before MouseUp. OnClick may destroy the control: nothing of it is touched afterwards in that case.
// An OnClick that raises does not keep the control pressed: MouseUp still runs, then the exception
// goes on to be reported.
void TControl::MouseUpRule(TMessage& m, TMouseButton button) {
    win::TPoint p = win::PointFromLParam(m.LParam);
    TShiftState shift = KeysToShift(m.WParam);
    controlState_ &= ~ButtonDownFlag(button);
    // The message lists the buttons still down after this release. With left and right pressed,
    // releasing left leaves MK_RBUTTON set and keeps the capture; releasing right then ends it.
    // This comes before Click, so a capture taken by the click handler is not undone here.
    if ((controlStyle_ & csCaptureMouse) && !(m.WParam & kHeldButtons)) SetMouseCapture(false);
    bool clicked = button == mbLeft && (controlState_ & csClicked);
    // The mark is cleared before Click runs, so messages handled inside OnClick do not find it
    // still set.
    if (button == mbLeft) controlState_ &= ~unsigned(csClicked);
    std::exception_ptr clickFailure;
    bool alive = true;
    // The capture also brings releases made outside the control, and this test keeps them from
    // clicking. The right and bottom edges are outside: at width 10, x = 9 clicks and x = 10 does
    // not.
    if (clicked && win::PtInRect(ClientRect(), p)) alive = ClickCatching(clickFailure);
    if (alive) MouseUp(button, shift, p.X, p.Y);
    // Uses only a local, so it works when the control is gone.
    if (clickFailure) std::rethrow_exception(clickFailure);
}

bool TControl::ClickCatching(std::exception_ptr& failure) {
    // Taken before Click, because aliveToken_ itself may be gone afterwards. The result and
    // failure are independent: a handler can destroy the control and then raise.
    std::weak_ptr<bool> alive = aliveToken_;
    try {
        Click();
    } catch (...) {
        failure = std::current_exception();
    }
    return !alive.expired();
}

void TControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    // An event with nothing bound does nothing when called, so no test is needed.
    OnMouseDown(this, button, shift, x, y);
}
void TControl::MouseMove(TShiftState shift, int x, int y) { OnMouseMove(this, shift, x, y); }
void TControl::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    OnMouseUp(this, button, shift, x, y);
}

// Cancel mode ends the presses the control holds as releases off the control, at (-1, -1): no click,
// then MouseUp for each button.
void TControl::WMCancelMode(TMessage&) {
    unsigned held = controlState_ & kButtonDownFlags;
    // Without the capture the presses are only forgotten, and no MouseUp runs.
    if (!MouseCapture()) {
        controlState_ &= ~kButtonDownFlags;
        return;
    }
    SetMouseCapture(false);
    struct Release {
        unsigned flag;
        win::UINT msg;
    };
    std::weak_ptr<bool> alive = aliveToken_;
    // Each release goes through MouseUpRule, where (-1, -1) fails the ClientRect test. The held
    // buttons come from a local copy, and the token is tested before each one because a MouseUp
    // handler may destroy the control.
    for (Release r : {Release{csLButtonDown, win::WM_LBUTTONUP}, Release{csRButtonDown, win::WM_RBUTTONUP},
                      Release{csMButtonDown, win::WM_MBUTTONUP}})
        if ((held & r.flag) && !alive.expired()) Perform(r.msg, 0, win::MAKELPARAM(-1, -1));
}

void TControl::WMCaptureChanged(TMessage&) {
    // Forgets the control only if it is the recorded one and no window holds the capture now.
    if (g_captureControl == this && win::GetCapture() == nullptr) g_captureControl = nullptr;
}

bool TControl::MouseCapture() { return GetCaptureControl() == this; }

void TControl::SetMouseCapture(bool capture) {
    // Also means that a control cannot release a capture held by another one.
    if (capture == MouseCapture()) return;
    if (!capture) {
        // Cleared before the release, so a capture-changed message sent during that call finds no
        // control recorded.
        g_captureControl = nullptr;
        win::ReleaseCapture();
        return;
    }
    TWinControl* self = AsWinControl();
    // A graphic control has no window and borrows its parent's. With neither, the request is
    // dropped.
    win::HWND window = self ? self->Handle() : (parent_ ? parent_->Handle() : nullptr);
    if (!window) return;
    win::SetCapture(window);
    g_captureControl = this;
}

void TControl::CMMouseEnter(TMessage&) {
    // The message climbs the parents, and each one receives its direct child in LParam.
    if (parent_) parent_->Perform(CM_MOUSEENTER, 0, reinterpret_cast<win::LPARAM>(this));
}

void TControl::CMMouseLeave(TMessage&) {
    if (parent_) parent_->Perform(CM_MOUSELEAVE, 0, reinterpret_cast<win::LPARAM>(this));
}

void TControl::SetParent(TWinControl* parent) {
    // The old parent must let go before the new one takes the control; a null parent only detaches
    // it.
    if (parent == parent_) return;
    if (parent_) parent_->RemoveControl(this);
    if (parent) parent->InsertControl(this);
}

win::ScaleFactor TControl::ScaleFactor() const {
    return parent_ ? parent_->ScaleFactor() : win::ScaleFactor{};
}

void TControl::SetBounds(int left, int top, int width, int height) {
    if (left == left_ && top == top_ && width == width_ && height == height_) return;
    // Marks the old rectangle, and the second call marks the new one. Without this one, a moved
    // control would leave its image behind.
    Invalidate();
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    Invalidate();
}

win::TRect TControl::ClientRect() { return {0, 0, width_, height_}; }

void TControl::SetVisible(bool v) {
    if (v == visible_) return;
    visible_ = v;
    // visible_ already has its new value, so CMVisibleChanged passes true instead: on hiding,
    // Invalidate would do nothing.
    Perform(CM_VISIBLECHANGED, v, 0);
}

// A graphic control shown or hidden: the parent repaints its rectangle, erasing first.
void TControl::CMVisibleChanged(TMessage&) { InvalidateControl(true, false); }

void TControl::SetEnabled(bool v) {
    if (v == enabled_) return;
    enabled_ = v;
    Perform(CM_ENABLEDCHANGED, 0, 0);
}

void TControl::SetText(const std::string& v) {
    if (v == text_) return;
    text_ = v;
    Perform(CM_TEXTCHANGED, 0, 0);
}

void TControl::SetColor(TColor v) {
    // Setting the colour it already has changes nothing, so a control that follows its parent goes
    // on following it.
    if (v == color_) return;
    color_ = v;
    parentColor_ = false;
    Perform(CM_COLORCHANGED, 0, 0);
}

void TControl::SetParentColor(bool v) {
    if (v == parentColor_) return;
    parentColor_ = v;
    // Without a parent only the flag is stored. Turning it off keeps the current colour.
    if (v && parent_) Perform(CM_PARENTCOLORCHANGED, 0, 0);
}

void TControl::CMColorChanged(TMessage&) { Invalidate(); }

void TControl::CMParentColorChanged(TMessage&) {
    if (!parentColor_ || !parent_) return;
    SetColor(parent_->Color());
    // SetColor clears the flag as if the colour were the control's own. Without this line the
    // control would stop following after the first change.
    parentColor_ = true;
}

void TControl::FontChanged(TObject*) {
    // A font change counts as the control's own, so CMParentFontChanged sets the flag again after
    // its Assign.
    parentFont_ = false;
    Perform(CM_FONTCHANGED, 0, 0);
}

void TControl::SetParentFont(bool v) {
    if (v == parentFont_) return;
    parentFont_ = v;
    if (v && parent_) Perform(CM_PARENTFONTCHANGED, 0, 0);
}

void TControl::CMParentFontChanged(TMessage&) {
    if (!parentFont_ || !parent_) return;
    font_->Assign(parent_->Font());
    parentFont_ = true;
}

void TControl::SetShowHint(bool v) {
    showHint_ = v;
    parentShowHint_ = false;
}

void TControl::SetParentShowHint(bool v) {
    parentShowHint_ = v;
    // Copies the parent's value once, at the time of the call.
    if (v && parent_) showHint_ = parent_->ShowHint();
}

void TControl::InvalidateControl(bool isVisible, bool isOpaque) {
    // Without a parent window nothing is on screen to repaint.
    if (!isVisible || !parent_ || !parent_->HandleAllocated()) return;
    win::TRect r = BoundsRect();
    // An opaque control covers its whole rectangle, so the background need not be erased first.
    win::InvalidateRect(parent_->Handle(), &r, !isOpaque);
}

void TControl::Invalidate() { InvalidateControl(visible_, controlStyle_ & csOpaque); }

win::TPoint TControl::ClientToScreen(win::TPoint p) {
    if (TWinControl* self = AsWinControl()) return win::ClientToScreen(self->Handle(), p);
    if (!parent_) return p;
    // Goes up until a windowed control can convert the point: (3, 4) in a label at (10, 20)
    // becomes (13, 24) in its parent.
    return parent_->ClientToScreen({p.X + left_, p.Y + top_});
}

win::TPoint TControl::ScreenToClient(win::TPoint p) {
    // The conversion is a plain shift, so subtracting the control's screen origin reverses it:
    // with the origin at (110, 220), (113, 224) gives (3, 4).
    win::TPoint zero = ClientToScreen({0, 0});
    return {p.X - zero.X, p.Y - zero.Y};
}

// ----- TGraphicControl -----

TGraphicControl::TGraphicControl(TComponent* owner)
    : TControl(owner), canvas_(std::make_unique<TControlCanvas>(this)) {}

TGraphicControl::~TGraphicControl() = default;

const TClassInfo& TGraphicControl::Class() {
    static const TClassInfo info{.name = "TGraphicControl", .parent = &TControl::Class()};
    return info;
}

TCanvas& TGraphicControl::Canvas() { return *canvas_; }

void TGraphicControl::PaintOn(win::HDC dc) {
    // Gives back a device context the canvas took outside painting, before the caller's takes its
    // place.
    canvas_->FreeHandle();
    canvas_->SetHandle(dc);
    Paint();
    // Detaches dc without releasing it, since it belongs to the caller.
    canvas_->SetHandle(nullptr);
}

// ----- stored coordinates -----

// A stored position or size outside the window system's coordinate range is refused, so that no
// edge sum or scaled edge can overflow.
void CheckCoordinate(const char* property, int v) {
    // Both limits are themselves allowed. As a check in Prop this runs before the setter, so a
    // refused value leaves the property unchanged.
    if (v < -kMaxCoordinate || v > kMaxCoordinate)
        throw EReadError("Invalid property value " + std::to_string(v) + " for " + property);
}

}  // namespace vcl
