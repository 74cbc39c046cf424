// Windowed controls: TWinControl (its window, made when first asked for and known by its handle;
// mouse messages passed on to graphic children; the children painted after the window; the cursor)
// and TCustomControl with its canvas and Paint.
#include "vcl/Controls.h"

#include <algorithm>
#include <unordered_map>

#include "win/Gdi.h"

namespace vcl {

namespace {

// Holds plain pointers and owns no control. Entries are added by CreateWnd, or by WindowProc when
// a message arrives earlier, and removed by WMDestroy. Being local to the function, the map exists
// from its first use.
std::unordered_map<win::HWND, TWinControl*>& HandleMap() {
    static std::unordered_map<win::HWND, TWinControl*> map;
    return map;
}

win::HCURSOR CursorHandle(TCursor cursor, win::ScaleFactor scale) {
    if (cursor == crHandPoint) return win::LoadCursorResource(32761, scale);
    return nullptr;
}

}  // namespace

// Gives null for a window that belongs to no control, and for one whose WM_DESTROY has been
// handled.
TWinControl* FindControl(win::HWND hwnd) {
    auto it = HandleMap().find(hwnd);
    return it == HandleMap().end() ? nullptr : it->second;
}

// ----- TWinControl -----

TWinControl::TWinControl(TComponent* owner) : TControl(owner) {}

TWinControl::~TWinControl() {
    // Destroying the window sends WM_DESTROY back into this object, where WMDestroy clears the map
    // entry, so it must happen while the members still exist. The children are then detached, not
    // deleted.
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
    // Windows sends double-click messages only to window classes that have CS_DBLCLKS.
    p.classStyle = (controlStyle_ & csDoubleClicks) ? win::CS_DBLCLKS : 0;
    p.x = Left();
    p.y = Top();
    p.width = Width();
    p.height = Height();
    // Asking for the parent's handle makes the parent's window if it has none yet.
    p.parent = Parent() ? Parent()->Handle() : nullptr;
    p.target = this;
    return p;
}

void TWinControl::CreateWnd() {
    win::CreateParams p = MakeCreateParams();
    // A child window cannot exist without a parent window, so this is reported with the control's
    // name before Windows is asked.
    if ((p.style & win::WS_CHILD) && !p.parent)
        throw EInvalidOperation(std::string("Control '") + Name() + "' has no parent window");
    win::HWND h = win::CreateWindowEx(p);
    if (!h) throw EOutOfResources("Error creating window");
    // WindowProc may have stored the same handle already, during creation. It must be set before
    // the loop below, since each child asks for it as its parent window.
    handle_ = h;
    HandleMap()[h] = this;
    for (TControl* c : controls_)
        if (TWinControl* w = c->AsWinControl()) w->HandleNeeded();
}

win::HWND TWinControl::Handle() {
    if (handle_) return handle_;
    // Making the parent's window makes this one too, among the parent's children.
    if (Parent()) Parent()->HandleNeeded();
    // Tested again because the parent, if it had to make its own window, made this one along with
    // it. If the parent's window already existed, this one is still missing and is made here.
    if (!handle_) CreateWnd();
    return handle_;
}

void TWinControl::DestroyHandle() {
    // The handle is not cleared here: WMDestroy does that while DestroyWindow is running.
    if (handle_) win::DestroyWindow(handle_);
}

void TWinControl::WMDestroy(TMessage& m) {
    // Default handling needs handle_, so it comes before the handle is forgotten.
    DefaultHandler(m);
    HandleMap().erase(handle_);
    handle_ = nullptr;
}

win::LRESULT TWinControl::WindowProc(win::HWND hwnd, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) {
    // Windows sends the first messages before CreateWindowEx returns, and their handlers need the
    // handle. WM_DESTROY is left out so that a window on its way out is not entered in the map
    // again.
    if (!handle_ && msg != win::WM_DESTROY) {
        handle_ = hwnd;  // messages sent while the window is being made
        HandleMap()[hwnd] = this;
    }
    TMessage m{msg, wParam, lParam, 0};
    try {
        Dispatch(m);
    } catch (...) {
        // The exception ends here, as it must not unwind through the window system that called
        // this procedure. The result stays as the handler left it, 0 if it was not set.
        HandleDispatchException(this);
    }
    FreeDeviceContexts();
    return m.Result;
}

void TWinControl::Dispatch(TMessage& m) {
    switch (m.Msg) {
        case win::WM_PAINT:
            return WMPaint(m);
        case win::WM_ERASEBKGND:
            return WMEraseBkgnd(m);
        case win::WM_SIZE:
            return WMSize(m);
        case win::WM_SETCURSOR:
            return WMSetCursor(m);
        case win::WM_DESTROY:
            return WMDestroy(m);
        case win::WM_KEYDOWN:
            return WMKeyDown(m);
        case win::WM_KEYUP:
            return WMKeyUp(m);
        case win::WM_SETFOCUS:
            return WMSetFocus(m);
        case win::WM_KILLFOCUS:
            return WMKillFocus(m);
        case win::WM_CHANGEUISTATE:
            return WMChangeUIState(m);
        case win::WM_UPDATEUISTATE:
            return WMUpdateUIState(m);
        case win::WM_CANCELMODE:
            if (TControl* captured = CapturingChild(this)) return captured->Dispatch(m);
            return TControl::Dispatch(m);
        default:
            // Graphic children have no window of their own, so mouse messages are offered to them
            // first; the control handles only those that no child takes.
            if (win::IsMouseMessage(m.Msg) && RouteToGraphicControl(m)) return;
            return TControl::Dispatch(m);
    }
}

bool TWinControl::RouteToGraphicControl(TMessage& m) {
    TControl* target = nullptr;
    // A child that has captured the mouse gets the message wherever the pointer is, as long as
    // this window holds the system capture. If another window holds it, no child is chosen.
    if (TControl* captured = CapturingChild(this); captured && win::GetCapture() == handle_)
        target = captured;
    else if (!win::GetCapture() || win::GetCapture() == handle_)
        target = ControlAtPos(win::PointFromLParam(m.LParam), false);
    if (!target) return false;
    win::TPoint p = win::PointFromLParam(m.LParam);
    // The position becomes relative to the child: 50,30 in the window is 10,20 for a child at
    // 40,10. Under capture it can be negative, as 30,5 gives -10,-5.
    TMessage local{m.Msg, m.WParam, win::MAKELPARAM(p.X - target->Left(), p.Y - target->Top()), 0};
    target->Dispatch(local);
    m.Result = local.Result;
    return true;
}

TControl* TWinControl::ControlAtPos(win::TPoint p, bool allowDisabled) {
    // Searched from the end because PaintControls draws in list order: where children overlap, the
    // last one is on top and must be hit first. Windowed children are skipped, as Windows sends
    // them their own mouse messages.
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
    // Handle() makes the window if there is none, so merely asking for the client area can create
    // it.
    win::GetClientRect(Handle(), r);
    return r;
}

void TWinControl::SetBounds(int left, int top, int width, int height) {
    if (left == Left() && top == Top() && width == Width() && height == Height()) return;
    // Stored even without a window, for MakeCreateParams to use later. With one, a change of size
    // comes back as WM_SIZE, and WMSize then stores the client size.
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
    // The last argument asks for the background to be erased; opaque controls go without, as they
    // cover their whole area themselves.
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
        // OnChange is taken off during Assign and put back afterwards; otherwise the copy would
        // fire it as if the child's own font had been set.
        TNotifyEvent onChange = c->font_->OnChange;
        c->font_->OnChange = {};
        c->font_->Assign(Font());
        c->font_->OnChange = onChange;
    }
    if (c->parentShowHint_) c->showHint_ = ShowHint();
    // If this control has no window yet, its CreateWnd makes the child's later. A hidden child
    // gets one when it is shown or its handle is asked for.
    if (TWinControl* w = c->AsWinControl(); w && handle_ && w->Visible()) w->HandleNeeded();
    c->Invalidate();
}

void TWinControl::RemoveControl(TControl* c) {
    // Done while the parent is still known, since a graphic child's area can only be repainted
    // through the parent's window.
    c->Invalidate();
    std::erase(controls_, c);
    c->parent_ = nullptr;
    if (TWinControl* w = c->AsWinControl()) w->DestroyHandle();
}

void TWinControl::NotifyControls(win::UINT msg) {
    // Walks a copy, because a handler may add or remove children and so upset an iteration over
    // the list itself.
    for (TControl* c : std::vector<TControl*>(controls_)) c->Perform(msg, 0, 0);
}

void TWinControl::PaintHandler(TMessage& m) {
    win::PAINTSTRUCT ps;
    auto dc = reinterpret_cast<win::HDC>(m.WParam);
    // A device context passed in WParam belongs to the sender, so BeginPaint and EndPaint are used
    // only when there is none.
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
        // Saved and restored around each child, or the origin and clipping of one would carry over
        // to the next.
        int saved = win::SaveDC(dc);
        win::OffsetViewportOrgEx(dc, g->Left(), g->Top(), nullptr);
        // Clip coordinates are relative to the origin just moved, so the child's area starts at
        // 0,0; the origin has to be set first.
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
    // A nonzero result tells Windows that the background has been erased.
    m.Result = 1;
}

// The bounds follow the window's size.
void TWinControl::WMSize(TMessage&) {
    if (!handle_) return;
    win::TRect r;
    win::GetClientRect(handle_, r);
    // The client area starts at 0,0, so its right and bottom edges are its width and height.
    width_ = r.Right;
    height_ = r.Bottom;
}

void TWinControl::WMSetCursor(TMessage& m) {
    TCursor cursor = crDefault;
    // WParam names the window under the pointer. If that is a child window passing the message up,
    // default handling applies. Otherwise the graphic child there decides, and this control's own
    // cursor serves when the child has crDefault or there is none.
    if (reinterpret_cast<win::HWND>(m.WParam) == handle_) {
        win::TPoint p;
        win::GetCursorPos(p);
        if (TControl* c = ControlAtPos(ScreenToClient(p), false)) cursor = c->Cursor();
        if (cursor == crDefault) cursor = Cursor();
    }
    if (cursor != crDefault) {
        win::SetCursor(CursorHandle(cursor, ScaleFactor()));
        m.Result = 1;
        return;
    }
    DefaultHandler(m);
}

// ----- the keyboard -----

TShiftState KeyboardShift() {
    TShiftState shift = 0;
    // GetKeyState sets the top bit while a key is down, which makes the result negative.
    if (win::GetKeyState(int(win::VK_SHIFT)) < 0) shift |= ssShift;
    if (win::GetKeyState(int(win::VK_CONTROL)) < 0) shift |= ssCtrl;
    return shift;
}

TWinControl* TWinControl::TopLevel() {
    TWinControl* top = this;
    while (top->Parent()) top = top->Parent();
    return top;
}

bool TWinControl::CanFocus() {
    // One hidden or disabled ancestor is enough to rule out the focus.
    for (TControl* c = this; c; c = c->Parent())
        if (!c->Visible() || !c->Enabled()) return false;
    return true;
}

bool TWinControl::Focused() const { return handle_ && win::GetFocus() == handle_; }

void TWinControl::SetFocus() { win::SetFocus(Handle()); }

bool TWinControl::InSameWindow(win::HWND other) const {
    return handle_ && other && win::GetAncestorRoot(other) == win::GetAncestorRoot(handle_);
}

void TWinControl::WMKeyDown(TMessage& m) {
    // The top-level control sees each key first, as CM_DIALOGKEY; a nonzero answer means it used
    // the key, and KeyDown is not called.
    if (TopLevel()->Perform(CM_DIALOGKEY, m.WParam, m.LParam)) return;
    auto key = win::WORD(m.WParam);
    KeyDown(key, KeyboardShift());
}

void TWinControl::WMKeyUp(TMessage& m) {
    auto key = win::WORD(m.WParam);
    KeyUp(key, KeyboardShift());
}

// The form remembers which of its controls was focused last.
void TWinControl::WMSetFocus(TMessage& m) {
    DefaultHandler(m);
    if (TWinControl* top = TopLevel(); top != this)
        top->Perform(CM_FOCUSCHANGED, 0, reinterpret_cast<win::LPARAM>(this));
}

// The state changes for the whole tree, from its top.
void TWinControl::WMChangeUIState(TMessage& m) {
    TWinControl* top = TopLevel();
    if (top != this) {
        top->Perform(win::WM_CHANGEUISTATE, m.WParam, m.LParam);
        return;
    }
    // Only the topmost control gets here; WMUpdateUIState then carries the change down through the
    // windowed children.
    Perform(win::WM_UPDATEUISTATE, m.WParam, m.LParam);
}

void TWinControl::WMUpdateUIState(TMessage& m) {
    // The low word holds the action, the high word the flags. Clearing flags 1 from a state of 3
    // leaves 2. Any action other than set or clear changes nothing here but is still passed on.
    const win::WORD action = win::LOWORD(m.WParam), flags = win::HIWORD(m.WParam);
    if (action == win::UIS_SET) uiState_ |= flags;
    if (action == win::UIS_CLEAR) uiState_ &= win::WORD(~flags);
    for (std::size_t i = 0; i < controls_.size(); ++i)
        if (TWinControl* w = controls_[i]->AsWinControl())
            w->Perform(win::WM_UPDATEUISTATE, m.WParam, m.LParam);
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
    // Without a parent window nothing is made now; the parent's CreateWnd will do it. SW_SHOWNA
    // shows the window without activating it.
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
    // The canvas gives up any handle of its own before borrowing dc for Paint. It is set back to
    // null afterwards because dc is valid only during this painting.
    canvas_->FreeHandle();
    canvas_->SetHandle(dc);
    Paint();
    canvas_->SetHandle(nullptr);
}

}  // namespace vcl
