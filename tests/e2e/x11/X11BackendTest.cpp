// The X11 backend against a private Xvfb without a window manager: what the server shows (pixels,
// properties, cursor), the input it reports (XTest), signals, descriptors and failures.
// GoogleTest, then the harness, which includes Xlib after the backend's interface: Xlib's macros
// (None, Bool, Expose) would break both.
#include <gtest/gtest.h>

#include "XServer.h"

#include <X11/XKBlib.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xfixes.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <sstream>
#include <thread>

#include "common/Process.h"
#include "win/Messages.h"
#include "win/backend/x11/X11Backend.h"

using namespace x11test;
using win::Pixel;

namespace {

// Without a window manager the client area sits exactly where the window is placed.
constexpr int kLeft = 100, kTop = 50, kWidth = 64, kHeight = 48;

Pixel PatternA(int x, int y) {
    return Pixel((x * 7) & 0xFF) << 16 | Pixel((y * 11) & 0xFF) << 8 | ((x + y) & 0xFF);
}
Pixel PatternB(int x, int y) { return 0xFFFFFF - PatternA(x, y); }

Surface Painted(Pixel (*pattern)(int, int)) {
    Surface surface(kWidth, kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) surface.Set(x, y, pattern(x, y));
    return surface;
}

bool Shows(Display* display, const Box& box, const Surface& expected) {
    return std::ranges::equal(ScreenPixels(display, box), expected.Pixels());
}

class X11BackendTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { server_ = new XServer(); }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
    }
    // Every case begins with the pointer away from where its windows appear, wherever the case
    // before it on the shared server left it.
    void SetUp() override {
        MovePointer(0, 0);
        backend_ = CreateX11Backend(server_->Name());
    }

    Display* Client() { return server_->Client(); }

    WindowParams Params(const std::string& title) {
        WindowParams params;
        params.title = title;
        params.appName = "Setup";
        params.x = kLeft;
        params.y = kTop;
        params.clientWidth = kWidth;
        params.clientHeight = kHeight;
        params.fixedSize = true;
        return params;
    }

    // Creates and shows the window with a blank frame, and waits until the server shows it.
    std::unique_ptr<NativeWindow> Shown(const WindowParams& params) {
        auto window = backend_->CreateNativeWindow(params);
        ShowWithFrame(*backend_, *window, Surface(params.clientWidth, params.clientHeight));
        const Window xid = FindWindowByName(Client(), params.title);
        EXPECT_TRUE(WaitUntil([&] { return e2e::Viewable(Client(), xid); })) << params.title << " not shown";
        return window;
    }

    void MovePointer(int x, int y) {
        XTestFakeMotionEvent(Client(), DefaultScreen(Client()), x, y, CurrentTime);
        XSync(Client(), False);
    }
    void Button(unsigned button, bool down) {
        XTestFakeButtonEvent(Client(), button, down, CurrentTime);
        XSync(Client(), False);
    }
    void Key(KeySym keysym, bool down) {
        XTestFakeKeyEvent(Client(), XKeysymToKeycode(Client(), keysym), down, CurrentTime);
        XSync(Client(), False);
    }
    std::optional<Event> Await(EventKind kind) {
        return AwaitEvent(*backend_, [&](const Event& e) { return e.kind == kind; });
    }

    static XServer* server_;
    std::unique_ptr<Backend> backend_;
};

XServer* X11BackendTest::server_ = nullptr;

TEST_F(X11BackendTest, PresentedSurfaceIsWhatTheScreenShows) {
    auto window = Shown(Params("Pixels"));
    Surface surface = Painted(PatternA);
    const TRect all = surface.Bounds();
    window->Present(surface, {&all, 1});
    backend_->Flush();
    EXPECT_TRUE(WaitUntil([&] { return Shows(Client(), {kLeft, kTop, kWidth, kHeight}, surface); }));
}

// A shown window goes on screen with its first frame, so it never shows unpainted, and the exposure
// that mapping causes asks for nothing more. While the first frame is what the window shows, the
// server paints it again where the window is uncovered; once something new is presented, what uncovers
// the window is reported.
TEST_F(X11BackendTest, ShownWindowAppearsWithItsFirstFrame) {
    auto window = backend_->CreateNativeWindow(Params("First frame"));
    window->Show(ShowMode::Normal);
    backend_->Flush();
    const Window xid = FindWindowByName(Client(), "First frame");
    EXPECT_FALSE(e2e::Viewable(Client(), xid));

    Surface surface = Painted(PatternA);
    const TRect all = surface.Bounds();
    window->Present(surface, {&all, 1});
    backend_->Flush();
    EXPECT_TRUE(WaitUntil([&] { return Shows(Client(), {kLeft, kTop, kWidth, kHeight}, surface); }));
    EXPECT_FALSE(AwaitEvent(
        *backend_, [](const Event& e) { return e.kind == EventKind::Expose; }, 300ms));

    auto uncover = [&] {
        Window cover =
            XCreateSimpleWindow(Client(), DefaultRootWindow(Client()), kLeft + 10, kTop + 5, 20, 15, 0, 0, 0);
        XMapWindow(Client(), cover);
        XSync(Client(), False);
        XDestroyWindow(Client(), cover);
        XSync(Client(), False);
    };
    uncover();
    EXPECT_TRUE(WaitUntil([&] { return Shows(Client(), {kLeft, kTop, kWidth, kHeight}, surface); }));

    const TRect corner{0, 0, 4, 4};
    surface.Fill(corner, 0x123456);
    window->Present(surface, {&corner, 1});
    backend_->Flush();
    uncover();
    auto exposed = AwaitEvent(*backend_, [](const Event& e) { return e.kind == EventKind::Expose; });
    ASSERT_TRUE(exposed);
    EXPECT_EQ(exposed->rect, (TRect{10, 5, 30, 20}));
}

TEST_F(X11BackendTest, OnlyTheDirtyRectanglesChangeOnScreen) {
    auto window = Shown(Params("Dirty"));
    Surface first = Painted(PatternA);
    const TRect all = first.Bounds();
    window->Present(first, {&all, 1});
    // Rectangles reaching past the surface, or empty, must do no harm.
    const TRect dirty[] = {{2, 3, 10, 9}, {50, 40, 90, 80}, {-5, 20, 4, 30}, {30, 30, 30, 40}};
    Surface second = Painted(PatternB);
    window->Present(second, dirty);
    backend_->Flush();

    Surface expected = first;
    for (const TRect& r : dirty)
        for (int y = std::max<int>(r.Top, 0); y < std::min<int>(r.Bottom, kHeight); ++y)
            for (int x = std::max<int>(r.Left, 0); x < std::min<int>(r.Right, kWidth); ++x)
                expected.Set(x, y, second.At(x, y));
    EXPECT_TRUE(WaitUntil([&] { return Shows(Client(), {kLeft, kTop, kWidth, kHeight}, expected); }));
}

TEST_F(X11BackendTest, NamesClassAndDialogHintsAreOnTheWindow) {
    // The program's text is UTF-8; WM_NAME holds what of it Latin-1 has.
    auto window = backend_->CreateNativeWindow(Params("Caf\xC3\xA9 Launcher"));
    auto japanese = backend_->CreateNativeWindow(Params("\xE4\xB8\xAD Launcher"));
    backend_->Flush();
    Window xid = FindWindowByName(Client(), "Caf\xE9 Launcher");
    ASSERT_NE(xid, 0u);
    const Atom utf8 = AtomNamed(Client(), "UTF8_STRING");

    EXPECT_EQ(BytesProperty(Client(), xid, "WM_NAME", XA_STRING), "Caf\xE9 Launcher");
    EXPECT_EQ(BytesProperty(Client(), xid, "_NET_WM_NAME", utf8), "Caf\xC3\xA9 Launcher");
    const Window other = FindWindowByName(Client(), "? Launcher");
    ASSERT_NE(other, 0u);
    EXPECT_EQ(BytesProperty(Client(), other, "_NET_WM_NAME", utf8), "\xE4\xB8\xAD Launcher");
    EXPECT_EQ(BytesProperty(Client(), xid, "WM_ICON_NAME", XA_STRING), "Setup");
    EXPECT_EQ(BytesProperty(Client(), xid, "_NET_WM_ICON_NAME", utf8), "Setup");
    // The class is the program's name and that name capitalised, whatever the application's title.
    EXPECT_EQ(BytesProperty(Client(), xid, "WM_CLASS", XA_STRING),
              std::string("x11_backend_test\0X11_backend_test\0", 34));

    XSizeHints hints = {};
    long supplied = 0;
    ASSERT_TRUE(XGetWMNormalHints(Client(), xid, &hints, &supplied));
    EXPECT_EQ(hints.flags & (PMinSize | PMaxSize | USPosition), PMinSize | PMaxSize | USPosition);
    EXPECT_EQ(std::vector({hints.min_width, hints.min_height, hints.max_width, hints.max_height}),
              std::vector({kWidth, kHeight, kWidth, kHeight}));

    // Motif hints: move and close only; border, title and menu, without minimise and maximise boxes.
    const Atom motif = AtomNamed(Client(), "_MOTIF_WM_HINTS");
    EXPECT_EQ(LongProperty(Client(), xid, "_MOTIF_WM_HINTS", motif),
              std::vector<long>({3, 4 | 32, 2 | 8 | 16, 0, 0}));
    EXPECT_EQ(AtomNames(Client(), LongProperty(Client(), xid, "_NET_WM_WINDOW_TYPE", XA_ATOM)),
              std::vector<std::string>({"_NET_WM_WINDOW_TYPE_NORMAL"}));
    EXPECT_EQ(AtomNames(Client(), LongProperty(Client(), xid, "WM_PROTOCOLS", XA_ATOM)),
              std::vector<std::string>({"WM_DELETE_WINDOW", "WM_TAKE_FOCUS", "_NET_WM_PING"}));
    EXPECT_EQ(LongProperty(Client(), xid, "_NET_WM_PID", XA_CARDINAL), std::vector<long>({getpid()}));
}

TEST_F(X11BackendTest, NewTitleAndSizeReachTheServer) {
    auto window = backend_->CreateNativeWindow(Params("Before"));
    window->SetTitle("After \xC4");
    window->SetClientSize(80, 30);
    backend_->Flush();
    Window xid = FindWindowByName(Client(), "After \xC4");
    ASSERT_NE(xid, 0u);
    EXPECT_EQ(BytesProperty(Client(), xid, "_NET_WM_NAME", AtomNamed(Client(), "UTF8_STRING")),
              "After \xC3\x84");
    XSizeHints hints = {};
    long supplied = 0;
    ASSERT_TRUE(XGetWMNormalHints(Client(), xid, &hints, &supplied));
    EXPECT_EQ(std::vector({hints.min_width, hints.min_height, hints.max_width, hints.max_height}),
              std::vector({80, 30, 80, 30}));
    EXPECT_EQ(RootGeometry(Client(), xid), (Box{kLeft, kTop, 80, 30}));
}

TEST_F(X11BackendTest, IconIsTheNetWmIcon) {
    auto window = backend_->CreateNativeWindow(Params("Iconic"));
    const win::backend::IconImage sizes[] = {{2, 2, {0xFF102030, 0x00000000, 0x80FFFFFF, 0xFFFF0000}},
                                             {1, 1, {0xFF00FF00}}};
    window->SetIcon(sizes);
    backend_->Flush();
    Window xid = FindWindowByName(Client(), "Iconic");
    // The name can reach the server before the icon does: wait for the property.
    const std::vector<long> items = e2e::LongPropertyOnceSet(Client(), xid, "_NET_WM_ICON", XA_CARDINAL);
    EXPECT_FALSE(items.empty());
    std::vector<std::uint32_t> icon;  // Xlib widens 32-bit items to long with their sign
    for (long item : items) icon.push_back(std::uint32_t(item));
    // Every size, one after the other.
    EXPECT_EQ(icon, std::vector<std::uint32_t>(
                        {2, 2, 0xFF102030, 0x00000000, 0x80FFFFFF, 0xFFFF0000, 1, 1, 0xFF00FF00}));
}

TEST_F(X11BackendTest, MessageBoxIsAModalDialogOfItsOwner) {
    auto owner = backend_->CreateNativeWindow(Params("Owner"));
    WindowParams params = Params("Message");
    params.modal = true;
    params.owner = owner.get();
    auto box = backend_->CreateNativeWindow(params);
    ShowWithFrame(*backend_, *box, Surface(params.clientWidth, params.clientHeight));
    Window ownerXid = FindWindowByName(Client(), "Owner"), boxXid = FindWindowByName(Client(), "Message");
    Window transientFor = 0;
    ASSERT_TRUE(XGetTransientForHint(Client(), boxXid, &transientFor));
    EXPECT_EQ(transientFor, ownerXid);
    EXPECT_EQ(AtomNames(Client(), LongProperty(Client(), boxXid, "_NET_WM_WINDOW_TYPE", XA_ATOM)),
              std::vector<std::string>({"_NET_WM_WINDOW_TYPE_DIALOG"}));
    EXPECT_EQ(AtomNames(Client(), LongProperty(Client(), boxXid, "_NET_WM_STATE", XA_ATOM)),
              std::vector<std::string>({"_NET_WM_STATE_MODAL"}));
}

TEST_F(X11BackendTest, ButtonsArriveWithClientAndScreenCoordinates) {
    auto window = Shown(Params("Buttons"));
    MovePointer(kLeft + 10, kTop + 20);
    auto moved = Await(EventKind::Motion);
    ASSERT_TRUE(moved);
    EXPECT_EQ(std::vector({moved->x, moved->y, moved->screenX, moved->screenY}),
              std::vector({10, 20, kLeft + 10, kTop + 20}));
    for (unsigned button : {1u, 2u, 3u}) {
        SCOPED_TRACE(button);
        for (bool down : {true, false}) {
            Button(button, down);
            auto event = Await(down ? EventKind::ButtonDown : EventKind::ButtonUp);
            ASSERT_TRUE(event);
            EXPECT_EQ(event->window, window.get());
            EXPECT_EQ(event->button, static_cast<int>(button));
            EXPECT_EQ(std::vector({event->x, event->y, event->screenX, event->screenY}),
                      std::vector({10, 20, kLeft + 10, kTop + 20}));
        }
    }
}

TEST_F(X11BackendTest, WheelIsIgnored) {
    auto window = Shown(Params("Wheel"));
    MovePointer(kLeft + 5, kTop + 5);
    for (unsigned wheel : {4u, 5u}) Button(wheel, true), Button(wheel, false);
    Button(1, true);
    auto first = AwaitEvent(*backend_, [](const Event& e) {
        return e.kind == EventKind::ButtonDown || e.kind == EventKind::ButtonUp;
    });
    ASSERT_TRUE(first);
    EXPECT_EQ(first->kind, EventKind::ButtonDown);
    EXPECT_EQ(first->button, 1);
    Button(1, false);
}

TEST_F(X11BackendTest, HeldButtonKeepsReportingOutsideTheWindow) {
    auto window = Shown(Params("Drag"));
    MovePointer(kLeft + 5, kTop + 5);
    Button(1, true);
    ASSERT_TRUE(Await(EventKind::ButtonDown));
    MovePointer(20, 10);
    auto dragged =
        AwaitEvent(*backend_, [](const Event& e) { return e.kind == EventKind::Motion && e.screenX == 20; });
    ASSERT_TRUE(dragged);
    EXPECT_EQ(dragged->window, window.get());
    EXPECT_EQ(std::vector({dragged->x, dragged->y}), std::vector({20 - kLeft, 10 - kTop}));
    Button(1, false);
    auto released = Await(EventKind::ButtonUp);
    ASSERT_TRUE(released);
    EXPECT_EQ(std::vector({released->x, released->y}), std::vector({20 - kLeft, 10 - kTop}));
}

// Compressing motion must never move a motion past a button event.
TEST_F(X11BackendTest, MotionRunsKeepTheirPlaceAmongButtons) {
    auto window = Shown(Params("Runs"));
    MovePointer(kLeft + 1, kTop + 1);
    ASSERT_TRUE(Await(EventKind::Motion));
    for (int i = 2; i <= 6; ++i) MovePointer(kLeft + i, kTop + i);
    Button(1, true);
    MovePointer(kLeft + 9, kTop + 9);
    Button(1, false);

    std::vector<Event> seen;
    AwaitEvent(*backend_, [&](const Event& e) {
        if (e.kind == EventKind::Motion || e.kind == EventKind::ButtonDown || e.kind == EventKind::ButtonUp)
            seen.push_back(e);
        return e.kind == EventKind::ButtonUp;
    });
    ASSERT_GE(seen.size(), 4u);
    auto down = std::find_if(seen.begin(), seen.end(),
                             [](const Event& e) { return e.kind == EventKind::ButtonDown; });
    ASSERT_NE(down, seen.begin());
    ASSERT_NE(down, seen.end());
    EXPECT_EQ(std::prev(down)->x, 6) << "the last motion before the press";
    EXPECT_EQ(down->x, 6);
    EXPECT_EQ(std::next(down)->kind, EventKind::Motion);
    EXPECT_EQ(std::next(down)->x, 9);
    EXPECT_EQ(seen.back().x, 9);
}

TEST_F(X11BackendTest, ModifiersAreShiftAndControl) {
    auto window = Shown(Params("Modifiers"));
    MovePointer(kLeft + 3, kTop + 3);
    struct Case {
        KeySym key;
        std::uint32_t bits;
    };
    for (Case c : {Case{XK_Shift_L, win::MK_SHIFT}, Case{XK_Control_L, win::MK_CONTROL}}) {
        Key(c.key, true);
        Button(1, true);
        auto down = Await(EventKind::ButtonDown);
        Button(1, false);
        Key(c.key, false);
        ASSERT_TRUE(down);
        EXPECT_EQ(down->modifiers, c.bits);
    }
}

TEST_F(X11BackendTest, KeysArriveAsVirtualKeys) {
    auto window = Shown(Params("Keys"));
    XSetInputFocus(Client(), FindWindowByName(Client(), "Keys"), RevertToPointerRoot, CurrentTime);
    struct Case {
        KeySym keysym;
        std::uint32_t virtualKey;
    };
    const Case cases[] = {{XK_Return, win::VK_RETURN},
                          {XK_space, win::VK_SPACE},
                          {XK_Escape, win::VK_ESCAPE},
                          {XK_Tab, win::VK_TAB},
                          {XK_a, 'A'},
                          {XK_7, '7'},
                          {XK_F4, win::VK_F4},
                          {XK_Home, win::VK_HOME},
                          {XK_End, win::VK_END},
                          {XK_Up, win::VK_UP},
                          {XK_Down, win::VK_DOWN},
                          {XK_KP_Enter, win::VK_RETURN},
                          {XK_KP_Home, win::VK_HOME},  // Num Lock off: the keypad's cursor keys
                          {XK_KP_End, win::VK_END}};
    for (Case c : cases) {
        Key(c.keysym, true);
        Key(c.keysym, false);
        auto key = Await(EventKind::KeyDown);
        ASSERT_TRUE(key) << XKeysymToString(c.keysym);
        EXPECT_EQ(key->key, c.virtualKey) << XKeysymToString(c.keysym);
    }
}

// With Num Lock on, the keypad's keys are its digits; Shift+Tab is Tab with Shift.
TEST_F(X11BackendTest, KeypadDigitsAndShiftTab) {
    auto window = Shown(Params("Keypad"));
    XSetInputFocus(Client(), FindWindowByName(Client(), "Keypad"), RevertToPointerRoot, CurrentTime);
    auto press = [&](KeySym keysym) {
        Key(keysym, true);
        Key(keysym, false);
        return Await(EventKind::KeyDown);
    };
    Key(XK_Num_Lock, true);
    Key(XK_Num_Lock, false);
    auto digit = press(XK_KP_End);  // the key that reads KP_1 with Num Lock on
    Key(XK_Num_Lock, true);
    Key(XK_Num_Lock, false);
    ASSERT_TRUE(digit);
    EXPECT_EQ(digit->key, win::VK_NUMPAD0 + 1);
    Key(XK_Shift_L, true);
    auto tab = press(XK_Tab);
    Key(XK_Shift_L, false);
    ASSERT_TRUE(tab);
    EXPECT_EQ(tab->key, win::VK_TAB);
    EXPECT_EQ(tab->modifiers, win::MK_SHIFT);
}

// Every key record in order: presses and releases.
std::vector<Event> KeyRecords(Backend& backend, std::size_t count) {
    std::vector<Event> seen;
    AwaitEvent(backend, [&](const Event& e) {
        if (e.kind == EventKind::KeyDown || e.kind == EventKind::KeyUp) seen.push_back(e);
        return seen.size() >= count;
    });
    return seen;
}

// A server without detectable auto-repeat sends a release and a press with the same time stamp for
// each repeat of a held key: that release is dropped, so the repeat is a second press. So it is for
// the key events this server made before the backend, at its first key, asked for the repeats it
// can tell.
TEST_F(X11BackendTest, ReleaseAndPressAtTheSameTimeAreARepeat) {
    auto window = Shown(Params("Repeats"));
    const Window xid = FindWindowByName(Client(), "Repeats");
    const KeyCode code = XKeysymToKeycode(Client(), XK_Return);
    auto send = [&](int type, Time time) {
        XEvent e = {};
        e.xkey.type = type;
        e.xkey.display = Client();
        e.xkey.window = xid;
        e.xkey.root = DefaultRootWindow(Client());
        e.xkey.time = time;
        e.xkey.keycode = code;
        e.xkey.same_screen = True;
        XSendEvent(Client(), xid, False, NoEventMask, &e);
    };
    send(KeyPress, 1000);
    send(KeyRelease, 1500);
    send(KeyPress, 1500);
    send(KeyRelease, 1530);
    send(KeyPress, 1530);
    send(KeyRelease, 1600);
    XSync(Client(), False);
    const auto seen = KeyRecords(*backend_, 4);
    ASSERT_EQ(seen.size(), 4u);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(seen[i].kind, EventKind::KeyDown) << i;
    EXPECT_EQ(seen[3].kind, EventKind::KeyUp);
    for (const Event& e : seen) EXPECT_EQ(e.key, win::VK_RETURN);
}

// With detectable auto-repeat (which this server grants) a release and a press with the same time
// stamp are a real release and a new press, as a script or a fast typist makes them: none is lost.
TEST_F(X11BackendTest, ReleaseAndPressAtTheSameTimeAreTwoPresses) {
    auto window = Shown(Params("Repeats"));
    const Window xid = FindWindowByName(Client(), "Repeats");
    XSetInputFocus(Client(), xid, RevertToPointerRoot, CurrentTime);
    XSync(Client(), False);
    ASSERT_TRUE(
        Await(EventKind::FocusGained));  // with the keyboard the backend asked for the repeats it can tell
    const KeyCode code = XKeysymToKeycode(Client(), XK_Return);
    auto send = [&](int type, Time time) {
        XEvent e = {};
        e.xkey.type = type;
        e.xkey.display = Client();
        e.xkey.window = xid;
        e.xkey.root = DefaultRootWindow(Client());
        e.xkey.time = time;
        e.xkey.keycode = code;
        e.xkey.same_screen = True;
        XSendEvent(Client(), xid, False, NoEventMask, &e);
    };
    send(KeyPress, 1000);
    send(KeyRelease, 1500);
    send(KeyPress, 1500);
    send(KeyRelease, 1530);
    send(KeyPress, 1530);
    send(KeyRelease, 1600);
    XSync(Client(), False);
    const auto seen = KeyRecords(*backend_, 6);
    ASSERT_EQ(seen.size(), 6u);
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(seen[i].kind, i % 2 ? EventKind::KeyUp : EventKind::KeyDown) << i;
        EXPECT_EQ(seen[i].key, win::VK_RETURN) << i;
    }
    XSetInputFocus(Client(), PointerRoot, RevertToPointerRoot, CurrentTime);
    XSync(Client(), False);
}

// Real presses as fast as the server takes them (one batch, so most share a time stamp): every press
// and every release arrives, in order.
TEST_F(X11BackendTest, AFloodOfRealPressesArrivesWhole) {
    auto window = Shown(Params("Flood"));
    XSetInputFocus(Client(), FindWindowByName(Client(), "Flood"), RevertToPointerRoot, CurrentTime);
    XSync(Client(), False);
    ASSERT_TRUE(Await(EventKind::FocusGained));
    constexpr int kPresses = 200;
    const KeyCode code = XKeysymToKeycode(Client(), XK_Return);
    for (int i = 0; i < kPresses; ++i) {
        XTestFakeKeyEvent(Client(), code, True, CurrentTime);
        XTestFakeKeyEvent(Client(), code, False, CurrentTime);
    }
    XSync(Client(), False);
    const auto seen = KeyRecords(*backend_, 2 * kPresses);
    ASSERT_EQ(seen.size(), std::size_t(2 * kPresses));
    for (std::size_t i = 0; i < seen.size(); ++i)
        ASSERT_EQ(seen[i].kind, i % 2 ? EventKind::KeyUp : EventKind::KeyDown) << i;
    XSetInputFocus(Client(), PointerRoot, RevertToPointerRoot, CurrentTime);
    XSync(Client(), False);
}

// A key acts only for a press the window saw go down: one held as the keyboard comes (by a focus
// change, or the pointer entering while the focus is the pointer's root) is let go unseen, while
// other keys arrive as ever.
TEST_F(X11BackendTest, AKeyHeldAsTheKeyboardComesIsNotTheWindows) {
    auto window = Shown(Params("HeldBefore"));
    const Window xid = FindWindowByName(Client(), "HeldBefore");
    const std::function<void()> bringKeyboard[] = {
        [&] { XSetInputFocus(Client(), xid, RevertToPointerRoot, CurrentTime); },
        [&] { MovePointer(kLeft + 5, kTop + 5); },
    };
    for (const auto& bring : bringKeyboard) {
        XSetInputFocus(Client(), PointerRoot, RevertToPointerRoot, CurrentTime);
        MovePointer(0, 0);
        DrainEvents(*backend_);
        Key(XK_Return, true);
        bring();
        XSync(Client(), False);
        ASSERT_TRUE(Await(EventKind::FocusGained));
        Key(XK_Return, false);
        Key(XK_space, true);
        Key(XK_space, false);
        const auto seen = KeyRecords(*backend_, 2);
        ASSERT_EQ(seen.size(), 2u);
        EXPECT_EQ(seen[0].key, win::VK_SPACE);
        EXPECT_EQ(seen[0].kind, EventKind::KeyDown);
        EXPECT_EQ(seen[1].kind, EventKind::KeyUp);
    }
    XSetInputFocus(Client(), PointerRoot, RevertToPointerRoot, CurrentTime);
    MovePointer(0, 0);
}

// With the focus on the pointer's root (no window manager) the keyboard goes with the pointer: its
// entering brings the keyboard before the motion, its leaving takes it away.
TEST_F(X11BackendTest, WithTheFocusOnThePointersRootTheKeyboardFollowsThePointer) {
    XSetInputFocus(Client(), PointerRoot, RevertToPointerRoot, CurrentTime);
    auto window = Shown(Params("FollowsPointer"));
    DrainEvents(*backend_);
    MovePointer(kLeft + 5, kTop + 5);
    auto gained = Await(EventKind::FocusGained);
    ASSERT_TRUE(gained);
    EXPECT_EQ(gained->window, window.get());
    EXPECT_TRUE(Await(EventKind::Motion));
    MovePointer(kLeft + kWidth + 30, kTop);
    auto lost = Await(EventKind::FocusLost);
    ASSERT_TRUE(lost);
    EXPECT_EQ(lost->window, window.get());
}

// A key held down on the server repeats as presses alone (detectable auto-repeat), then one release.
TEST_F(X11BackendTest, AHeldKeyRepeatsAsPresses) {
    auto window = Shown(Params("Held"));
    XSetInputFocus(Client(), FindWindowByName(Client(), "Held"), RevertToPointerRoot, CurrentTime);
    unsigned delay = 0, interval = 0;
    XkbGetAutoRepeatRate(Client(), XkbUseCoreKbd, &delay, &interval);
    XkbSetAutoRepeatRate(Client(), XkbUseCoreKbd, 100, 20);
    XAutoRepeatOn(Client());
    Key(XK_Return, true);
    auto held = KeyRecords(*backend_, 3);
    Key(XK_Return, false);
    XkbSetAutoRepeatRate(Client(), XkbUseCoreKbd, delay, interval);
    if (held.size() < 3) GTEST_SKIP() << "the server does not repeat held keys";
    for (const Event& e : held) EXPECT_EQ(e.kind, EventKind::KeyDown);
    auto rest = AwaitEvent(*backend_, [](const Event& e) { return e.kind == EventKind::KeyUp; });
    ASSERT_TRUE(rest);
    EXPECT_EQ(rest->key, win::VK_RETURN);
}

// The window asks for the keyboard (input hint, WM_TAKE_FOCUS); focus changes arrive as the keyboard
// gained and lost; a WM_TAKE_FOCUS offer is taken.
TEST_F(X11BackendTest, FocusIsReportedAndTakenWhenOffered) {
    auto window = Shown(Params("Focus"));
    const Window xid = FindWindowByName(Client(), "Focus");
    XWMHints* hints = XGetWMHints(Client(), xid);
    ASSERT_TRUE(hints);
    EXPECT_TRUE((hints->flags & InputHint) && hints->input);
    XFree(hints);
    XSetInputFocus(Client(), xid, RevertToPointerRoot, CurrentTime);
    XSync(Client(), False);
    auto gained = Await(EventKind::FocusGained);
    ASSERT_TRUE(gained);
    EXPECT_EQ(gained->window, window.get());
    XSetInputFocus(Client(), DefaultRootWindow(Client()), RevertToPointerRoot, CurrentTime);
    XSync(Client(), False);
    auto lost = Await(EventKind::FocusLost);
    ASSERT_TRUE(lost);
    EXPECT_EQ(lost->window, window.get());

    e2e::SendProtocol(Client(), xid, "WM_TAKE_FOCUS", {CurrentTime});
    EXPECT_TRUE(Await(EventKind::FocusGained));
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(Client(), &focus, &revert);
    EXPECT_EQ(focus, xid);
    XSetInputFocus(Client(), PointerRoot, RevertToPointerRoot, CurrentTime);
    XSync(Client(), False);
}

TEST_F(X11BackendTest, PointerLeavingIsReported) {
    auto window = Shown(Params("Leave"));
    MovePointer(kLeft + 3, kTop + 3);
    ASSERT_TRUE(Await(EventKind::Motion));
    MovePointer(kLeft + kWidth + 30, kTop);
    auto left = Await(EventKind::Leave);
    ASSERT_TRUE(left);
    EXPECT_EQ(left->window, window.get());
}

TEST_F(X11BackendTest, AltIsReportedWithKeys) {
    auto window = Shown(Params("AltKeys"));
    XSetInputFocus(Client(), FindWindowByName(Client(), "AltKeys"), RevertToPointerRoot, CurrentTime);
    for (bool alt : {false, true}) {
        if (alt) Key(XK_Alt_L, true);
        Key(XK_F4, true);
        Key(XK_F4, false);
        if (alt) Key(XK_Alt_L, false);
        auto key = Await(EventKind::KeyDown);
        ASSERT_TRUE(key);
        EXPECT_EQ(key->key, win::VK_F4);
        EXPECT_EQ(key->alt, alt);
    }
}

// Pointer events carry the buttons the server holds just before them.
TEST_F(X11BackendTest, PointerEventsCarryTheButtonsHeld) {
    auto window = Shown(Params("Held"));
    MovePointer(kLeft + 4, kTop + 4);
    ASSERT_TRUE(Await(EventKind::Motion));
    Button(1, true);
    auto down = Await(EventKind::ButtonDown);
    Button(3, true);
    auto second = Await(EventKind::ButtonDown);
    MovePointer(kLeft + 8, kTop + 8);
    auto moved = Await(EventKind::Motion);
    Button(3, false);
    Button(1, false);
    ASSERT_TRUE(down && second && moved);
    EXPECT_EQ(down->buttons, 0u);
    EXPECT_EQ(second->buttons, win::MK_LBUTTON);
    EXPECT_EQ(moved->buttons, win::MK_LBUTTON | win::MK_RBUTTON);
    AwaitEvent(*backend_, [](const Event& e) { return e.kind == EventKind::ButtonUp && e.button == 1; });
}

// Another client unmaps the window while a button is held on it: the window is told it lost the
// pointer, and the release goes elsewhere.
TEST_F(X11BackendTest, UnmapByAnotherClientArrivesAsPointerLost) {
    auto window = Shown(Params("Unmapped"));
    const Window xid = FindWindowByName(Client(), "Unmapped");
    MovePointer(kLeft + 4, kTop + 4);
    Button(1, true);
    ASSERT_TRUE(Await(EventKind::ButtonDown));
    XUnmapWindow(Client(), xid);
    XSync(Client(), False);
    auto lost = Await(EventKind::PointerLost);
    ASSERT_TRUE(lost);
    EXPECT_EQ(lost->window, window.get());
    Button(1, false);
    XMapWindow(Client(), xid);
    XSync(Client(), False);
    auto back = AwaitEvent(*backend_, [](const Event& e) {
        return e.kind == EventKind::ButtonUp || e.kind == EventKind::Motion;
    });
    ASSERT_TRUE(back) << "the pointer's crossing back into the mapped window was not reported";
    EXPECT_EQ(back->kind, EventKind::Motion) << "the release reached the unmapped window";
    EXPECT_EQ(back->buttons, 0u);
}

// Another client (a window manager's menu, a screenshot tool) grabs the pointer over the window.
TEST_F(X11BackendTest, PointerGrabbedByAnotherClientArrivesAsPointerLost) {
    auto window = Shown(Params("Grabbed"));
    MovePointer(kLeft + 4, kTop + 4);
    ASSERT_TRUE(Await(EventKind::Motion));
    ASSERT_EQ(XGrabPointer(Client(), DefaultRootWindow(Client()), False, ButtonPressMask, GrabModeAsync,
                           GrabModeAsync, None, None, CurrentTime),
              GrabSuccess);
    XSync(Client(), False);
    auto lost = Await(EventKind::PointerLost);
    XUngrabPointer(Client(), CurrentTime);
    XSync(Client(), False);
    ASSERT_TRUE(lost);
    EXPECT_EQ(lost->window, window.get());
    EXPECT_TRUE(Await(EventKind::Motion)) << "the pointer's return after the grab was not reported";
}

TEST_F(X11BackendTest, DeleteWindowRequestArrivesAsClose) {
    auto window = Shown(Params("Closable"));
    e2e::SendProtocol(Client(), FindWindowByName(Client(), "Closable"), "WM_DELETE_WINDOW");
    auto close = Await(EventKind::Close);
    ASSERT_TRUE(close);
    EXPECT_EQ(close->window, window.get());
}

// The answer goes when the program is about to sleep: not while it still has events to handle, so
// that an answer tells that everything before the ping is handled and drawn.
TEST_F(X11BackendTest, PingIsAnsweredToTheRootOnceTheProgramWouldSleep) {
    auto window = Shown(Params("Pinged"));
    const Window root = DefaultRootWindow(Client()), xid = FindWindowByName(Client(), "Pinged");
    XSelectInput(Client(), root, SubstructureNotifyMask);
    const long ping = static_cast<long>(AtomNamed(Client(), "_NET_WM_PING"));
    e2e::SendProtocol(Client(), xid, "_NET_WM_PING", {4242, static_cast<long>(xid)});
    const auto isAnswer = [&](const XEvent& e) {
        return e.type == ClientMessage && e.xclient.window == root && e.xclient.data.l[0] == ping &&
               e.xclient.data.l[1] == 4242 && e.xclient.data.l[2] == static_cast<long>(xid);
    };
    DrainEvents(*backend_);  // the ping is read
    backend_->Flush();
    XSync(Client(), False);
    EXPECT_FALSE(e2e::AwaitEvent(Client(), isAnswer, 0ms)) << "answered before the program would sleep";

    alarm(20);  // a wait that never ends fails the test instead of hanging it
    bool answered = false;
    std::thread closer([&] {  // the tests' own connection, used by this thread alone meanwhile
        answered = e2e::AwaitEvent(Client(), isAnswer, 10s);
        e2e::SendProtocol(Client(), xid, "WM_DELETE_WINDOW");  // wakes the wait
    });
    Event event;
    bool closed = false;
    while (!closed && backend_->WaitEvent(event)) closed = event.kind == EventKind::Close;
    closer.join();
    alarm(0);
    XSelectInput(Client(), root, NoEventMask);
    EXPECT_TRUE(answered);
}

TEST_F(X11BackendTest, ConfigureReportsTheClientOriginOnTheScreen) {
    auto window = Shown(Params("Moved"));
    window->MoveTo(300, 200);
    backend_->Flush();
    auto moved = AwaitEvent(
        *backend_, [](const Event& e) { return e.kind == EventKind::Configure && e.screenX == 300; });
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->screenY, 200);
    EXPECT_EQ(moved->rect, win::Bounds(300, 200, kWidth, kHeight));
}

TEST_F(X11BackendTest, CursorImageBecomesThePointer) {
    int eventBase = 0, errorBase = 0, major = 5, minor = 0;
    ASSERT_TRUE(XFixesQueryExtension(Client(), &eventBase, &errorBase));
    XFixesQueryVersion(Client(), &major, &minor);
    auto window = Shown(Params("Cursor"));
    MovePointer(kLeft + 20, kTop + 20);
    // 3x2: transparent, black, white / white, black, transparent; hot spot at the middle of the top row.
    static const win::backend::CursorImage hand{3, 2, 1, 0, {0, 1, 2, 2, 1, 0}};
    window->SetCursor(&hand);
    backend_->Flush();

    const std::vector<std::uint32_t> expected = {0, 0xFF000000, 0xFFFFFFFF, 0xFFFFFFFF, 0xFF000000, 0};
    unsigned long serial = 0;
    auto showsHand = [&] {
        XFixesCursorImage* image = XFixesGetCursorImage(Client());
        if (!image) return false;
        bool match = image->width == 3 && image->height == 2 && image->xhot == 1 && image->yhot == 0 &&
                     std::vector<std::uint32_t>(image->pixels, image->pixels + 6) == expected;
        serial = image->cursor_serial;
        XFree(image);
        return match;
    };
    EXPECT_TRUE(WaitUntil(showsHand));
    const unsigned long handSerial = serial;
    window->SetCursor(nullptr);
    backend_->Flush();
    EXPECT_TRUE(WaitUntil([&] { return !showsHand(); }));
    window->SetCursor(&hand);  // the same image again: the cached cursor
    backend_->Flush();
    EXPECT_TRUE(WaitUntil(showsHand));
    EXPECT_EQ(serial, handSerial);
}

// Whether the thread sleeps in poll, the call a wait for events blocks in (the kernel names the
// system call a blocked thread is in, and says "running" for one that runs).
bool SleepsInPoll(pid_t thread) {
    std::istringstream call(e2e::ReadText("/proc/self/task/" + std::to_string(thread) + "/syscall"));
    long number = -1;
    call >> number;
#ifdef SYS_poll
    if (number == SYS_poll) return true;
#endif
    return number == SYS_ppoll;
}

TEST_F(X11BackendTest, EndSessionSignalsWakeTheWait) {
    const pid_t waiter = gettid();
    for (int signal : {SIGTERM, SIGHUP}) {
        alarm(20);  // a lost signal ends the test instead of hanging it
        std::thread sender([signal, waiter] {
            EXPECT_TRUE(WaitUntil([waiter] { return SleepsInPoll(waiter); })) << "the wait never blocked";
            kill(getpid(), signal);
        });
        Event event;
        ASSERT_TRUE(backend_->WaitEvent(event));
        sender.join();
        alarm(0);
        EXPECT_EQ(event.kind, EventKind::EndSession) << strsignal(signal);
    }
}

volatile sig_atomic_t g_ownHandlerRan = 0;

TEST_F(X11BackendTest, PreviousSignalHandlersComeBackWithTheBackend) {
    backend_.reset();
    struct sigaction own = {}, standard = {};
    own.sa_handler = [](int) { g_ownHandlerRan = 1; };
    sigaction(SIGTERM, &own, &standard);
    {
        auto backend = CreateX11Backend(server_->Name());
        raise(SIGTERM);
        Event event;
        ASSERT_TRUE(backend->PollEvent(event));
        EXPECT_EQ(event.kind, EventKind::EndSession);
        EXPECT_EQ(g_ownHandlerRan, 0);
    }
    raise(SIGTERM);
    sigaction(SIGTERM, &standard, nullptr);
    EXPECT_EQ(g_ownHandlerRan, 1);
}

// Without the listing's own descriptor, which is closed by the time this returns.
std::set<int> OpenDescriptors() {
    std::set<int> listed, open;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
        listed.insert(std::stoi(entry.path().filename().string()));
    for (int fd : listed)
        if (fcntl(fd, F_GETFD) >= 0) open.insert(fd);
    return open;
}

TEST_F(X11BackendTest, DescriptorsAreClosedOnExec) {
    const std::set<int> before = OpenDescriptors();
    auto backend = CreateX11Backend(server_->Name());
    int added = 0;
    for (int fd : OpenDescriptors()) {
        if (before.count(fd)) continue;
        const int flags = fcntl(fd, F_GETFD);
        ++added;
        EXPECT_TRUE(flags & FD_CLOEXEC)
            << "descriptor " << fd << " -> "
            << std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(fd));
    }
    EXPECT_GE(added, 3);  // the connection and the signal pipe's two ends
}

TEST_F(X11BackendTest, ScreenSizeAndResolution) {
    EXPECT_EQ(backend_->ScreenSize(), (win::TSize{1024, 768}));
    struct Case {
        const char* resources;
        int dpi;
    };
    const Case cases[] = {{nullptr, 96},
                          {"Xft.dpi:\t120\n", 120},
                          {"Xcursor.size: 24\nXft.dpi: 143.6\n", 144},
                          {"Xft.dpi: unreadable\n", 96},
                          {"Xft.antialias: 1\n", 96},
                          // What the resource database's rules decide, however the line is read.
                          {"Xft.dpi: 120\nXft.dpi: 144\n", 144},
                          {"Xft.dpi:\n192\n", 96},
                          {"*dpi: 100\nXft.dpi: 120\n", 120},
                          {"Xft.dpi: 120\n*dpi: 100\n", 120},
                          {"Xft*dpi: 110\n", 110},
                          {"Xft.Dpi: 130\n", 130},
                          {"Xft.dpi : 150\n", 150},
                          {"Xft.dpi: 120\nXft.dpi :\t168\n", 168},
                          {"Xft.dpi: 1\\\n20\n", 120},
                          {"  Xft.dpi: 108\n", 108}};
    const Window root = DefaultRootWindow(Client());
    for (const Case& c : cases) {
        if (c.resources)
            XChangeProperty(Client(), root, XA_RESOURCE_MANAGER, XA_STRING, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(c.resources),
                            static_cast<int>(strlen(c.resources)));
        else
            XDeleteProperty(Client(), root, XA_RESOURCE_MANAGER);
        XSync(Client(), False);
        EXPECT_EQ(CreateX11Backend(server_->Name())->ScreenDpi(), c.dpi)
            << (c.resources ? c.resources : "none");
    }
    XDeleteProperty(Client(), root, XA_RESOURCE_MANAGER);
    XSync(Client(), False);
}

// _NET_WORKAREA holds an area per desktop and _NET_CURRENT_DESKTOP says whose counts: a number or an
// area that names no desktop or no place on this screen leaves the whole screen.
TEST_F(X11BackendTest, WorkAreaIsTheCurrentDesktopsOrTheWholeScreen) {
    const Window root = DefaultRootWindow(Client());
    const Atom areaAtom = AtomNamed(Client(), "_NET_WORKAREA"),
               currentAtom = AtomNamed(Client(), "_NET_CURRENT_DESKTOP");
    const TRect whole{0, 0, 1024, 768};
    struct Case {
        std::vector<long> areas;
        std::optional<long> current;  // none: no _NET_CURRENT_DESKTOP
        TRect expected;
    };
    const std::vector<long> two = {0, 40, 1024, 700, 10, 20, 500, 400};
    const Case cases[] = {
        {two, std::nullopt, {0, 40, 1024, 740}},
        {two, 0, {0, 40, 1024, 740}},
        {two, 1, {10, 20, 510, 420}},
        {two, 2, whole},
        {two, 0xFFFFFFFFL, whole},  // read back sign-extended as -1
        {two, 0x80000000L, whole},
        {two, 0x40000000L, whole},
        {two, 0x3FFFFFFFL, whole},
        {{0, 40, 1024}, 0, whole},
        {{0, 40, 0xFFFFFFFFL, 700}, 0, whole},
        {{0x7FFFFFFFL, 0x7FFFFFFFL, 0x7FFFFFFFL, 0x7FFFFFFFL}, 0, whole},
        {{-2000, 0, 100, 100}, 0, whole},
    };
    for (const Case& c : cases) {
        XChangeProperty(Client(), root, areaAtom, XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(c.areas.data()), int(c.areas.size()));
        if (c.current)
            XChangeProperty(Client(), root, currentAtom, XA_CARDINAL, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(&*c.current), 1);
        else
            XDeleteProperty(Client(), root, currentAtom);
        XSync(Client(), False);
        EXPECT_EQ(backend_->WorkArea(), c.expected)
            << "desktop " << c.current.value_or(-1) << " of " << c.areas.size() << " values";
    }
    XDeleteProperty(Client(), root, areaAtom);
    XDeleteProperty(Client(), root, currentAtom);
    XSync(Client(), False);
}

TEST_F(X11BackendTest, UnexpectedXErrorsAreReportedAndExpectedOnesAreNot) {
    struct Case {
        std::function<void(Display*)> provoke;
        std::vector<std::string> reported;  // empty: nothing at all
    };
    const Case cases[] = {
        {[](Display* d) { XFreePixmap(d, XCreatePixmap(d, DefaultRootWindow(d), 1, 1, 7)); },
         {"setup: X error: BadValue", "X_CreatePixmap"}},
        {[](Display* d) { XMapWindow(d, XAllocID(d)); }, {}},  // BadWindow: a window that has gone
    };
    for (const Case& c : cases) {
        testing::internal::CaptureStderr();
        c.provoke(Client());
        XSync(Client(), False);
        const std::string output = testing::internal::GetCapturedStderr();
        if (c.reported.empty()) {
            EXPECT_EQ(output, "");
        }
        for (const std::string& text : c.reported) EXPECT_NE(output.find(text), std::string::npos) << output;
    }
}

TEST(X11BackendOpen, FailureNamesTheDisplayTried) {
    const char* saved = std::getenv("DISPLAY");
    const std::string savedDisplay = saved ? saved : "";
    struct Case {
        std::string name;
        const char* environment;  // $DISPLAY, or nullptr for none
        std::string message;
    };
    const Case cases[] = {{":9999", ":0", "cannot open display \":9999\""},
                          {"", ":9998", "cannot open display \":9998\""},
                          {"", nullptr, "cannot open display \"\""}};
    for (const Case& c : cases) {
        if (c.environment)
            setenv("DISPLAY", c.environment, 1);
        else
            unsetenv("DISPLAY");
        try {
            CreateX11Backend(c.name);
            ADD_FAILURE() << "opened " << c.name;
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
    if (saved)
        setenv("DISPLAY", savedDisplay.c_str(), 1);
    else
        unsetenv("DISPLAY");
}

TEST(X11BackendDeathTest, LosingTheServerEndsTheProgram) {
    XServer server;
    auto lose = [&] {
        auto backend = CreateX11Backend(server.Name());
        WindowParams params;
        params.title = "Doomed";
        auto window = backend->CreateNativeWindow(params);
        window->Show(ShowMode::Normal);
        backend->Flush();
        Display* killer = XOpenDisplay(server.Name().c_str());
        XKillClient(killer, FindWindowByName(killer, "Doomed"));
        XSync(killer, False);
        Event event;
        for (;;) backend->WaitEvent(event);
    };
    EXPECT_EXIT(lose(), testing::ExitedWithCode(1),
                "setup: lost the connection to the X server \\(display " + server.Name() + "\\)");
}

}  // namespace
