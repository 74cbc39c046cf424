// The window tree and the message queue. All native input enters in HandleEvent and leaves as window
// messages addressed to one window in its client coordinates: this file is the one place where the
// hit test, the mouse capture, double clicks and cursors are decided.
#include <algorithm>
#include <bitset>
#include <cstdlib>
#include <unordered_set>
#include <utility>

#include "win/Gdi.h"
#include "win/WindowTree.h"
#include "win/base/FifoQueue.h"

namespace win {

namespace {

constexpr UINT kDoubleClickTime = 500;
constexpr LONG kDoubleClickHalfWidth = 2;  // a 4 x 4 pixel square around the first press

struct LastPress {
    Window* window = nullptr;
    int button = 0;
    DWORD time = 0;
    TPoint where;
};

struct WindowSystem {
    std::vector<Window*> roots;  // top-level windows, bottom to top
    std::unordered_set<Window*> live;
    FifoQueue<MSG> queue;
    bool quitPending = false;
    Window* capture = nullptr;
    TPoint cursorPos;
    bool pointerOverUs = false;  // false after the pointer left our windows
    Window* cursorRoot = nullptr;
    HCURSOR cursor = nullptr;
    WPARAM buttonsHeld = 0;
    LastPress lastPress;
    Window* focus = nullptr;
    std::bitset<256> keysDown;       // virtual keys pressed and not yet released, as key messages told
    std::uint32_t keyModifiers = 0;  // MK_SHIFT, MK_CONTROL with the last key event
};

WindowSystem& Sys() {
    static WindowSystem sys;
    return sys;
}

bool Live(HWND w) { return w && Sys().live.count(w); }

bool IsInSubtree(const Window* w, const Window* top) {
    for (; w; w = w->parent)
        if (w == top) return true;
    return false;
}

TRect ClientRectOf(const Window* w) { return {0, 0, w->rect.Width(), w->rect.Height()}; }

// A rectangle in w's client coordinates as surface coordinates of its root.
TRect ToSurface(const Window* w, TRect r) {
    TPoint o = SurfaceOrigin(w);
    OffsetRect(r, o.X, o.Y);
    return r;
}

bool IsShown(const Window* w) {
    for (; w; w = w->parent)
        if (!w->visible) return false;
    return true;
}

void Unlink(Window* w) {
    auto& siblings = w->parent ? w->parent->children : Sys().roots;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), w), siblings.end());
}

// Invalidates the part of the parent that a child covers, so that the parent repaints there.
void InvalidateParentUnder(Window* child) {
    if (child->parent) InvalidateRect(child->parent, &child->rect, true);
}

void SendSize(HWND w) {
    SendMessage(w, WM_SIZE, SIZE_RESTORED, MAKELPARAM(w->rect.Width(), w->rect.Height()));
}

Window* FindWindowToPaint(Window* w) {
    if (!w->visible) return nullptr;
    if (!w->update.Empty()) return w;
    for (Window* c : w->children)
        if (Window* found = FindWindowToPaint(c)) return found;
    return nullptr;
}

Window* FindWindowToPaint() {
    for (Window* root : Sys().roots)
        if (Window* w = FindWindowToPaint(root)) return w;
    return nullptr;
}

// The display shows the coded first frame already: the first presentation after it is left out when
// the surface holds just its pixels (nothing came between the frame and the paint: a hover, a focus,
// a new size, which the comparison sees whatever brought them).
bool ShowsCodedFrameStill(Window* root) {
    const backend::CodedFrame* shown = std::exchange(root->codedFrameShown, nullptr);
    return shown && backend::HoldsCodedFrame(root->surface, *shown);
}

void PresentDirty() {
    bool presented = false;
    for (Window* root : Sys().roots) {
        if (!root->native || root->dirty.Empty()) continue;
        if (ShowsCodedFrameStill(root)) {
            root->dirty.Clear();
            continue;
        }
        if (root->visible) root->native->Present(root->surface, root->dirty.Rects());
        root->dirty.Clear();
        presented = true;
    }
    if (presented && backend::Installed()) backend::Current().Flush();
}

Window* HitTest(Window* w, TPoint surfacePt) {
    for (auto it = w->children.rbegin(); it != w->children.rend(); ++it) {
        Window* c = *it;
        if (!c->visible || !c->enabled) continue;
        if (PtInRect(ToSurface(w, c->rect), surfacePt)) return HitTest(c, surfacePt);
    }
    return w;
}

// ----- native input -----

UINT ButtonMessage(int button, bool down, bool dbl) {
    UINT base = button == 1 ? WM_LBUTTONDOWN : button == 3 ? WM_RBUTTONDOWN : WM_MBUTTONDOWN;
    return down ? (dbl ? base + 2 : base) : base + 1;
}

WPARAM ButtonFlag(int button) {
    return button == 1 ? MK_LBUTTON : button == 3 ? MK_RBUTTON : button == 2 ? MK_MBUTTON : 0;
}

// The window a mouse message goes to: the capture, else the window under the pointer, if it takes input.
Window* MouseTarget() {
    WindowSystem& s = Sys();
    if (s.capture) return s.capture;
    Window* w = WindowFromPoint(s.cursorPos);
    if (!w || !IsWindowEnabled(RootWindow(w))) return nullptr;
    return w;
}

void UpdateCursor(Window* target) {
    WindowSystem& s = Sys();
    Window* root = RootWindow(target);
    if (root != s.cursorRoot) {
        s.cursorRoot = root;
        if (root->native) root->native->SetCursor(s.cursor);
    }
    if (!s.capture) SendMessage(target, WM_SETCURSOR, reinterpret_cast<WPARAM>(target), 0);
}

void PostMouse(Window* target, UINT msg, const backend::Event& e) {
    WindowSystem& s = Sys();
    TPoint client = ScreenToClient(target, s.cursorPos);
    WPARAM keys = s.buttonsHeld | (e.modifiers & (MK_SHIFT | MK_CONTROL));
    s.queue.push_back({target, msg, keys, MAKELPARAM(client.X, client.Y), e.time, s.cursorPos});
}

Window* RootOf(backend::NativeWindow* native) {
    auto* w = native ? static_cast<Window*>(native->user) : nullptr;
    return Live(w) ? w : nullptr;
}

// A pointer event says where its window's client area is: the event's window coordinates against its
// screen coordinates. That holds however the window was moved (by the window manager, in a frame that
// another client moved), when no configure event told us.
void LearnPointer(const backend::Event& e) {
    Sys().cursorPos = {e.screenX, e.screenY};
    if (Window* root = RootOf(e.window))
        root->rect = Bounds(e.screenX - e.x, e.screenY - e.y, root->rect.Width(), root->rect.Height());
}

void TrackPointer(const backend::Event& e) {
    LearnPointer(e);
    Sys().pointerOverUs = true;
}

// A press the window system cut off (an unmap, a grab taken by another client, a release that never
// came) ends as the cancel-mode message ends one: the capture is given up, no button counts as held
// any more, and the next press starts afresh rather than as the second of a double click.
void CancelPress() {
    WindowSystem& s = Sys();
    if (!s.buttonsHeld && !s.capture) return;
    s.buttonsHeld = 0;
    s.lastPress = {};
    if (s.capture) SendMessage(s.capture, WM_CANCELMODE, 0, 0);
    if (s.capture) ReleaseCapture();  // a window that ignores cancel mode loses the capture all the same
}

// Every pointer event tells which buttons the display holds; one we still hold beyond them was
// released where we could not see it.
void CancelPressOnLostRelease(const backend::Event& e) {
    if (Sys().buttonsHeld & ~WPARAM(e.buttons)) CancelPress();
}

void OnMotion(const backend::Event& e) {
    CancelPressOnLostRelease(e);
    TrackPointer(e);
    if (Window* target = MouseTarget()) {
        UpdateCursor(target);
        PostMouse(target, WM_MOUSEMOVE, e);
    }
}

bool IsDoubleClick(const Window* target, const backend::Event& e) {
    const LastPress& last = Sys().lastPress;
    return (target->classStyle & CS_DBLCLKS) && last.window == target && last.button == e.button &&
           e.time - last.time <= kDoubleClickTime &&
           std::abs(e.screenX - last.where.X) <= kDoubleClickHalfWidth &&
           std::abs(e.screenY - last.where.Y) <= kDoubleClickHalfWidth;
}

// Only a left press captures by the platform's rule; the capture that right and middle presses take
// (so that their releases come back) does not keep a left click from another control: the holder's
// press ends as cancel mode ends one, and the left press goes where the pointer is.
void EndCaptureOfOtherButtons(const backend::Event& e) {
    WindowSystem& s = Sys();
    if (e.button != 1 || !s.capture || (s.buttonsHeld & MK_LBUTTON)) return;
    SendMessage(s.capture, WM_CANCELMODE, 0, 0);
    if (s.capture) ReleaseCapture();
}

void OnButtonDown(const backend::Event& e) {
    CancelPressOnLostRelease(e);
    TrackPointer(e);
    EndCaptureOfOtherButtons(e);
    Window* target = MouseTarget();
    Sys().buttonsHeld |= ButtonFlag(e.button);
    if (!target) return;
    UpdateCursor(target);
    bool dbl = IsDoubleClick(target, e);
    // The press after a double click starts a new pair.
    Sys().lastPress = dbl ? LastPress{} : LastPress{target, e.button, e.time, Sys().cursorPos};
    PostMouse(target, ButtonMessage(e.button, true, dbl), e);
}

void OnButtonUp(const backend::Event& e) {
    CancelPressOnLostRelease(e);
    TrackPointer(e);
    Sys().buttonsHeld &= ~ButtonFlag(e.button);
    if (Window* target = MouseTarget()) PostMouse(target, ButtonMessage(e.button, false, false), e);
}

// The pointer is no longer over our windows. That is input like any other: the message it posts lets
// the idle processing run and find that no control is under the pointer any more.
void PointerGone(const backend::Event& e) {
    Sys().pointerOverUs = false;
    PostMessage(RootOf(e.window), WM_MOUSELEAVE, 0, 0);
}

void OnLeave(const backend::Event& e) {
    LearnPointer(e);
    PointerGone(e);
}

// A window taken off the screen, or one whose pointer another client grabbed, neither has the pointer
// nor will see the release of a press; the pointer's next crossing into it says where it is again.
void OnPointerLost(const backend::Event& e) {
    CancelPress();
    PointerGone(e);
}

void OnClose(const backend::Event& e) {
    Window* root = RootOf(e.window);
    if (root && root->enabled) PostMessage(root, WM_CLOSE, 0, 0);
}

// The exposed area goes out with the next presentation, after any painting that is due, so that a
// window exposed before its first paint never shows its blank surface.
void OnExpose(const backend::Event& e) {
    Window* root = RootOf(e.window);
    if (root && root->native) AddDirty(root, e.rect);
}

// A new surface holds nothing: every window drawn on it paints again.
void InvalidateTree(Window* w) {
    InvalidateRect(w, nullptr, true);
    for (Window* c : w->children) InvalidateTree(c);
}

// A window manager may give a window another size than it asked for (maximised or full screen
// although it is fixed): the layout stays where it is, and the window paints all the client it has.
void OnConfigure(const backend::Event& e) {
    Window* root = RootOf(e.window);
    if (!root) return;
    const LONG width = e.rect.Width(), height = e.rect.Height();
    const bool resized = width != root->rect.Width() || height != root->rect.Height();
    root->rect = Bounds(e.screenX, e.screenY, width, height);
    if (!resized || !root->native) return;
    root->surface.Resize(width, height);
    InvalidateTree(root);
    SendSize(root);
}

bool KeyDownOrRepeat(const backend::Event& e, bool down) {
    WindowSystem& s = Sys();
    s.keyModifiers = e.modifiers;
    if (e.key >= s.keysDown.size()) return false;
    bool wasDown = s.keysDown[e.key];
    s.keysDown[e.key] = down;
    return wasDown;
}

// The window a key goes to: the focus window of the tree, else the top-level window itself, which
// then takes the focus (keyboard input means the window is the active one).
Window* KeyTarget(Window* root) {
    WindowSystem& s = Sys();
    if (!s.focus || RootWindow(s.focus) != root) SetFocus(root);
    return s.focus && RootWindow(s.focus) == root ? s.focus : root;
}

// A key pressed with Alt held is a system key, which the default window procedure of the top-level
// window answers; other keys go to the focus window. A press of a key that is already down is an
// auto-repeat (KF_REPEAT), as is the release that ends it (Windows sets the flag on every release).
void OnKey(const backend::Event& e, bool down) {
    Window* root = RootOf(e.window);
    bool wasDown = KeyDownOrRepeat(e, down);
    if (!root || !root->enabled) return;
    WORD flags = WORD((wasDown || !down ? KF_REPEAT : 0) | (down ? 0 : KF_UP) | (e.alt ? KF_ALTDOWN : 0));
    LPARAM lParam = MAKELPARAM(1, flags);
    if (e.alt) {
        if (down) PostMessage(root, WM_SYSKEYDOWN, e.key, lParam);
        return;
    }
    PostMessage(KeyTarget(root), down ? WM_KEYDOWN : WM_KEYUP, e.key, lParam);
}

void OnKeyDown(const backend::Event& e) { OnKey(e, true); }
void OnKeyUp(const backend::Event& e) { OnKey(e, false); }

// Keys held while the keyboard goes elsewhere are released there: none counts as down any more.
// The focus window is kept for the keyboard's return, and told that it lost the focus meanwhile.
void OnFocusLost(const backend::Event& e) {
    WindowSystem& s = Sys();
    s.keysDown.reset();
    s.keyModifiers = 0;
    Window* root = RootOf(e.window);
    if (!root || !s.focus || RootWindow(s.focus) != root) return;
    root->lastFocus = s.focus;
    SetFocus(nullptr);
}

void OnFocusGained(const backend::Event& e) {
    WindowSystem& s = Sys();
    Window* root = RootOf(e.window);
    if (!root || (s.focus && RootWindow(s.focus) == root)) return;
    Window* back = root->lastFocus;
    SetFocus(Live(back) && RootWindow(back) == root ? back : root);
}

void OnEndSession(const backend::Event&) {
    for (Window* root : Sys().roots) PostMessage(root, WM_ENDSESSION, 1, 0);
}

void HandleEvent(const backend::Event& e) {
    using K = backend::EventKind;
    switch (e.kind) {
        case K::Motion:
            return OnMotion(e);
        case K::ButtonDown:
            return OnButtonDown(e);
        case K::ButtonUp:
            return OnButtonUp(e);
        case K::Leave:
            return OnLeave(e);
        case K::PointerLost:
            return OnPointerLost(e);
        case K::Close:
            return OnClose(e);
        case K::Expose:
            return OnExpose(e);
        case K::Configure:
            return OnConfigure(e);
        case K::KeyDown:
            return OnKeyDown(e);
        case K::KeyUp:
            return OnKeyUp(e);
        case K::FocusGained:
            return OnFocusGained(e);
        case K::FocusLost:
            return OnFocusLost(e);
        case K::EndSession:
            return OnEndSession(e);
    }
}

// Native input becomes a message only once the messages before it are handled, so that its target
// is chosen with the capture those messages set.
void PumpBackend() {
    if (!backend::Installed()) return;
    backend::Event e;
    while (Sys().queue.empty() && backend::Current().PollEvent(e)) HandleEvent(e);
}

std::unique_ptr<backend::NativeWindow> MakeNative(const CreateParams& p, Window* w) {
    if (p.nativeless || !backend::Installed()) return nullptr;
    backend::WindowParams np;
    np.title = p.caption;
    np.appName = p.appName;
    np.background = PixelFromColorRef(p.background);
    np.x = p.x;
    np.y = p.y;
    np.clientWidth = std::max<LONG>(p.width, 1);
    np.clientHeight = std::max<LONG>(p.height, 1);
    np.fixedSize = (p.style & WS_THICKFRAME) == 0;
    np.modal = (p.exStyle & WS_EX_DLGMODALFRAME) != 0;
    np.owner = p.parent ? RootWindow(p.parent)->native.get() : nullptr;
    auto native = backend::Current().CreateNativeWindow(np);
    native->user = w;
    return native;
}

void DestroyTree(Window* w) {
    WindowSystem& s = Sys();
    if (s.live.count(w) == 0) return;
    SendMessage(w, WM_DESTROY, 0, 0);
    while (!w->children.empty()) DestroyTree(w->children.back());
    if (s.capture == w) s.capture = nullptr;
    if (s.focus == w) s.focus = nullptr;
    if (RootWindow(w)->lastFocus == w) RootWindow(w)->lastFocus = nullptr;
    if (s.cursorRoot == w) s.cursorRoot = nullptr;
    if (s.lastPress.window == w) s.lastPress = {};
    s.queue.erase_if([w](const MSG& m) { return m.hwnd == w; });
    Unlink(w);
    s.live.erase(w);
    delete w;
}

}  // namespace

// ----- the tree -----

namespace {
constexpr std::size_t kMaxPresentedRects = 4;
}  // namespace

void AddDirty(Window* root, const TRect& changed) {
    root->dirty.Add(changed);
    if (root->dirty.Rects().size() > kMaxPresentedRects) root->dirty = Region(root->dirty.Bounds());
}

void AddDirty(Window* root, const Region& changed) {
    if (changed.Rects().size() > kMaxPresentedRects) return AddDirty(root, changed.Bounds());
    for (const TRect& r : changed.Rects()) AddDirty(root, r);
}

Window* RootWindow(Window* w) {
    while (w->parent) w = w->parent;
    return w;
}

TPoint SurfaceOrigin(const Window* w) {
    TPoint o;
    for (; w->parent; w = w->parent) {
        o.X += w->rect.Left;
        o.Y += w->rect.Top;
    }
    return o;
}

Region VisibleSurfaceRegion(const Window* w, bool clipChildren) {
    Region region(ToSurface(w, ClientRectOf(w)));
    for (const Window* a = w; a->parent; a = a->parent) {
        const Window* p = a->parent;
        region.Intersect(ToSurface(p, ClientRectOf(p)));
        if (!(a->style & WS_CLIPSIBLINGS)) continue;
        auto above = std::find(p->children.begin(), p->children.end(), a) + 1;
        for (auto it = above; it != p->children.end(); ++it)
            if ((*it)->visible) region.Subtract(ToSurface(p, (*it)->rect));
    }
    if (clipChildren)
        for (const Window* c : w->children)
            if (c->visible) region.Subtract(ToSurface(w, c->rect));
    return region;
}

// Exception-safe: until the window is in the tree its record owns the native window, so a failure
// there (no memory for the surface) leaves nothing behind; a failure after it destroys the window.
HWND CreateWindowEx(const CreateParams& p) {
    auto made = std::make_unique<Window>();
    Window* w = made.get();
    WindowSystem& s = Sys();
    w->target = p.target;
    w->style = p.style;
    w->exStyle = p.exStyle;
    w->classStyle = p.classStyle;
    w->text = p.caption;
    w->appName = p.appName;
    w->enabled = !(p.style & WS_DISABLED);
    w->topLevel = !(p.style & WS_CHILD);
    if (w->topLevel) {
        w->owner = p.parent;
        w->native = MakeNative(p, w);
        backend::FrameExtents f = w->native ? w->native->Frame() : backend::FrameExtents{};
        w->rect = Bounds(p.x + f.left, p.y + f.top, p.width, p.height);
        if (w->native) w->surface.Resize(p.width, p.height);
        s.roots.reserve(s.roots.size() + 1);
    } else {
        w->parent = p.parent;
        w->rect = Bounds(p.x, p.y, p.width, p.height);
        p.parent->children.reserve(p.parent->children.size() + 1);
    }
    s.live.insert(w);
    if (w->topLevel)
        s.roots.push_back(made.release());
    else
        p.parent->children.push_back(made.release());
    try {
        SendMessage(w, WM_CREATE, 0, 0);
        if (!Live(w)) return nullptr;
        SendSize(w);
        if (p.style & WS_VISIBLE) ShowWindow(w, SW_SHOW);
    } catch (...) {
        DestroyWindow(w);
        throw;
    }
    return w;
}

bool DestroyWindow(HWND w) {
    if (!Live(w)) return false;
    if (w->parent && w->visible) InvalidateParentUnder(w);
    DestroyTree(w);
    return true;
}

bool IsWindow(HWND w) { return Live(w); }

namespace {

backend::ShowMode NativeShowMode(int cmd) {
    if (cmd == SW_SHOWMAXIMIZED) return backend::ShowMode::Maximized;
    if (cmd == SW_SHOWMINNOACTIVE || cmd == SW_SHOWMINIMIZED || cmd == SW_MINIMIZE)
        return backend::ShowMode::MinimizedNoActivate;
    return backend::ShowMode::Normal;
}

// Goes out when the window is first shown, before any of it is painted; the paint follows while the
// display already shows the frame.
void PresentCodedFirstFrame(Window* w) {
    const backend::CodedFrame* frame = std::exchange(w->codedFirstFrame, nullptr);
    if (!frame || frame->width != w->surface.Width() || frame->height != w->surface.Height()) return;
    if (!w->native->PresentCodedFrame(*frame)) return;
    backend::Current().Flush();
    w->codedFrameShown = frame;
}

}  // namespace

void SetCodedFirstFrame(HWND w, const backend::CodedFrame* frame) {
    if (Live(w) && w->topLevel && !w->visible) w->codedFirstFrame = frame;
}

bool ShowWindow(HWND w, int cmd) {
    if (!Live(w)) return false;
    bool wasVisible = w->visible;
    bool show = cmd != SW_HIDE;
    if (show == wasVisible && !(show && w->native)) return wasVisible;
    if (!show && w->parent) InvalidateParentUnder(w);
    w->visible = show;
    if (w->native) {
        if (show) {
            w->native->Show(NativeShowMode(cmd));
            if (!wasVisible) PresentCodedFirstFrame(w);
        } else {
            w->native->Hide();
        }
    }
    if (show && !wasVisible) InvalidateRect(w, nullptr, true);
    if (show != wasVisible) SendMessage(w, WM_SHOWWINDOW, show, 0);
    return wasVisible;
}

bool IsWindowVisible(HWND w) { return Live(w) && IsShown(w); }

bool EnableWindow(HWND w, bool enable) {
    if (!Live(w)) return false;
    bool wasDisabled = !w->enabled;
    if (!enable && Sys().capture && IsInSubtree(Sys().capture, w))
        SendMessage(Sys().capture, WM_CANCELMODE, 0, 0);
    if (w->enabled != enable) {
        w->enabled = enable;
        SendMessage(w, WM_ENABLE, enable, 0);
    }
    return wasDisabled;
}

bool IsWindowEnabled(HWND w) { return Live(w) && w->enabled; }

bool MoveWindow(HWND w, LONG x, LONG y, LONG width, LONG height) {
    if (!Live(w)) return false;
    width = std::max<LONG>(width, 0);
    height = std::max<LONG>(height, 0);
    TRect old = w->rect;
    if (w->topLevel) {
        backend::FrameExtents f = w->native ? w->native->Frame() : backend::FrameExtents{};
        w->rect = Bounds(x + f.left, y + f.top, width, height);
        if (w->native) {
            w->native->SetClientSize(std::max<LONG>(width, 1), std::max<LONG>(height, 1));
            w->native->MoveTo(x, y);
            if (width != old.Width() || height != old.Height()) {
                w->surface.Resize(width, height);
                InvalidateRect(w, nullptr, true);
            }
        }
    } else {
        if (old == Bounds(x, y, width, height)) return true;
        if (w->visible) InvalidateParentUnder(w);
        w->rect = Bounds(x, y, width, height);
        if (w->visible) {
            InvalidateParentUnder(w);
            InvalidateRect(w, nullptr, true);
        }
    }
    if (width != old.Width() || height != old.Height()) SendSize(w);
    return true;
}

bool SetWindowPosOuter(HWND w, LONG x, LONG y) {
    if (!Live(w) || !w->topLevel) return false;
    return MoveWindow(w, x, y, w->rect.Width(), w->rect.Height());
}

bool BringWindowToTop(HWND w) {
    if (!Live(w)) return false;
    Unlink(w);
    (w->parent ? w->parent->children : Sys().roots).push_back(w);
    if (w->visible) InvalidateRect(w, nullptr, true);
    return true;
}

HWND GetParent(HWND w) { return Live(w) ? (w->parent ? w->parent : w->owner) : nullptr; }
HWND GetAncestorRoot(HWND w) { return Live(w) ? RootWindow(w) : nullptr; }

void SetWindowText(HWND w, std::string_view text) {
    if (!Live(w)) return;
    w->text = text;
    if (w->native) w->native->SetTitle(text);
}

std::string GetWindowText(HWND w) { return Live(w) ? w->text : std::string(); }

bool GetClientRect(HWND w, TRect& r) {
    if (!Live(w)) return false;
    r = ClientRectOf(w);
    return true;
}

bool GetWindowRect(HWND w, TRect& r) {
    if (!Live(w)) return false;
    if (w->topLevel) {
        r = w->rect;
        backend::FrameExtents f = w->native ? w->native->Frame() : backend::FrameExtents{};
        r = {r.Left - f.left, r.Top - f.top, r.Right + f.right, r.Bottom + f.bottom};
        return true;
    }
    TPoint o = ClientToScreen(w, {0, 0});
    r = Bounds(o.X, o.Y, w->rect.Width(), w->rect.Height());
    return true;
}

TPoint ClientToScreen(HWND w, TPoint p) {
    if (!Live(w)) return p;
    TPoint o = SurfaceOrigin(w);
    Window* root = RootWindow(w);
    return {p.X + o.X + root->rect.Left, p.Y + o.Y + root->rect.Top};
}

TPoint ScreenToClient(HWND w, TPoint p) {
    TPoint zero = ClientToScreen(w, {0, 0});
    return {p.X - zero.X, p.Y - zero.Y};
}

HWND WindowFromPoint(TPoint screen) {
    WindowSystem& s = Sys();
    if (!s.pointerOverUs && screen == s.cursorPos) return nullptr;
    for (auto it = s.roots.rbegin(); it != s.roots.rend(); ++it) {
        Window* root = *it;
        if (!root->visible || !root->native || !PtInRect(root->rect, screen)) continue;
        return HitTest(root, {screen.X - root->rect.Left, screen.Y - root->rect.Top});
    }
    return nullptr;
}

std::vector<HWND> GetTopLevelWindows() { return Sys().roots; }

backend::NativeWindow* GetNativeWindow(HWND w) { return Live(w) ? RootWindow(w)->native.get() : nullptr; }

// ----- update regions -----

bool InvalidateRect(HWND w, const TRect* rect, bool erase) {
    if (!Live(w)) return false;
    TRect area = ClientRectOf(w);
    if (rect && !IntersectRect(area, area, *rect)) return true;
    if (IsRectEmpty(area)) return true;
    w->update.Add(area);
    w->erasePending = w->erasePending || erase;
    return true;
}

bool ValidateRect(HWND w, const TRect* rect) {
    if (!Live(w)) return false;
    if (rect)
        w->update.Subtract(*rect);
    else
        w->update.Clear();
    if (w->update.Empty()) w->erasePending = false;
    return true;
}

bool GetUpdateRect(HWND w, TRect& r) {
    if (!Live(w)) return false;
    r = w->update.Bounds();
    return !w->update.Empty();
}

bool UpdateWindow(HWND w) {
    if (!Live(w)) return false;
    if (IsShown(w) && !w->update.Empty()) SendMessage(w, WM_PAINT, 0, 0);
    return true;
}

// ----- capture and cursors -----

HWND SetCapture(HWND w) {
    WindowSystem& s = Sys();
    Window* old = s.capture;
    s.capture = Live(w) ? w : nullptr;
    if (old && old != s.capture) SendMessage(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(s.capture));
    return old;
}

bool ReleaseCapture() {
    SetCapture(nullptr);
    return true;
}

HWND GetCapture() { return Sys().capture; }

bool GetCursorPos(TPoint& p) {
    p = Sys().cursorPos;
    return true;
}

HCURSOR SetCursor(HCURSOR cursor) {
    WindowSystem& s = Sys();
    HCURSOR old = s.cursor;
    s.cursor = cursor;
    if (cursor != old && s.cursorRoot && s.cursorRoot->native) s.cursorRoot->native->SetCursor(cursor);
    return old;
}

UINT GetDoubleClickTime() { return kDoubleClickTime; }

// ----- the keyboard focus -----

// The focus is moved before the old window hears of it, so that it no longer counts itself focused.
HWND SetFocus(HWND w) {
    WindowSystem& s = Sys();
    Window* old = s.focus;
    Window* now = Live(w) ? w : nullptr;
    if (now == old) return old;
    s.focus = now;
    if (Live(old)) SendMessage(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(now), 0);
    if (now && s.focus == now) SendMessage(now, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
    return old;
}

HWND GetFocus() { return Sys().focus; }

std::int16_t GetKeyState(int vk) {
    constexpr std::int16_t kDown = std::int16_t(0x8000);
    WindowSystem& s = Sys();
    if (vk == int(VK_SHIFT)) return (s.keyModifiers & MK_SHIFT) ? kDown : 0;
    if (vk == int(VK_CONTROL)) return (s.keyModifiers & MK_CONTROL) ? kDown : 0;
    return vk >= 0 && std::size_t(vk) < s.keysDown.size() && s.keysDown[std::size_t(vk)] ? kDown : 0;
}

// ----- the queue -----

bool PostMessage(HWND w, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (w && !Live(w)) return false;
    Sys().queue.push_back({w, msg, wParam, lParam, 0, Sys().cursorPos});
    return true;
}

LRESULT SendMessage(HWND w, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (!Live(w)) return 0;
    if (w->target) return w->target->WindowProc(w, msg, wParam, lParam);
    return DefWindowProc(w, msg, wParam, lParam);
}

void PostQuitMessage(int) { Sys().quitPending = true; }

bool PeekMessage(MSG& msg, bool remove) {
    WindowSystem& s = Sys();
    PumpBackend();
    if (!s.queue.empty()) {
        msg = s.queue.front();
        if (remove) s.queue.pop_front();
        return true;
    }
    if (s.quitPending) {
        msg = {nullptr, WM_QUIT, 0, 0, 0, s.cursorPos};
        if (remove) s.quitPending = false;
        return true;
    }
    if (Window* w = FindWindowToPaint()) {
        msg = {w, WM_PAINT, 0, 0, 0, s.cursorPos};
        return true;
    }
    PresentDirty();
    return false;
}

bool WaitMessage() {
    MSG msg;
    while (!PeekMessage(msg, false)) {
        backend::Event e;
        if (!backend::Installed() || !backend::Current().WaitEvent(e)) return false;
        HandleEvent(e);
    }
    return true;
}

bool GetMessage(MSG& msg) {
    while (!PeekMessage(msg, true)) {
        if (!WaitMessage()) {
            msg = {};
            return false;
        }
    }
    return msg.message != WM_QUIT;
}

LRESULT DispatchMessage(const MSG& msg) {
    if (!msg.hwnd) return 0;
    return SendMessage(msg.hwnd, msg.message, msg.wParam, msg.lParam);
}

namespace {

// Alt+F4 closes the window, as the window menu's Close does.
LRESULT SystemKey(HWND w, WPARAM key, LPARAM lParam) {
    if (key == VK_F4 && (HIWORD(lParam) & KF_ALTDOWN)) SendMessage(w, WM_SYSCOMMAND, SC_CLOSE, 0);
    return 0;
}

}  // namespace

LRESULT DefWindowProc(HWND w, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_PAINT: {
            PAINTSTRUCT ps;
            BeginPaint(w, ps);
            EndPaint(w, ps);
            return 0;
        }
        case WM_CLOSE:
            DestroyWindow(w);
            return 0;
        case WM_SYSKEYDOWN:
            return SystemKey(w, wParam, lParam);
        case WM_SYSCOMMAND:
            if ((wParam & 0xFFF0) == SC_CLOSE) SendMessage(w, WM_CLOSE, 0, 0);
            return 0;
        case WM_SETCURSOR:
            SetCursor(nullptr);
            return 1;
        case WM_CANCELMODE:
            if (Sys().capture == w) ReleaseCapture();
            return 0;
        default:
            return 0;
    }
}

void ResetWindowSystem() {
    WindowSystem& s = Sys();
    while (!s.roots.empty()) DestroyTree(s.roots.back());
    s = WindowSystem{};
}

}  // namespace win
