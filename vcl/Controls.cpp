// Controls: message dispatch, the mouse rules, parent colour and font, graphic and windowed
// controls, painting of graphic children. The canvases they lend are in ControlCanvas.cpp.
#include "vcl/Controls.h"

#include <algorithm>
#include <unordered_map>

#include "win/Gdi.h"

namespace vcl {

namespace {

TExceptionHandler g_exceptionHandler = nullptr;
TControlDestroyedHook g_controlDestroyed = nullptr;
TControl* g_captureControl = nullptr;

std::unordered_map<win::HWND, TWinControl*>& HandleMap() {
    static std::unordered_map<win::HWND, TWinControl*> map;
    return map;
}

TShiftState KeysToShift(win::WPARAM keys) {
    TShiftState s = 0;
    if (keys & win::MK_SHIFT) s |= ssShift;
    if (keys & win::MK_CONTROL) s |= ssCtrl;
    if (keys & win::MK_LBUTTON) s |= ssLeft;
    if (keys & win::MK_RBUTTON) s |= ssRight;
    if (keys & win::MK_MBUTTON) s |= ssMiddle;
    return s;
}

constexpr win::WPARAM kHeldButtons = win::MK_LBUTTON | win::MK_RBUTTON | win::MK_MBUTTON;
constexpr unsigned kButtonDownFlags = csLButtonDown | csRButtonDown | csMButtonDown;

unsigned ButtonDownFlag(TMouseButton button) {
    return button == mbLeft ? csLButtonDown : button == mbRight ? csRButtonDown : csMButtonDown;
}

win::HCURSOR CursorHandle(TCursor cursor) {
    if (cursor == crHandPoint) return win::LoadCursorResource(32761);
    return nullptr;
}

}  // namespace

void SetExceptionHandler(TExceptionHandler handler) { g_exceptionHandler = handler; }
void SetControlDestroyedHook(TControlDestroyedHook hook) { g_controlDestroyed = hook; }

void HandleDispatchException(TObject* sender) {
    if (g_exceptionHandler) {
        g_exceptionHandler(sender);
        return;
    }
    throw;
}

TWinControl* FindControl(win::HWND hwnd) {
    auto it = HandleMap().find(hwnd);
    return it == HandleMap().end() ? nullptr : it->second;
}

TControl* GetCaptureControl() {
    TControl* owner = FindControl(win::GetCapture());
    if (owner && g_captureControl && g_captureControl->Parent() == owner) return g_captureControl;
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
    font_->OnChange = TNotifyEvent::Bind<&TControl::FontChanged>(this);
}

TControl::~TControl() {
    if (g_controlDestroyed) g_controlDestroyed(this);
    if (g_captureControl == this) g_captureControl = nullptr;
    if (parent_) parent_->RemoveControl(this);
}

// Controls publish nothing of their own: each class publishes what it shows of TControl.
const TClassInfo& TControl::Class() {
    static const TClassInfo info{.name = "TControl", .parent = &TComponent::Class()};
    return info;
}

win::LRESULT TControl::Perform(win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) {
    TMessage m{msg, wParam, lParam, 0};
    Dispatch(m);
    return m.Result;
}

void TControl::Dispatch(TMessage& m) {
    switch (m.Msg) {
        case win::WM_CANCELMODE: return WMCancelMode(m);
        case win::WM_CAPTURECHANGED: return WMCaptureChanged(m);
        case CM_MOUSEENTER: return CMMouseEnter(m);
        case CM_MOUSELEAVE: return CMMouseLeave(m);
        case CM_TEXTCHANGED: return CMTextChanged(m);
        case CM_FONTCHANGED: return CMFontChanged(m);
        case CM_COLORCHANGED: return CMColorChanged(m);
        case CM_PARENTFONTCHANGED: return CMParentFontChanged(m);
        case CM_PARENTCOLORCHANGED: return CMParentColorChanged(m);
        case CM_ENABLEDCHANGED: return CMEnabledChanged(m);
        case CM_VISIBLECHANGED: return CMVisibleChanged(m);
        default:
            if (win::IsMouseMessage(m.Msg)) return RouteMouseMessage(m);
            return DefaultHandler(m);
    }
}

void TControl::RouteMouseMessage(TMessage& m) {
    switch (m.Msg) {
        case win::WM_MOUSEMOVE: return RouteMouseMove(m);
        case win::WM_LBUTTONDOWN: return MouseDownRule(m, mbLeft, false);
        case win::WM_LBUTTONDBLCLK: return MouseDownRule(m, mbLeft, true);
        case win::WM_RBUTTONDOWN: return MouseDownRule(m, mbRight, false);
        case win::WM_RBUTTONDBLCLK: return MouseDownRule(m, mbRight, true);
        case win::WM_MBUTTONDOWN: return MouseDownRule(m, mbMiddle, false);
        case win::WM_MBUTTONDBLCLK: return MouseDownRule(m, mbMiddle, true);
        case win::WM_LBUTTONUP: return MouseUpRule(m, mbLeft);
        case win::WM_RBUTTONUP: return MouseUpRule(m, mbRight);
        case win::WM_MBUTTONUP: return MouseUpRule(m, mbMiddle);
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
    if (button == mbLeft && !dbl && (controlStyle_ & csClickEvents)) controlState_ |= csClicked;
    if (dbl) {
        shift |= ssDouble;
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
    if ((controlStyle_ & csCaptureMouse) && !(m.WParam & kHeldButtons)) SetMouseCapture(false);
    bool clicked = button == mbLeft && (controlState_ & csClicked);
    if (button == mbLeft) controlState_ &= ~unsigned(csClicked);
    std::exception_ptr clickFailure;
    bool alive = true;
    if (clicked && win::PtInRect(ClientRect(), p)) alive = ClickCatching(clickFailure);
    if (alive) MouseUp(button, shift, p.X, p.Y);
    if (clickFailure) std::rethrow_exception(clickFailure);
}

// Runs Click, keeping what it raises; false when OnClick destroyed the control.
bool TControl::ClickCatching(std::exception_ptr& failure) {
    std::weak_ptr<bool> alive = aliveToken_;
    try {
        Click();
    } catch (...) {
        failure = std::current_exception();
    }
    return !alive.expired();
}

void TControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y) { OnMouseDown(this, button, shift, x, y); }
void TControl::MouseMove(TShiftState shift, int x, int y) { OnMouseMove(this, shift, x, y); }
void TControl::MouseUp(TMouseButton button, TShiftState shift, int x, int y) { OnMouseUp(this, button, shift, x, y); }

// Cancel mode ends the presses the control holds as releases off the control, at (-1, -1): no click,
// then MouseUp for each button.
void TControl::WMCancelMode(TMessage&) {
    unsigned held = controlState_ & kButtonDownFlags;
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
    for (Release r : {Release{csLButtonDown, win::WM_LBUTTONUP}, Release{csRButtonDown, win::WM_RBUTTONUP},
                      Release{csMButtonDown, win::WM_MBUTTONUP}})
        if ((held & r.flag) && !alive.expired()) Perform(r.msg, 0, win::MAKELPARAM(-1, -1));
}

void TControl::WMCaptureChanged(TMessage&) {
    if (g_captureControl == this && win::GetCapture() == nullptr) g_captureControl = nullptr;
}

bool TControl::MouseCapture() { return GetCaptureControl() == this; }

void TControl::SetMouseCapture(bool capture) {
    if (capture == MouseCapture()) return;
    if (!capture) {
        g_captureControl = nullptr;
        win::ReleaseCapture();
        return;
    }
    TWinControl* self = AsWinControl();
    win::HWND window = self ? self->Handle() : (parent_ ? parent_->Handle() : nullptr);
    if (!window) return;
    win::SetCapture(window);
    g_captureControl = this;
}

void TControl::CMMouseEnter(TMessage&) {
    if (parent_) parent_->Perform(CM_MOUSEENTER, 0, reinterpret_cast<win::LPARAM>(this));
}

void TControl::CMMouseLeave(TMessage&) {
    if (parent_) parent_->Perform(CM_MOUSELEAVE, 0, reinterpret_cast<win::LPARAM>(this));
}

void TControl::SetParent(TWinControl* parent) {
    if (parent == parent_) return;
    if (parent_) parent_->RemoveControl(this);
    if (parent) parent->InsertControl(this);
}

void TControl::SetBounds(int left, int top, int width, int height) {
    if (left == left_ && top == top_ && width == width_ && height == height_) return;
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
    if (v == color_) return;
    color_ = v;
    parentColor_ = false;
    Perform(CM_COLORCHANGED, 0, 0);
}

void TControl::SetParentColor(bool v) {
    if (v == parentColor_) return;
    parentColor_ = v;
    if (v && parent_) Perform(CM_PARENTCOLORCHANGED, 0, 0);
}

void TControl::CMColorChanged(TMessage&) { Invalidate(); }

void TControl::CMParentColorChanged(TMessage&) {
    if (!parentColor_ || !parent_) return;
    SetColor(parent_->Color());
    parentColor_ = true;
}

void TControl::FontChanged(TObject*) {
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
    if (v && parent_) showHint_ = parent_->ShowHint();
}

void TControl::InvalidateControl(bool isVisible, bool isOpaque) {
    if (!isVisible || !parent_ || !parent_->HandleAllocated()) return;
    win::TRect r = BoundsRect();
    win::InvalidateRect(parent_->Handle(), &r, !isOpaque);
}

void TControl::Invalidate() { InvalidateControl(visible_, controlStyle_ & csOpaque); }

win::TPoint TControl::ClientToScreen(win::TPoint p) {
    if (TWinControl* self = AsWinControl()) return win::ClientToScreen(self->Handle(), p);
    if (!parent_) return p;
    return parent_->ClientToScreen({p.X + left_, p.Y + top_});
}

win::TPoint TControl::ScreenToClient(win::TPoint p) {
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
    canvas_->FreeHandle();
    canvas_->SetHandle(dc);
    Paint();
    canvas_->SetHandle(nullptr);
}

// ----- TWinControl -----

TWinControl::TWinControl(TComponent* owner) : TControl(owner) {}

TWinControl::~TWinControl() {
    DestroyHandle();
    for (TControl* c : controls_) c->parent_ = nullptr;
    controls_.clear();
}

const TClassInfo& TWinControl::Class() {
    static const TClassInfo info{.name = "TWinControl", .parent = &TControl::Class()};
    return info;
}

win::CreateParams TWinControl::MakeCreateParams() {
    win::CreateParams p;
    p.caption = Text();
    p.style = win::WS_CHILD | win::WS_CLIPSIBLINGS | (Visible() ? win::WS_VISIBLE : 0);
    p.classStyle = (controlStyle_ & csDoubleClicks) ? win::CS_DBLCLKS : 0;
    p.x = Left();
    p.y = Top();
    p.width = Width();
    p.height = Height();
    p.parent = Parent() ? Parent()->Handle() : nullptr;
    p.target = this;
    return p;
}

void TWinControl::CreateWnd() {
    win::CreateParams p = MakeCreateParams();
    if ((p.style & win::WS_CHILD) && !p.parent)
        throw EInvalidOperation(std::string("Control '") + Name() + "' has no parent window");
    win::HWND h = win::CreateWindowEx(p);
    if (!h) throw EOutOfResources("Error creating window");
    handle_ = h;
    HandleMap()[h] = this;
    for (TControl* c : controls_)
        if (TWinControl* w = c->AsWinControl()) w->HandleNeeded();
}

win::HWND TWinControl::Handle() {
    if (handle_) return handle_;
    // Making the parent's window makes this one too, among the parent's children.
    if (Parent()) Parent()->HandleNeeded();
    if (!handle_) CreateWnd();
    return handle_;
}

void TWinControl::DestroyHandle() {
    if (handle_) win::DestroyWindow(handle_);
}

void TWinControl::WMDestroy(TMessage& m) {
    DefaultHandler(m);
    HandleMap().erase(handle_);
    handle_ = nullptr;
}

win::LRESULT TWinControl::WindowProc(win::HWND hwnd, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) {
    if (!handle_ && msg != win::WM_DESTROY) {
        handle_ = hwnd;  // messages sent while the window is being made
        HandleMap()[hwnd] = this;
    }
    TMessage m{msg, wParam, lParam, 0};
    try {
        Dispatch(m);
    } catch (...) {
        HandleDispatchException(this);
    }
    FreeDeviceContexts();
    return m.Result;
}

void TWinControl::Dispatch(TMessage& m) {
    switch (m.Msg) {
        case win::WM_PAINT: return WMPaint(m);
        case win::WM_ERASEBKGND: return WMEraseBkgnd(m);
        case win::WM_SIZE: return WMSize(m);
        case win::WM_SETCURSOR: return WMSetCursor(m);
        case win::WM_DESTROY: return WMDestroy(m);
        case win::WM_CANCELMODE:
            if (g_captureControl && g_captureControl->Parent() == this) return g_captureControl->Dispatch(m);
            return TControl::Dispatch(m);
        default:
            if (win::IsMouseMessage(m.Msg) && RouteToGraphicControl(m)) return;
            return TControl::Dispatch(m);
    }
}

bool TWinControl::RouteToGraphicControl(TMessage& m) {
    TControl* target = nullptr;
    if (g_captureControl && g_captureControl->Parent() == this && win::GetCapture() == handle_)
        target = g_captureControl;
    else if (!win::GetCapture() || win::GetCapture() == handle_)
        target = ControlAtPos(win::PointFromLParam(m.LParam), false);
    if (!target) return false;
    win::TPoint p = win::PointFromLParam(m.LParam);
    TMessage local{m.Msg, m.WParam, win::MAKELPARAM(p.X - target->Left(), p.Y - target->Top()), 0};
    target->Dispatch(local);
    m.Result = local.Result;
    return true;
}

TControl* TWinControl::ControlAtPos(win::TPoint p, bool allowDisabled) {
    for (auto it = controls_.rbegin(); it != controls_.rend(); ++it) {
        TControl* c = *it;
        if (c->AsWinControl() || !c->Visible() || !(c->Enabled() || allowDisabled)) continue;
        if (win::PtInRect(c->BoundsRect(), p)) return c;
    }
    return nullptr;
}

void TWinControl::DefaultHandler(TMessage& m) {
    if (handle_) m.Result = win::DefWindowProc(handle_, m.Msg, m.WParam, m.LParam);
}

win::TRect TWinControl::ClientRect() {
    win::TRect r;
    win::GetClientRect(Handle(), r);
    return r;
}

void TWinControl::SetBounds(int left, int top, int width, int height) {
    if (left == Left() && top == Top() && width == Width() && height == Height()) return;
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    if (handle_) win::MoveWindow(handle_, left, top, width, height);
}

void TWinControl::SetText(const std::string& v) {
    if (v == Text()) return;
    text_ = v;
    if (handle_) win::SetWindowText(handle_, v);
    Perform(CM_TEXTCHANGED, 0, 0);
}

void TWinControl::Invalidate() {
    if (handle_) win::InvalidateRect(handle_, nullptr, !(controlStyle_ & csOpaque));
}

void TWinControl::Update() {
    if (handle_) win::UpdateWindow(handle_);
}

// A new child takes the parent's colour and font as they stand; that is no change of its own.
void TWinControl::InsertControl(TControl* c) {
    c->parent_ = this;
    controls_.push_back(c);
    if (c->parentColor_) {
        c->color_ = Color();
        if (TWinControl* w = c->AsWinControl()) w->brush_.SetColor(Color());
    }
    if (c->parentFont_) {
        TNotifyEvent onChange = c->font_->OnChange;
        c->font_->OnChange = {};
        c->font_->Assign(Font());
        c->font_->OnChange = onChange;
    }
    if (c->parentShowHint_) c->showHint_ = ShowHint();
    if (TWinControl* w = c->AsWinControl(); w && handle_ && w->Visible()) w->HandleNeeded();
    c->Invalidate();
}

void TWinControl::RemoveControl(TControl* c) {
    c->Invalidate();
    std::erase(controls_, c);
    c->parent_ = nullptr;
    if (TWinControl* w = c->AsWinControl()) w->DestroyHandle();
}

void TWinControl::NotifyControls(win::UINT msg) {
    for (TControl* c : std::vector<TControl*>(controls_)) c->Perform(msg, 0, 0);
}

void TWinControl::PaintHandler(TMessage& m) {
    win::PAINTSTRUCT ps;
    auto dc = reinterpret_cast<win::HDC>(m.WParam);
    bool own = !dc;
    if (own) dc = win::BeginPaint(handle_, ps);
    PaintWindow(dc);
    PaintControls(dc);
    if (own) win::EndPaint(handle_, ps);
}

void TWinControl::PaintControls(win::HDC dc) {
    for (TControl* c : controls_) {
        auto* g = dynamic_cast<TGraphicControl*>(c);
        if (!g || !g->Visible() || !win::RectVisible(dc, g->BoundsRect())) continue;
        int saved = win::SaveDC(dc);
        win::OffsetViewportOrgEx(dc, g->Left(), g->Top(), nullptr);
        win::IntersectClipRect(dc, 0, 0, g->Width(), g->Height());
        g->PaintOn(dc);
        win::RestoreDC(dc, saved);
    }
}

// The background is the control's colour, except under opaque graphic children, which cover it.
void TWinControl::WMEraseBkgnd(TMessage& m) {
    auto dc = reinterpret_cast<win::HDC>(m.WParam);
    int saved = win::SaveDC(dc);
    for (TControl* c : controls_)
        if (c->Visible() && (c->ControlStyle() & csOpaque) && !c->AsWinControl()) {
            win::TRect r = c->BoundsRect();
            win::ExcludeClipRect(dc, r.Left, r.Top, r.Right, r.Bottom);
        }
    brush_.SetColor(Color());
    win::FillRect(dc, ClientRect(), brush_.Handle());
    win::RestoreDC(dc, saved);
    m.Result = 1;
}

// The bounds follow the window's size.
void TWinControl::WMSize(TMessage&) {
    if (!handle_) return;
    win::TRect r;
    win::GetClientRect(handle_, r);
    width_ = r.Right;
    height_ = r.Bottom;
}

void TWinControl::WMSetCursor(TMessage& m) {
    TCursor cursor = crDefault;
    if (reinterpret_cast<win::HWND>(m.WParam) == handle_) {
        win::TPoint p;
        win::GetCursorPos(p);
        if (TControl* c = ControlAtPos(ScreenToClient(p), false)) cursor = c->Cursor();
        if (cursor == crDefault) cursor = Cursor();
    }
    if (cursor != crDefault) {
        win::SetCursor(CursorHandle(cursor));
        m.Result = 1;
        return;
    }
    DefaultHandler(m);
}

void TWinControl::CMColorChanged(TMessage& m) {
    brush_.SetColor(Color());
    NotifyControls(CM_PARENTCOLORCHANGED);
    TControl::CMColorChanged(m);
}

void TWinControl::CMFontChanged(TMessage&) {
    Invalidate();
    NotifyControls(CM_PARENTFONTCHANGED);
}

void TWinControl::CMVisibleChanged(TMessage&) { ShowHandle(); }

void TWinControl::ShowHandle() {
    if (!Visible()) {
        if (handle_) win::ShowWindow(handle_, win::SW_HIDE);
        return;
    }
    if (Parent() && Parent()->HandleAllocated()) win::ShowWindow(Handle(), win::SW_SHOWNA);
}

// ----- TCustomControl -----

TCustomControl::TCustomControl(TComponent* owner)
    : TWinControl(owner), canvas_(std::make_unique<TControlCanvas>(this)) {}

TCustomControl::~TCustomControl() = default;

const TClassInfo& TCustomControl::Class() {
    static const TClassInfo info{.name = "TCustomControl", .parent = &TWinControl::Class()};
    return info;
}

void TCustomControl::PaintWindow(win::HDC dc) {
    canvas_->FreeHandle();
    canvas_->SetHandle(dc);
    Paint();
    canvas_->SetHandle(nullptr);
}

// ----- stored coordinates -----

// A stored position or size outside the window system's coordinate range is refused, so that no
// edge sum or scaled edge can overflow.
void CheckCoordinate(const char* property, int v) {
    if (v < -kMaxCoordinate || v > kMaxCoordinate)
        throw EReadError("Invalid property value " + std::to_string(v) + " for " + property);
}

}  // namespace vcl
