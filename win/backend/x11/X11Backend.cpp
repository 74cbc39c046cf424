// The X11 backend: creates the windows, waits on the connection and the end-of-session pipe, and turns
// X events into the window tree's input records through one table (X event type -> handler).
#include "win/backend/x11/X11Backend.h"

#include <X11/XKBlib.h>
#include <poll.h>

#include <algorithm>
#include <array>
#include <bitset>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "win/backend/x11/X11Context.h"
#include "win/backend/x11/X11Keys.h"
#include "win/backend/x11/X11Signals.h"
#include "win/backend/x11/X11Window.h"
#include "win/base/Codes.h"

namespace win::backend::x11 {
namespace {

constexpr int kDefaultDpi = 96;

std::uint32_t ModifiersFromState(unsigned state) {
    return static_cast<std::uint32_t>(((state & ShiftMask) ? MK_SHIFT : 0) |
                                      ((state & ControlMask) ? MK_CONTROL : 0));
}

std::uint32_t ButtonsFromState(unsigned state) {
    return static_cast<std::uint32_t>(((state & Button1Mask) ? MK_LBUTTON : 0) |
                                      ((state & Button2Mask) ? MK_MBUTTON : 0) |
                                      ((state & Button3Mask) ? MK_RBUTTON : 0));
}

// Alt is the first modifier on every common keyboard mapping.
bool AltFromState(unsigned state) { return (state & Mod1Mask) != 0; }

void SetPointer(Event& event, int x, int y, int rootX, int rootY) {
    event.x = x;
    event.y = y;
    event.screenX = rootX;
    event.screenY = rootY;
}

// The value of the line "Xft.dpi:" as desktops and xrdb write it, when the resources say nothing else
// about a resolution (no other mention of dpi, no continued line, which the database's rules would
// have to weigh): reading it so costs nothing, building Xlib's database most of a millisecond.
std::optional<std::string> PlainDpiLine(std::string_view resources) {
    constexpr std::string_view kKey = "Xft.dpi:";
    if (resources.find('\\') != std::string_view::npos) return std::nullopt;
    std::optional<std::string> value;
    std::size_t lines = 0;
    for (std::size_t start = 0; start < resources.size();) {
        const std::size_t end = std::min(resources.find('\n', start), resources.size());
        const std::string_view line = resources.substr(start, end - start);
        if (line.starts_with(kKey)) {
            value = std::string(line.substr(kKey.size()));
            ++lines;
        }
        start = end + 1;
    }
    std::size_t mentions = 0;
    for (std::size_t at = resources.find("dpi"); at != std::string_view::npos;
         at = resources.find("dpi", at + 1))
        ++mentions;
    return mentions == lines ? value : std::nullopt;
}

// Xft.dpi from the server's resource database, as desktops set it.
std::optional<double> ResourceDpi(const char* resources) {
    if (auto line = PlainDpiLine(resources)) return std::strtod(line->c_str(), nullptr);
    XrmInitialize();
    XrmDatabase database = XrmGetStringDatabase(resources);
    if (!database) return std::nullopt;
    char* type = nullptr;
    XrmValue value = {};
    std::optional<double> dpi;
    if (XrmGetResource(database, "Xft.dpi", "Xft.Dpi", &type, &value) && value.addr)
        dpi = std::strtod(value.addr, nullptr);
    XrmDestroyDatabase(database);
    return dpi;
}

}  // namespace

class X11Backend final : public Backend {
public:
    explicit X11Backend(const std::string& displayName) { OpenContext(cx_, displayName); }
    ~X11Backend() override { CloseContext(cx_); }

    std::unique_ptr<NativeWindow> CreateNativeWindow(const WindowParams& params) override {
        return std::make_unique<X11Window>(cx_, params);
    }
    bool WaitEvent(Event& event) override;
    bool PollEvent(Event& event) override;
    TSize ScreenSize() override {
        return {DisplayWidth(cx_.display, cx_.screen), DisplayHeight(cx_.display, cx_.screen)};
    }
    int ScreenDpi() override;
    TRect WorkArea() override;
    TSize BestCursorSize(TSize wanted) override;
    void Flush() override { XFlush(cx_.display); }

private:
    using Handler = bool (X11Backend::*)(XEvent&, Event&);
    static const std::array<Handler, LASTEvent> kHandlers;

    void WaitForInput();
    void AskForDetectableAutoRepeat();
    bool ServerMarksRepeats(const XKeyEvent& k) const;
    void MapPendingWindows();
    bool Translate(XEvent& xevent, Event& event);
    bool Begin(Event& event, EventKind kind, ::Window xid);
    void TakeLatestMotion(XEvent& xevent);
    void AnswerPing(XEvent xevent);
    void AnswerPendingPings();

    bool OnMotion(XEvent& xevent, Event& event);
    bool OnEnter(XEvent& xevent, Event& event);
    bool CrossingMovesKeyboard(const XCrossingEvent& c);
    bool OnLeave(XEvent& xevent, Event& event);
    bool OnUnmap(XEvent& xevent, Event& event);
    bool OnDestroy(XEvent& xevent, Event& event);
    bool OnButton(XEvent& xevent, Event& event);
    bool OnKey(XEvent& xevent, Event& event);
    bool IsAutoRepeatRelease(const XKeyEvent& release);
    bool BeganBeforeTheKeyboardCame(const XKeyEvent& k, bool press);
    bool OnFocus(XEvent& xevent, Event& event);
    bool OnKeymap(XEvent& xevent, Event& event);
    void KeyboardCame();
    void TakeFocus(const XClientMessageEvent& m);
    bool OnClientMessage(XEvent& xevent, Event& event);
    bool OnExpose(XEvent& xevent, Event& event);
    bool OnConfigure(XEvent& xevent, Event& event);
    bool OnMapping(XEvent& xevent, Event& event);
    bool OnMap(XEvent& xevent, Event& event);
    bool OnProperty(XEvent& xevent, Event& event);
    bool OnReparent(XEvent& xevent, Event& event);
    X11Window* WindowOf(::Window xid);

    EndSessionSignals signals_;
    X11Context cx_;
    std::vector<XEvent> pendingPings_;  // answered when the program is about to sleep
    bool detectableAutoRepeatAsked_ = false;
    // Granted from this serial number on: the server sends no release between repeats.
    std::optional<unsigned long> detectableAutoRepeatSince_;
    // Keys the server reported down as the keyboard came to the window (keycodes): their presses
    // began elsewhere, so neither their repeats nor their releases reach the window tree.
    std::bitset<256> heldBeforeTheKeyboard_;
    bool keymapTellsWhatIsHeld_ = false;  // the next KeymapNotify follows the keyboard's arrival
    std::optional<Event> queued_;         // a second record one X event made, returned next
};

// Events the window tree needs nothing from (map, property, reparent ...) return false.
const std::array<X11Backend::Handler, LASTEvent> X11Backend::kHandlers = [] {
    std::array<Handler, LASTEvent> handlers{};
    handlers[MotionNotify] = &X11Backend::OnMotion;
    handlers[EnterNotify] = &X11Backend::OnEnter;
    handlers[LeaveNotify] = &X11Backend::OnLeave;
    handlers[UnmapNotify] = &X11Backend::OnUnmap;
    handlers[DestroyNotify] = &X11Backend::OnDestroy;
    handlers[ButtonPress] = &X11Backend::OnButton;
    handlers[ButtonRelease] = &X11Backend::OnButton;
    handlers[KeyPress] = &X11Backend::OnKey;
    handlers[KeyRelease] = &X11Backend::OnKey;
    handlers[FocusIn] = &X11Backend::OnFocus;
    handlers[FocusOut] = &X11Backend::OnFocus;
    handlers[KeymapNotify] = &X11Backend::OnKeymap;
    handlers[ClientMessage] = &X11Backend::OnClientMessage;
    handlers[kExposeEventType] = &X11Backend::OnExpose;
    handlers[ConfigureNotify] = &X11Backend::OnConfigure;
    handlers[MappingNotify] = &X11Backend::OnMapping;
    handlers[PropertyNotify] = &X11Backend::OnProperty;
    handlers[ReparentNotify] = &X11Backend::OnReparent;
    handlers[MapNotify] = &X11Backend::OnMap;
    return handlers;
}();

bool X11Backend::WaitEvent(Event& event) {
    while (!PollEvent(event)) {
        MapPendingWindows();
        AnswerPendingPings();
        WaitForInput();
    }
    return true;
}

// Shown windows wait for their first frame to be mapped, but never while the program sleeps.
void X11Backend::MapPendingWindows() {
    bool mapped = false;
    for (auto& [xid, window] : cx_.windows) mapped |= window->MapIfPending();
    if (mapped) XFlush(cx_.display);
}

bool X11Backend::PollEvent(Event& event) {
    if (signals_.TakePending()) {
        event = Event{};
        event.kind = EventKind::EndSession;
        return true;
    }
    if (queued_) {
        event = *queued_;
        queued_.reset();
        return true;
    }
    while (XPending(cx_.display) > 0) {
        XEvent xevent;
        XNextEvent(cx_.display, &xevent);
        if (Translate(xevent, event)) return true;
    }
    return false;
}

// Sleeps until the server or a signal has something for us: an idle program uses no processor time.
// Xlib reads events into its queue also while it flushes requests; those must not wait for the socket.
void X11Backend::WaitForInput() {
    AskForDetectableAutoRepeat();
    if (XEventsQueued(cx_.display, QueuedAlready) > 0) return;
    pollfd inputs[2] = {{ConnectionNumber(cx_.display), POLLIN, 0}, {signals_.Descriptor(), POLLIN, 0}};
    while (poll(inputs, 2, -1) < 0 && errno == EINTR) {
    }
}

// A held key then repeats as presses alone; only where the server cannot does OnKey drop the release
// that comes between two repeats (with it granted, a release and a press with the same time stamp
// are two real presses, as a fast typist or a script makes them). Asked the first time the program
// waits, after its first frame went out (the request and the extension's query are two round
// trips, and no key matters before the window is up), or when the keyboard or a key comes before
// that. Key events the server made before it granted the request come as before: the serial numbers
// tell them apart.
void X11Backend::AskForDetectableAutoRepeat() {
    if (detectableAutoRepeatAsked_) return;
    detectableAutoRepeatAsked_ = true;
    Bool supported = False;
    if (XkbSetDetectableAutoRepeat(cx_.display, True, &supported) && supported)
        detectableAutoRepeatSince_ = LastKnownRequestProcessed(cx_.display);
}

bool X11Backend::ServerMarksRepeats(const XKeyEvent& k) const {
    return detectableAutoRepeatSince_ && k.serial >= *detectableAutoRepeatSince_;
}

int X11Backend::ScreenDpi() {
    const char* resources = XResourceManagerString(cx_.display);
    auto dpi = resources ? ResourceDpi(resources) : std::nullopt;
    if (!dpi || !(*dpi >= 1 && *dpi <= 10000)) return kDefaultDpi;
    // Positive: rounds half up without libm.
    return static_cast<int>(*dpi + 0.5);  // NOLINT(bugprone-incorrect-roundings)
}

// _NET_WORKAREA holds x, y, width and height for every desktop; the current desktop's counts.
TRect X11Backend::WorkArea() {
    const TSize screen = ScreenSize();
    const TRect whole{0, 0, screen.cx, screen.cy};
    const Atom workArea = XInternAtom(cx_.display, "_NET_WORKAREA", True);
    const Atom current = XInternAtom(cx_.display, "_NET_CURRENT_DESKTOP", True);
    if (workArea == None) return whole;
    const std::vector<long> areas = GetLongProperty(cx_, cx_.root, workArea, XA_CARDINAL);
    const std::vector<long> desktop =
        current == None ? std::vector<long>{} : GetLongProperty(cx_, cx_.root, current, XA_CARDINAL);
    // Xlib hands format-32 data over sign-extended: the desktop's number is its low 32 bits.
    const std::size_t number = desktop.empty() ? 0 : std::size_t(std::uint32_t(desktop[0]));
    if (number >= areas.size() / 4) return whole;
    const std::size_t at = number * 4;
    // The protocol's coordinates and sizes are 16-bit: anything beyond is no area of this screen.
    const auto onScreenScale = [](long v) { return v >= -65536 && v <= 65536; };
    if (!std::all_of(areas.begin() + long(at), areas.begin() + long(at) + 4, onScreenScale)) return whole;
    if (areas[at + 2] <= 0 || areas[at + 3] <= 0) return whole;
    TRect area;
    if (!IntersectRect(area, Bounds(areas[at], areas[at + 1], areas[at + 2], areas[at + 3]), whole))
        return whole;
    return area;
}

TSize X11Backend::BestCursorSize(TSize wanted) {
    unsigned width = 0, height = 0;
    if (!XQueryBestCursor(cx_.display, cx_.root, unsigned(wanted.cx), unsigned(wanted.cy), &width, &height))
        return wanted;
    return {std::min<LONG>(wanted.cx, LONG(width)), std::min<LONG>(wanted.cy, LONG(height))};
}

bool X11Backend::Translate(XEvent& xevent, Event& event) {
    if (xevent.type < 0 || xevent.type >= LASTEvent || !kHandlers[xevent.type]) return false;
    return (this->*kHandlers[xevent.type])(xevent, event);
}

// Starts an event for one of our windows; false for a window we no longer have.
bool X11Backend::Begin(Event& event, EventKind kind, ::Window xid) {
    auto found = cx_.windows.find(xid);
    if (found == cx_.windows.end()) return false;
    event = Event{};
    event.kind = kind;
    event.window = found->second;
    return true;
}

// Of a run of motion events for the same window only the last one matters; other events keep their order.
void X11Backend::TakeLatestMotion(XEvent& xevent) {
    XEvent next;
    while (XEventsQueued(cx_.display, QueuedAfterReading) > 0) {
        XPeekEvent(cx_.display, &next);
        if (next.type != MotionNotify || next.xmotion.window != xevent.xmotion.window) return;
        XNextEvent(cx_.display, &xevent);
    }
}

// While a button is held the coordinates may lie outside the window; the window tree routes them.
bool X11Backend::OnMotion(XEvent& xevent, Event& event) {
    TakeLatestMotion(xevent);
    const XMotionEvent& m = xevent.xmotion;
    if (!Begin(event, EventKind::Motion, m.window)) return false;
    SetPointer(event, m.x, m.y, m.x_root, m.y_root);
    event.time = static_cast<std::uint32_t>(m.time);
    event.modifiers = ModifiersFromState(m.state);
    event.buttons = ButtonsFromState(m.state);
    return true;
}

// With the focus on the pointer's root (no window manager) the pointer entering brings the keyboard:
// the window hears that first, then the motion.
bool X11Backend::OnEnter(XEvent& xevent, Event& event) {
    const XCrossingEvent& c = xevent.xcrossing;
    if (!Begin(event, EventKind::Motion, c.window)) return false;
    SetPointer(event, c.x, c.y, c.x_root, c.y_root);
    event.time = static_cast<std::uint32_t>(c.time);
    event.modifiers = ModifiersFromState(c.state);
    event.buttons = ButtonsFromState(c.state);
    if (!CrossingMovesKeyboard(c)) return true;
    queued_ = event;
    event.kind = EventKind::FocusGained;
    KeyboardCame();
    return true;
}

// The server reports no focus change when the pointer crosses a window while the focus is the
// pointer's root; the keyboard goes with the pointer all the same. Asked only for a crossing of a
// window that may have the keyboard (the crossing's focus flag).
bool X11Backend::CrossingMovesKeyboard(const XCrossingEvent& c) {
    if (c.mode != NotifyNormal || c.detail == NotifyInferior || !c.focus) return false;
    ::Window focus = None;
    int revert = 0;
    XGetInputFocus(cx_.display, &focus, &revert);
    return focus == PointerRoot;
}

// A crossing into another client's grab (the window manager's, a menu's) takes the pointer away
// without moving it; the release of a press on the window will not come. Leaving with the focus on
// the pointer's root takes the keyboard away too.
bool X11Backend::OnLeave(XEvent& xevent, Event& event) {
    const XCrossingEvent& c = xevent.xcrossing;
    const EventKind kind = c.mode == NotifyGrab ? EventKind::PointerLost : EventKind::Leave;
    if (!Begin(event, kind, c.window)) return false;
    SetPointer(event, c.x, c.y, c.x_root, c.y_root);
    event.time = static_cast<std::uint32_t>(c.time);
    if (CrossingMovesKeyboard(c)) {
        queued_ = event;
        queued_->kind = EventKind::FocusLost;
    }
    return true;
}

// Unmapped (by the window manager when it iconifies the window, by another client, or by us), the
// window loses the pointer and the server ends a button grab on it.
bool X11Backend::OnUnmap(XEvent& xevent, Event& event) {
    return Begin(event, EventKind::PointerLost, xevent.xunmap.window);
}

// Our own windows leave the table before we destroy them, so a window still in it was destroyed by
// another client. Nothing can be shown or closed any more: the program ends as when the server goes.
bool X11Backend::OnDestroy(XEvent& xevent, Event&) {
    if (!WindowOf(xevent.xdestroywindow.window)) return false;
    std::fprintf(stderr, "setup: the window was destroyed by another client (display %s)\n",
                 DisplayString(cx_.display));
    std::_Exit(1);  // no destructors: they would work on windows that are gone
}

// Buttons 4 and 5 are the wheel, which the launcher does not use.
bool X11Backend::OnButton(XEvent& xevent, Event& event) {
    const XButtonEvent& b = xevent.xbutton;
    const EventKind kind = xevent.type == ButtonPress ? EventKind::ButtonDown : EventKind::ButtonUp;
    if (b.button < Button1 || b.button > Button3 || !Begin(event, kind, b.window)) return false;
    SetPointer(event, b.x, b.y, b.x_root, b.y_root);
    event.button = static_cast<int>(b.button);
    event.time = static_cast<std::uint32_t>(b.time);
    event.modifiers = ModifiersFromState(b.state);
    event.buttons = ButtonsFromState(b.state);
    return true;
}

// The keysym is looked up with the modifiers, so that Shift+Tab, Num Lock and the keypad read as
// they are labelled.
bool X11Backend::OnKey(XEvent& xevent, Event& event) {
    AskForDetectableAutoRepeat();
    XKeyEvent& k = xevent.xkey;
    const bool press = xevent.type == KeyPress;
    if (!press && !ServerMarksRepeats(k) && IsAutoRepeatRelease(k)) return false;
    if (BeganBeforeTheKeyboardCame(k, press)) return false;
    KeySym keysym = NoSymbol;
    char text[8];
    XLookupString(&k, text, sizeof text, &keysym, nullptr);
    const std::uint32_t key = VirtualKeyFromKeysym(keysym);
    if (key == 0 || !Begin(event, press ? EventKind::KeyDown : EventKind::KeyUp, k.window)) return false;
    event.key = key;
    event.time = static_cast<std::uint32_t>(k.time);
    event.modifiers = ModifiersFromState(k.state);
    event.alt = AltFromState(k.state);
    return true;
}

// Without detectable auto-repeat the server sends a release and a press of the same key with the same
// time stamp for each repeat: that release is no release.
bool X11Backend::IsAutoRepeatRelease(const XKeyEvent& release) {
    if (XEventsQueued(cx_.display, QueuedAfterReading) == 0) return false;
    XEvent next;
    XPeekEvent(cx_.display, &next);
    return next.type == KeyPress && next.xkey.window == release.window &&
           next.xkey.keycode == release.keycode && next.xkey.time == release.time;
}

// A key acts only for a press the window saw go down: one held as the keyboard came is let go
// unseen, repeats and release alike.
bool X11Backend::BeganBeforeTheKeyboardCame(const XKeyEvent& k, bool press) {
    if (k.keycode >= heldBeforeTheKeyboard_.size() || !heldBeforeTheKeyboard_[k.keycode]) return false;
    if (!press) heldBeforeTheKeyboard_[k.keycode] = false;
    return true;
}

void X11Backend::KeyboardCame() {
    AskForDetectableAutoRepeat();
    keymapTellsWhatIsHeld_ = true;
}

// The server tells which keys are down right after the keyboard comes (a FocusIn, or an EnterNotify
// that brought it); after other crossings the keys held are the window's own.
bool X11Backend::OnKeymap(XEvent& xevent, Event&) {
    if (!keymapTellsWhatIsHeld_) return false;
    keymapTellsWhatIsHeld_ = false;
    const XKeymapEvent& k = xevent.xkeymap;
    for (std::size_t code = 0; code < heldBeforeTheKeyboard_.size(); ++code)
        heldBeforeTheKeyboard_[code] = (static_cast<unsigned char>(k.key_vector[code / 8]) >> (code % 8)) & 1;
    return false;
}

// A crossing of the focus between a window and its own parts tells nothing; with the focus on the
// pointer's root (no window manager) the crossings of the pointer tell (OnEnter, OnLeave).
bool X11Backend::OnFocus(XEvent& xevent, Event& event) {
    const XFocusChangeEvent& f = xevent.xfocus;
    if (f.detail == NotifyInferior || f.detail == NotifyPointerRoot || f.detail == NotifyDetailNone)
        return false;
    const bool gained = xevent.type == FocusIn;
    if (!Begin(event, gained ? EventKind::FocusGained : EventKind::FocusLost, f.window)) return false;
    if (gained) KeyboardCame();
    return true;
}

// The window manager offers the focus: we take it for the window, with the offer's time stamp.
void X11Backend::TakeFocus(const XClientMessageEvent& m) {
    if (!WindowOf(m.window)) return;
    XSetInputFocus(cx_.display, m.window, RevertToParent, static_cast<Time>(m.data.l[1]));
}

bool X11Backend::OnClientMessage(XEvent& xevent, Event& event) {
    const XClientMessageEvent& m = xevent.xclient;
    if (m.message_type != cx_[AtomId::WmProtocols] || m.format != 32) return false;
    const Atom protocol = static_cast<Atom>(m.data.l[0]);
    if (protocol == cx_[AtomId::NetWmPing]) {
        AnswerPing(xevent);
        return false;
    }
    if (protocol == cx_[AtomId::WmTakeFocus]) {
        TakeFocus(m);
        return false;
    }
    return protocol == cx_[AtomId::WmDeleteWindow] && Begin(event, EventKind::Close, m.window);
}

// The window manager checks that we are alive: the answer is its own message, sent back to the root.
// It goes once the program is about to sleep, when every event before the ping has been handled and
// what they changed is drawn: so an answer also tells that the screen is up to date.
void X11Backend::AnswerPing(XEvent xevent) {
    xevent.xclient.window = cx_.root;
    pendingPings_.push_back(xevent);
}

void X11Backend::AnswerPendingPings() {
    if (pendingPings_.empty()) return;
    for (XEvent& answer : pendingPings_)
        XSendEvent(cx_.display, cx_.root, False, SubstructureNotifyMask | SubstructureRedirectMask, &answer);
    pendingPings_.clear();
    XFlush(cx_.display);
}

// The exposure that mapping causes is answered already: the first frame is the window's background.
bool X11Backend::OnExpose(XEvent& xevent, Event& event) {
    const XExposeEvent& e = xevent.xexpose;
    if (!Begin(event, EventKind::Expose, e.window)) return false;
    if (!static_cast<X11Window*>(event.window)->NeedsRepaint(e)) return false;
    event.rect = Bounds(e.x, e.y, e.width, e.height);
    return true;
}

X11Window* X11Backend::WindowOf(::Window xid) {
    auto found = cx_.windows.find(xid);
    return found == cx_.windows.end() ? nullptr : found->second;
}

// Under a window manager the window's parent is its frame, so the place on the screen is asked for.
bool X11Backend::OnConfigure(XEvent& xevent, Event& event) {
    const XConfigureEvent& c = xevent.xconfigure;
    X11Window* window = WindowOf(c.window);
    if (!window) return false;
    window->Configured(c.border_width);
    int x = c.x, y = c.y;
    ::Window child = None;
    if (!window->ConfigureIsOnRoot(c) &&
        !XTranslateCoordinates(cx_.display, c.window, cx_.root, 0, 0, &x, &y, &child))
        return false;
    if (!Begin(event, EventKind::Configure, c.window)) return false;
    event.screenX = x;
    event.screenY = y;
    event.rect = Bounds(x, y, c.width, c.height);
    return true;
}

bool X11Backend::OnProperty(XEvent& xevent, Event&) {
    const XPropertyEvent& p = xevent.xproperty;
    if (p.atom != cx_[AtomId::NetFrameExtents]) return false;
    if (X11Window* window = WindowOf(p.window)) window->FrameExtentsChanged();
    return false;
}

bool X11Backend::OnReparent(XEvent& xevent, Event&) {
    const XReparentEvent& r = xevent.xreparent;
    if (X11Window* window = WindowOf(r.window)) window->Reparented(r.parent);
    return false;
}

bool X11Backend::OnMap(XEvent& xevent, Event&) {
    if (X11Window* window = WindowOf(xevent.xmap.window)) window->Mapped();
    return false;
}

bool X11Backend::OnMapping(XEvent& xevent, Event&) {
    if (xevent.xmapping.request == MappingKeyboard) XRefreshKeyboardMapping(&xevent.xmapping);
    return false;
}

}  // namespace win::backend::x11

namespace win::backend {

std::unique_ptr<Backend> CreateX11Backend(const std::string& displayName) {
    return std::make_unique<x11::X11Backend>(displayName);
}

}  // namespace win::backend
