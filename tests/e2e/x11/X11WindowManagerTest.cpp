// The X11 backend under a real window manager (openbox on a private Xvfb): the dialog frame's allowed
// actions, placement by the outer corner, close requests from the manager, and the show states.
// GoogleTest, then the harness, which includes Xlib after the backend's interface: Xlib's macros
// (None, Bool, Expose) would break both.
#include <gtest/gtest.h>

#include "XServer.h"

#include <algorithm>

#include "win/backend/x11/X11Backend.h"

using namespace x11test;
using win::backend::FrameExtents;

namespace {

constexpr int kScreenWidth = 1024, kScreenHeight = 768;

bool Contains(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// The frame as the screen shows it: its X border (if the manager draws one that way) included.
Box OuterBox(Display* display, Window frame) {
    XWindowAttributes a;
    if (!XGetWindowAttributes(display, frame, &a)) return {};
    return {a.x, a.y, a.width + 2 * a.border_width, a.height + 2 * a.border_width};
}

class X11UnderOpenboxTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { server_ = new XServer({.windowManager = true}); }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
    }
    void SetUp() override { backend_ = CreateX11Backend(server_->Name()); }
    Display* Client() { return server_->Client(); }

    static WindowParams Params(const std::string& title, bool fixedSize = true) {
        WindowParams params;
        params.title = title;
        params.appName = "Setup";
        params.clientWidth = 300;
        params.clientHeight = 200;
        params.fixedSize = fixedSize;
        return params;
    }
    static Surface Blank() { return Surface(300, 200); }
    // The window manager has taken the window on when it has set the allowed actions.
    Window Managed(const std::string& title) {
        Window xid = FindWindowByName(Client(), title);
        WaitUntil([&] { return !LongProperty(Client(), xid, "_NET_WM_ALLOWED_ACTIONS", XA_ATOM).empty(); });
        return xid;
    }
    std::vector<std::string> AtomList(Window xid, const char* property) {
        return AtomNames(Client(), LongProperty(Client(), xid, property, XA_ATOM));
    }

    static XServer* server_;
    std::unique_ptr<Backend> backend_;
};

XServer* X11UnderOpenboxTest::server_ = nullptr;

TEST_F(X11UnderOpenboxTest, DialogFrameAllowsOnlyMovingAndClosing) {
    struct Case {
        bool fixedSize;
        bool resizable;  // what the manager then allows: resizing, minimising, maximising
    };
    for (Case c : {Case{true, false}, Case{false, true}}) {
        const std::string title = c.fixedSize ? "Dialog frame" : "Sizeable frame";
        auto window = backend_->CreateNativeWindow(Params(title, c.fixedSize));
        ShowWithFrame(*backend_, *window, Blank());
        auto actions = AtomList(Managed(title), "_NET_WM_ALLOWED_ACTIONS");
        SCOPED_TRACE(title);
        EXPECT_TRUE(Contains(actions, "_NET_WM_ACTION_CLOSE"));
        EXPECT_TRUE(Contains(actions, "_NET_WM_ACTION_MOVE"));
        // Openbox never lets a client take minimising away (only toolbar, menu and splash windows lack
        // it), so _NET_WM_ACTION_MINIMIZE is not asked about here.
        for (const char* action :
             {"_NET_WM_ACTION_RESIZE", "_NET_WM_ACTION_MAXIMIZE_HORZ", "_NET_WM_ACTION_MAXIMIZE_VERT"})
            EXPECT_EQ(Contains(actions, action), c.resizable) << action;
    }
}

TEST_F(X11UnderOpenboxTest, CentredByItsOuterSize) {
    for (bool placeBeforeShowing : {true, false}) {
        const std::string title = placeBeforeShowing ? "Centred at first" : "Centred later";
        SCOPED_TRACE(title);
        auto window = backend_->CreateNativeWindow(Params(title));
        // The manager's answer to the frame request comes soon after the window is made.
        EXPECT_TRUE(WaitUntil([&] { return window->Frame().top > 0; }));
        const FrameExtents frame = window->Frame();
        const int outerWidth = 300 + frame.left + frame.right, outerHeight = 200 + frame.top + frame.bottom;
        const int x = (kScreenWidth - outerWidth) / 2, y = (kScreenHeight - outerHeight) / 2;
        if (placeBeforeShowing) window->MoveTo(x, y);
        ShowWithFrame(*backend_, *window, Blank());
        const Window xid = Managed(title);
        if (!placeBeforeShowing) window->MoveTo(x, y);
        backend_->Flush();

        const Box outer{x, y, outerWidth, outerHeight}, client{x + frame.left, y + frame.top, 300, 200};
        EXPECT_TRUE(WaitUntil([&] {
            return OuterBox(Client(), TopLevelAncestor(Client(), xid)) == outer &&
                   RootGeometry(Client(), xid) == client;
        })) << "frame at "
            << OuterBox(Client(), TopLevelAncestor(Client(), xid)).x << ","
            << OuterBox(Client(), TopLevelAncestor(Client(), xid)).y << ", wanted " << x << "," << y;
        auto configured = AwaitEvent(*backend_, [&](const Event& e) {
            return e.kind == EventKind::Configure && e.screenX == client.x && e.screenY == client.y;
        });
        EXPECT_TRUE(configured);

        // What the screen shows there is the surface, presented again whenever the server asks.
        Surface surface(300, 200, 0x336699);
        surface.Fill({10, 10, 290, 190}, 0xF0E0D0);
        const TRect all = surface.Bounds();
        window->Present(surface, {&all, 1});
        backend_->Flush();
        EXPECT_TRUE(WaitUntil([&] {
            for (Event e; backend_->PollEvent(e);)
                if (e.kind == EventKind::Expose) window->Present(surface, {&e.rect, 1});
            backend_->Flush();
            return std::ranges::equal(ScreenPixels(Client(), client), surface.Pixels());
        }));
    }
}

TEST_F(X11UnderOpenboxTest, ManagersCloseRequestArrivesAsClose) {
    auto window = backend_->CreateNativeWindow(Params("Close me"));
    ShowWithFrame(*backend_, *window, Blank());
    XEvent request = {};
    request.xclient.type = ClientMessage;
    request.xclient.window = Managed("Close me");
    request.xclient.message_type = AtomNamed(Client(), "_NET_CLOSE_WINDOW");
    request.xclient.format = 32;
    request.xclient.data.l[0] = CurrentTime;
    request.xclient.data.l[1] = 2;  // from a pager or taskbar
    // Asked again now and then, as a user clicks again: openbox, when busy, may read the request with
    // other events and sleep until another comes.
    std::optional<Event> close;
    for (int ask = 0; ask < 20 && !close; ++ask) {
        XSendEvent(Client(), DefaultRootWindow(Client()), False,
                   SubstructureRedirectMask | SubstructureNotifyMask, &request);
        XSync(Client(), False);
        close = AwaitEvent(
            *backend_, [](const Event& e) { return e.kind == EventKind::Close; }, 250ms);
    }
    ASSERT_TRUE(close);
    EXPECT_EQ(close->window, window.get());
}

TEST_F(X11UnderOpenboxTest, StartUpShowStates) {
    constexpr long kNormalState = 1, kIconicState = 3;
    struct Case {
        ShowMode mode;
        const char* title;
        long wmState;
        std::vector<std::string> netStates;
    };
    const Case cases[] = {
        {ShowMode::Normal, "Shown normal", kNormalState, {}},
        {ShowMode::Maximized,
         "Shown maximised",
         kNormalState,
         {"_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ"}},
        {ShowMode::MinimizedNoActivate, "Shown minimised", kIconicState, {"_NET_WM_STATE_HIDDEN"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        auto window = backend_->CreateNativeWindow(Params(c.title, /*fixedSize=*/false));
        ShowWithFrame(*backend_, *window, Blank(), c.mode);
        const Window xid = Managed(c.title);
        const Atom wmState = AtomNamed(Client(), "WM_STATE");
        EXPECT_TRUE(WaitUntil([&] {
            auto state = LongProperty(Client(), xid, "WM_STATE", wmState);
            auto net = AtomList(xid, "_NET_WM_STATE");
            return !state.empty() && state[0] == c.wmState &&
                   std::all_of(c.netStates.begin(), c.netStates.end(),
                               [&](auto& s) { return Contains(net, s); });
        }));
        if (c.mode == ShowMode::MinimizedNoActivate) {
            window->Show(ShowMode::Normal);  // the user restores the application
            backend_->Flush();
            EXPECT_TRUE(WaitUntil([&] {
                auto state = LongProperty(Client(), xid, "WM_STATE", wmState);
                return !state.empty() && state[0] == kNormalState;
            }));
        }
    }
}

TEST_F(X11UnderOpenboxTest, HiddenWindowIsWithdrawn) {
    auto window = backend_->CreateNativeWindow(Params("Hidden"));
    ShowWithFrame(*backend_, *window, Blank());
    const Window xid = Managed("Hidden");
    window->Hide();
    backend_->Flush();
    const Atom wmState = AtomNamed(Client(), "WM_STATE");
    EXPECT_TRUE(WaitUntil([&] {
        auto state = LongProperty(Client(), xid, "WM_STATE", wmState);
        XWindowAttributes a;
        return XGetWindowAttributes(Client(), xid, &a) && a.map_state == IsUnmapped &&
               (state.empty() || state[0] == 0 /* WithdrawnState */);
    }));
}

}  // namespace
