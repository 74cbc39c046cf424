// Every way a desktop closes the launcher ends the program with exit code 0.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <X11/keysym.h>

#include <iostream>

#include "DesktopServer.h"

namespace desktop {
namespace {

void ExpectCleanExit(Launcher& launcher) {
    auto status = launcher.WaitExit(30s);
    ASSERT_TRUE(status) << "the launcher is still running";
    ASSERT_TRUE(WIFEXITED(*status)) << "ended by signal " << (WIFSIGNALED(*status) ? WTERMSIG(*status) : 0)
                                    << "\n"
                                    << launcher.Output();
    EXPECT_EQ(WEXITSTATUS(*status), 0) << launcher.Output();
}

enum class CloseWay { NetCloseWindow, AltF4, CloseButton, DeleteWindowWithoutManager };

class LauncherCloses : public ::testing::TestWithParam<CloseWay> {};

TEST_P(LauncherCloses, WithExitCodeZero) {
    const CloseWay way = GetParam();
    const bool managed = way != CloseWay::DeleteWindowWithoutManager;
    XServer server({.windowManager = managed});
    Display* d = server.Client();
    MovePointer(d, 2, 2);  // off the window, so that nothing is hovered
    Launcher launcher(server);
    const Window window = AwaitLauncherWindow(d, managed);
    ASSERT_NE(window, 0u) << launcher.Output();
    ASSERT_TRUE(Settle(d, window));

    switch (way) {
        case CloseWay::NetCloseWindow:  // as a taskbar's Close does it
            SendToRoot(d, window, "_NET_CLOSE_WINDOW", {CurrentTime, 2, 0, 0, 0});
            break;
        case CloseWay::AltF4: {
            // Openbox focuses a new normal window; wait for that, then press the chord for real.
            const Window root = DefaultRootWindow(d);
            ASSERT_TRUE(WaitUntil([&] {
                auto active = LongProperty(d, root, "_NET_ACTIVE_WINDOW", XA_WINDOW);
                return !active.empty() && static_cast<Window>(active[0]) == window;
            })) << "openbox did not activate the launcher";
            PressKeys(d, {XK_Alt_L, XK_F4});
            break;
        }
        case CloseWay::CloseButton: {
            // Openbox's default theme: the rightmost title-bar button, 11 pixels in from the frame's edge.
            const Box frame = RootGeometry(d, TopLevelAncestor(d, window));
            Click(d, frame.x + frame.width - 11, frame.y + 10);
            break;
        }
        case CloseWay::DeleteWindowWithoutManager:  // the message a window manager sends
            SendProtocol(d, window, "WM_DELETE_WINDOW");
            break;
    }
    ExpectCleanExit(launcher);
    // Its window is gone with it.
    EXPECT_EQ(FindWindowByName(d, kLauncherTitle, 0ms), 0u);
}

INSTANTIATE_TEST_SUITE_P(Ways, LauncherCloses,
                         ::testing::Values(CloseWay::NetCloseWindow, CloseWay::AltF4, CloseWay::CloseButton,
                                           CloseWay::DeleteWindowWithoutManager),
                         [](const auto& p) {
                             switch (p.param) {
                                 case CloseWay::NetCloseWindow:
                                     return std::string("NetCloseWindow");
                                 case CloseWay::AltF4:
                                     return std::string("AltF4");
                                 case CloseWay::CloseButton:
                                     return std::string("CloseButton");
                                 case CloseWay::DeleteWindowWithoutManager:
                                     return std::string("DeleteWindow");
                             }
                             return std::string("unknown");
                         });

// The end of a session reaches the launcher as SIGTERM or SIGHUP: it closes, exit code 0.
class LauncherEndsOnSignal : public ::testing::TestWithParam<int> {};

TEST_P(LauncherEndsOnSignal, WithExitCodeZero) {
    XServer server;
    Launcher launcher(server);
    const Window window = AwaitLauncherWindow(server.Client(), false);
    ASSERT_NE(window, 0u) << launcher.Output();
    ASSERT_TRUE(Settle(server.Client(), window));
    ASSERT_EQ(kill(launcher.Pid(), GetParam()), 0);
    ExpectCleanExit(launcher);
}

INSTANTIATE_TEST_SUITE_P(Signals, LauncherEndsOnSignal, ::testing::Values(SIGTERM, SIGHUP),
                         [](const auto& p) {
                             return std::string(p.param == SIGTERM ? "SIGTERM" : "SIGHUP");
                         });

}  // namespace
}  // namespace desktop
