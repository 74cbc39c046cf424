// Under each window manager: a click on entry 1 of a medium without its installer brings up the box
// that says why, and the box's frame ends centred on the launcher's (within a pixel), whatever rules
// the manager places new windows by.
#include <gtest/gtest.h>

#include <cstdlib>

#include "DesktopServer.h"
#include "Managers.h"

namespace {

using namespace desktop;
using namespace std::chrono_literals;

constexpr int kEntry1X = 300, kEntry1Y = 95;  // client coordinates of the first entry's caption
constexpr const char* kBoxCaption = "Setup";

// The doubled centre of what the screen shows of a window: the manager's frame around it (the root's
// child that holds it, borders included), or the window itself.
std::pair<int, int> ShownCentre2(Display* d, Window window) {
    XWindowAttributes a;
    if (!XGetWindowAttributes(d, e2e::TopLevelAncestor(d, window), &a)) return {0, 0};
    return {2 * a.x + a.width + 2 * a.border_width, 2 * a.y + a.height + 2 * a.border_width};
}

// Each frame's centre is within a pixel of where it was meant to be (halves round either way; a border
// of its own that a manager adds once the window is placed moves its centre by a pixel, which is not
// chased, since the move would be seen): the two are within one and a half pixels.
bool Over(std::pair<int, int> a, std::pair<int, int> b) {
    return std::abs(a.first - b.first) <= 3 && std::abs(a.second - b.second) <= 3;
}

std::string Describe(std::pair<int, int> centre2) {
    return std::to_string(centre2.first / 2.0) + ", " + std::to_string(centre2.second / 2.0);
}

class BoxUnderWindowManager : public ::testing::TestWithParam<wm::Manager> {};

TEST_P(BoxUnderWindowManager, IsCentredOverTheLauncher) {
    XServer server;
    wm::RunningManager manager(GetParam(), server.Name());
    if (!manager.Running()) GTEST_SKIP() << manager.Failure();
    Display* d = server.Client();
    MovePointer(d, 2, 2);
    Launcher launcher(server);  // in an empty folder: no entry's installer is there
    const Window window = AwaitLauncherWindow(d, false);
    ASSERT_NE(window, 0u) << launcher.Output();
    ASSERT_TRUE(WaitUntil([&] { return e2e::Viewable(d, window); }, 10s));
    const e2e::Box client = e2e::RootGeometry(d, window);
    Click(d, client.x + kEntry1X, client.y + kEntry1Y);
    const Window box = e2e::FindWindowByName(d, kBoxCaption, 10s);
    ASSERT_NE(box, 0u) << "no box after a click on entry 1: " << launcher.Output();
    ASSERT_TRUE(WaitUntil([&] { return e2e::Viewable(d, box); }, 10s));
    const bool over = WaitUntil([&] { return Over(ShownCentre2(d, box), ShownCentre2(d, window)); }, 5s);
    EXPECT_TRUE(over) << "the box's centre is at " << Describe(ShownCentre2(d, box)) << ", the launcher's at "
                      << Describe(ShownCentre2(d, window));
}

INSTANTIATE_TEST_SUITE_P(Managers, BoxUnderWindowManager, ::testing::ValuesIn(wm::Managers()),
                         [](const ::testing::TestParamInfo<wm::Manager>& row) {
                             return std::string(row.param.name);
                         });

}  // namespace
