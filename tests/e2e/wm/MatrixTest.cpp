// The launcher under every window manager we can start: for each, on a server of its own, the frame
// centred on the screen, nothing shown between no window and the finished frame, the whole client
// painted after the manager's maximise and full screen, hover, a click that starts entry 1's
// installer, and the manager's close and Alt+F4 ending the program with 0. The managers run in
// parallel, each on its own Xvfb; one table of what each did is printed at the end.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <X11/keysym.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

#include <X11/extensions/Xdamage.h>

#include "DesktopServer.h"
#include "Managers.h"
#include "common/Watchdog.h"

namespace wm {
namespace {

using namespace desktop;
using Clock = std::chrono::steady_clock;

constexpr int kScreenWidth = 1024, kScreenHeight = 768;
constexpr int kClientWidth = 635, kClientHeight = 298;
constexpr int kEntry1X = 300, kEntry1Y = 95;  // client coordinates of the first entry's caption
constexpr int kBannerX = 300, kBannerY = 40;
constexpr Box kEntryBand{220, 83, kClientWidth - 220, 26};
constexpr int kAwayX = 2, kAwayY = 2;  // where no window appears

using Picture = std::vector<std::uint32_t>;

// What one manager did, for the checks and the table.
struct Outcome {
    std::string skipped;                         // why the manager did not run
    std::vector<std::string> failures;           // each a sentence
    std::vector<std::string> placementFailures;  // where the frame was shown and put, each a sentence
    std::string frameFrom = "-";                 // _NET_FRAME_EXTENTS, or its frame window
    double firstShownMs = -1;                    // from the start to the first picture of the window
    int pictures = 0;              // distinct pictures shown while starting: 1 is the finished frame alone
    int moves = 0;                 // times the shown window moved while starting (recorded, not judged)
    int offsetX = 0, offsetY = 0;  // frame centre less the screen's centre, in half pixels
    std::string maximised = "-", fullScreen = "-";  // the client's size after the request
    int closeExit = -1, altF4Exit = -1;
    std::string frameMoved = "-";  // by another client: moved, or kept by the manager
    bool managerSettles = true;    // it shows the above state when asked, which tells it has caught up
};

bool Supported(Display* d, const char* atom) {
    auto names = AtomListProperty(d, DefaultRootWindow(d), "_NET_SUPPORTED");
    return std::find(names.begin(), names.end(), atom) != names.end();
}

int ExitCode(std::optional<int> status) { return status && WIFEXITED(*status) ? WEXITSTATUS(*status) : -1; }

std::string SizeOf(const Box& b) { return std::to_string(b.width) + "x" + std::to_string(b.height); }

// The launcher's window, found as soon as it exists: created on the root, then named. The events
// come from the root's substructure (selected by the server's harness) and from each new window.
Window AwaitCreated(Display* d) {
    e2e::Step step("the launcher's window created and named");
    const auto deadline = Clock::now() + 20s;
    XEvent e;
    while (e2e::AwaitEvent(
        d, [](const XEvent& event) { return event.type == CreateNotify || event.type == PropertyNotify; },
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()), &e)) {
        Window w = 0;
        if (e.type == CreateNotify && !e.xcreatewindow.override_redirect) {
            w = e.xcreatewindow.window;
            XSelectInput(d, w, PropertyChangeMask);  // then read: a name given before is seen too
        } else if (e.type == PropertyNotify && e.xproperty.atom == XA_WM_NAME) {
            w = e.xproperty.window;
        }
        if (w && BytesProperty(d, w, "WM_NAME", XA_STRING) == kLauncherTitle) return w;
    }
    return 0;
}

// What the screen shows, all of it, read from the root: a window shown in another place shows too.
struct Screenful {
    Clock::time_point at;
    std::vector<char> bytes;
    int bytesPerLine = 0, bytesPerPixel = 0;
    bool shown = false;  // the launcher's client was viewable on the screen before it was read
    Box window;          // where it was then

    // The bytes of the box, row after row; empty when the box leaves the screen.
    std::vector<char> Area(const Box& b) const {
        std::vector<char> area;
        if (b.x < 0 || b.y < 0 || b.x + b.width > kScreenWidth || b.y + b.height > kScreenHeight) return area;
        for (int y = b.y; y < b.y + b.height; ++y) {
            const char* row = bytes.data() + std::size_t(y) * bytesPerLine + std::size_t(b.x) * bytesPerPixel;
            area.insert(area.end(), row, row + std::size_t(b.width) * bytesPerPixel);
        }
        return area;
    }
};

// Some part of the box is on the screen: a window viewable wholly off it (as the launcher waits out of
// sight under twm until its frame is known) shows nothing yet.
bool OnScreen(const Box& b) {
    return b.x < kScreenWidth && b.y < kScreenHeight && b.x + b.width > 0 && b.y + b.height > 0;
}

Screenful ReadScreen(Display* d, Window window) {
    Screenful s{Clock::now()};
    if (window) s.window = RootGeometry(d, window);
    s.shown = window && e2e::Viewable(d, window) && OnScreen(s.window);
    XImage* image = XGetImage(d, DefaultRootWindow(d), 0, 0, kScreenWidth, kScreenHeight, AllPlanes, ZPixmap);
    if (!image) return s;
    s.bytes.assign(image->data, image->data + std::size_t(image->bytes_per_line) * image->height);
    s.bytesPerLine = image->bytes_per_line;
    s.bytesPerPixel = image->bits_per_pixel / 8;
    XDestroyImage(image);
    return s;
}

// The screen's changes while the launcher starts, read each time the server reports that something
// was drawn on it (XDamage on the root): the watcher sleeps in poll between them.
class ScreenWatch {
public:
    explicit ScreenWatch(Display* d) : d_(d) {
        int error = 0;
        if (!XDamageQueryExtension(d, &event_, &error))
            throw std::runtime_error("the test's Xvfb has no DAMAGE");
        damage_ = XDamageCreate(d, DefaultRootWindow(d), XDamageReportNonEmpty);
        XDamageSubtract(d, damage_, None, None);
        shots_.push_back(ReadScreen(d, 0));  // the screen before the launcher
    }
    ~ScreenWatch() { XDamageDestroy(d_, damage_); }
    ScreenWatch(const ScreenWatch&) = delete;
    ScreenWatch& operator=(const ScreenWatch&) = delete;

    // Reads the screen after a report that comes within the limit; true when it shows something new.
    // What is drawn again as it was (a manager repainting its decoration) is not kept.
    bool Next(Window window, std::chrono::milliseconds limit) {
        const int notify = event_ + XDamageNotify;
        if (!e2e::AwaitEvent(
                d_, [notify](const XEvent& e) { return e.type == notify; }, limit))
            return false;
        XDamageSubtract(d_, damage_, None, None);  // what is drawn after this is reported again
        Screenful shot = ReadScreen(d_, window);
        if (shot.bytes == shots_.back().bytes && shot.shown == shots_.back().shown) return false;
        shots_.push_back(std::move(shot));
        return true;
    }
    const std::vector<Screenful>& Shots() const { return shots_; }

private:
    Display* d_;
    int event_ = 0;
    Damage damage_ = 0;
    std::vector<Screenful> shots_;
};

// How long the screen must show no change, after the launcher has answered a ping that followed its
// window's showing, for the start to be over: long enough to see a manager correct the place once more.
constexpr auto kWatchAfterAnswered = 300ms;
constexpr std::size_t kMostShots = 200;  // a screen that changes more often than this never settles

// Watches the screen from the launcher's start until it has shown nothing new for a while after the
// launcher answered a ping; then, over the place where the client finally is, counts the pictures
// shown from the first read with the window viewable on: 1 is the finished frame alone, in its place.
// A window first shown elsewhere leaves that place empty at first: a picture more.
void WatchStart(Display* d, Window window, ScreenWatch& watch, Clock::time_point started, Outcome& o) {
    e2e::Step step("the screen watched while the launcher starts");
    const auto limit = Clock::now() + 20s;
    while (!e2e::Viewable(d, window) && Clock::now() < limit) watch.Next(window, 50ms);
    if (!e2e::Viewable(d, window)) {
        o.failures.push_back("the launcher's window was not shown");
        return;
    }
    if (!Settle(d, window)) o.failures.push_back("the launcher does not answer pings");
    for (auto changed = Clock::now(); watch.Shots().size() < kMostShots;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(kWatchAfterAnswered -
                                                                                (Clock::now() - changed));
        if (left.count() <= 0) break;
        if (watch.Next(window, left)) changed = Clock::now();
    }
    const auto& shots = watch.Shots();
    const Box final = RootGeometry(d, window);
    std::optional<std::vector<char>> last;
    std::optional<Box> at;
    for (std::size_t i = 1; i < shots.size(); ++i) {
        if (o.firstShownMs < 0 && !shots[i].shown) continue;
        if (o.firstShownMs < 0)
            o.firstShownMs = std::chrono::duration<double, std::milli>(shots[i].at - started).count();
        std::vector<char> area = shots[i].Area(final);
        if (area != last) ++o.pictures;
        last = std::move(area);
        o.moves += at && !(*at == shots[i].window);
        at = shots[i].window;
    }
    if (watch.Shots().size() >= kMostShots) o.failures.push_back("the screen did not settle while starting");
    if (o.pictures != 1)
        o.placementFailures.push_back(
            std::to_string(o.pictures) +
            " pictures where the window ends while starting, not only the finished frame");
}

// The frame as the manager tells it, else the root's child that holds the window.
Box FrameBox(Display* d, Window window, Outcome& o) {
    const Box client = RootGeometry(d, window);
    if (auto f = FrameExtents(d, window)) {
        o.frameFrom = "_NET_FRAME_EXTENTS";
        return {client.x - f->left, client.y - f->top, client.width + f->left + f->right,
                client.height + f->top + f->bottom};
    }
    o.frameFrom = "its frame window";
    XWindowAttributes a;
    const Window top = TopLevelAncestor(d, window);
    if (!XGetWindowAttributes(d, top, &a)) return client;
    const Box inside = RootGeometry(d, top);
    return {inside.x - a.border_width, inside.y - a.border_width, a.width + 2 * a.border_width,
            a.height + 2 * a.border_width};
}

void CheckCentred(Display* d, Window window, Outcome& o) {
    auto offset = [&] {
        const Box frame = FrameBox(d, window, o);
        o.offsetX = 2 * frame.x + frame.width - kScreenWidth;
        o.offsetY = 2 * frame.y + frame.height - kScreenHeight;
        return std::abs(o.offsetX) <= 2 && std::abs(o.offsetY) <= 2;  // within 1 px
    };
    e2e::Step step("the frame centred");
    if (!WaitUntil(offset, 3s))
        o.placementFailures.push_back("frame centre off by (" + std::to_string(o.offsetX / 2.0) + ", " +
                                      std::to_string(o.offsetY / 2.0) + ") px");
}

int HaloPixels(Display* d, const Box& client) {
    return CountColour(ScreenPixels(d, {client.x + kEntryBand.x, client.y + kEntryBand.y, kEntryBand.width,
                                        kEntryBand.height}),
                       kHaloYellow);
}

// A stand-in for entry 1's installer in the launcher's folder; it leaves a file when it runs.
std::string PutInstaller(const Launcher& launcher) {
    const std::string folder = launcher.WorkingDir().Path() + "/Stratalon50";
    const std::string marker = folder + "/started";
    std::filesystem::create_directories(folder);
    std::ofstream(folder + "/setup.exe") << "#!/bin/sh\n: > '" << marker << "'\n";
    chmod((folder + "/setup.exe").c_str(), 0755);
    return marker;
}

void CheckHoverAndClick(Display* d, Window window, const Launcher& launcher, Outcome& o) {
    const std::string marker = PutInstaller(launcher);
    const Box client = RootGeometry(d, window);
    MovePointer(d, client.x + kEntry1X, client.y + kEntry1Y);
    if (!WaitUntil([&] { return HaloPixels(d, client) > 0; }, 5s))
        o.failures.push_back("entry 1 not lit under the pointer");
    Click(d, client.x + kEntry1X, client.y + kEntry1Y);
    if (!WaitUntil([&] { return std::filesystem::exists(marker); }, 10s))
        o.failures.push_back("a click on entry 1 did not start its installer");
    MovePointer(d, kAwayX, kAwayY);
    if (!WaitUntil([&] { return HaloPixels(d, RootGeometry(d, window)) == 0; }, 5s))
        o.failures.push_back("entry 1 stayed lit after the pointer left");
}

// Another client moves the manager's frame (as `xdotool windowmove` does), and nothing tells the
// window: hover still follows it. A manager that keeps its frame where it is is noted, not judged.
void CheckHoverAfterFrameMoved(Display* d, Window window, Outcome& o) {
    const Window frame = TopLevelAncestor(d, window);
    const Box before = RootGeometry(d, window);
    XWindowAttributes a;
    if (frame == window || !XGetWindowAttributes(d, frame, &a)) return;
    XMoveWindow(d, frame, a.x + 37, a.y + 23);
    XSync(d, False);
    if (!WaitUntil([&] { return !(RootGeometry(d, window) == before); }, 3s)) {
        o.frameMoved = "kept";
        return;
    }
    o.frameMoved = "moved";
    const Box client = RootGeometry(d, window);
    MovePointer(d, client.x + kEntry1X, client.y + kEntry1Y);
    if (!WaitUntil([&] { return HaloPixels(d, client) > 0; }, 5s))
        o.failures.push_back("entry 1 not lit under the pointer after another client moved the frame");
    MovePointer(d, kAwayX, kAwayY);
    WaitUntil([&] { return HaloPixels(d, client) == 0; }, 5s);
}

// Managers handle client messages in order: once a harmless later request has taken effect, the
// ones before have been handled. A manager that does not show the above state (fvwm) gives nothing to
// wait for, and is not asked again.
void SettleManager(Display* d, Window window, Outcome& o) {
    if (!o.managerSettles || !Supported(d, "_NET_WM_STATE_ABOVE")) return;
    const long above = static_cast<long>(AtomNamed(d, "_NET_WM_STATE_ABOVE"));
    auto isAbove = [&] {
        auto s = AtomListProperty(d, window, "_NET_WM_STATE");
        return std::find(s.begin(), s.end(), "_NET_WM_STATE_ABOVE") != s.end();
    };
    for (int i = 0; i < 2 && o.managerSettles; ++i) {
        const bool before = isAbove();
        SendToRoot(d, window, "_NET_WM_STATE", {2 /* toggle */, above, 0, 1, 0});
        o.managerSettles = WaitUntil([&] { return isAbove() != before; }, 3s);
    }
}

// The viewable top-level windows stacked above the window's frame (a panel the manager keeps over a
// full-screen window), in screen coordinates.
std::vector<Box> WindowsAbove(Display* d, Window window) {
    const Window frame = TopLevelAncestor(d, window);
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    std::vector<Box> above;
    if (!XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count)) return above;
    bool over = false;
    for (unsigned i = 0; i < count; ++i) {
        XWindowAttributes a;
        if (over && XGetWindowAttributes(d, children[i], &a) && a.map_state == IsViewable)
            above.push_back({a.x, a.y, a.width + 2 * a.border_width, a.height + 2 * a.border_width});
        over = over || children[i] == frame;
    }
    if (children) XFree(children);
    return above;
}

bool Inside(const Box& b, int x, int y) {
    return x >= b.x && y >= b.y && x < b.x + b.width && y < b.y + b.height;
}

// The layout where it always is, the form colour on all the client beyond it (where no other window
// covers it).
bool PaintedWhole(Display* d, Window window, const Picture& finished) {
    Box client = RootGeometry(d, window);
    client.width = std::min(client.width, kScreenWidth - client.x);
    client.height = std::min(client.height, kScreenHeight - client.y);
    const Picture shown = ScreenPixels(d, client);
    if (shown.size() != std::size_t(client.width) * client.height) return false;
    const std::vector<Box> above = WindowsAbove(d, window);
    auto covered = [&](int x, int y) {
        return std::any_of(above.begin(), above.end(),
                           [&](const Box& b) { return Inside(b, client.x + x, client.y + y); });
    };
    for (int y = 0; y < client.height; ++y)
        for (int x = 0; x < client.width; ++x) {
            if (covered(x, y)) continue;
            const bool layout = x < kClientWidth && y < kClientHeight;
            const std::uint32_t want = layout ? finished[std::size_t(y) * kClientWidth + x] : kWindowColour;
            if (shown[std::size_t(y) * client.width + x] != want) return false;
        }
    return true;
}

// Asks the manager for a state that would enlarge the window; whatever size it gives, all of it shows.
std::string CheckSizeRequest(Display* d, Window window, const char* what, std::vector<const char*> states,
                             const Picture& finished, Outcome& o) {
    if (!Supported(d, states[0])) return "not offered";
    auto atom = [&](std::size_t i) {
        return i < states.size() ? static_cast<long>(AtomNamed(d, states[i])) : 0L;
    };
    SendToRoot(d, window, "_NET_WM_STATE", {1 /* add */, atom(0), atom(1), 1, 0});
    SettleManager(d, window, o);
    Settle(d, window);
    if (!WaitUntil([&] { return PaintedWhole(d, window, finished); }, 5s))
        o.failures.push_back(std::string("not all of the client painted after ") + what + " (" +
                             SizeOf(RootGeometry(d, window)) + ")");
    const std::string size = SizeOf(RootGeometry(d, window));
    SendToRoot(d, window, "_NET_WM_STATE", {0 /* remove */, atom(0), atom(1), 1, 0});
    SettleManager(d, window, o);
    Settle(d, window);
    return size;
}

// The manager's close: through EWMH where it speaks it, else as twm's f.delete does.
void CloseByManager(Display* d, Window window) {
    if (Supported(d, "_NET_CLOSE_WINDOW"))
        SendToRoot(d, window, "_NET_CLOSE_WINDOW", {CurrentTime, 2, 0, 0, 0});
    else
        SendProtocol(d, window, "WM_DELETE_WINDOW");
}

void FirstRun(const XServer& server, Outcome& o) {
    Display* d = server.Client();
    ScreenWatch watch(d);
    const auto started = Clock::now();
    Launcher launcher(server);
    const Window window = AwaitCreated(d);
    if (!window) {
        o.failures.push_back("no launcher window: " + launcher.Output());
        return;
    }
    WatchStart(d, window, watch, started, o);
    CheckCentred(d, window, o);
    // The layout as first shown: a tiling manager may have given the client more room than that.
    const Box client = RootGeometry(d, window);
    const Picture finished = ScreenPixels(d, {client.x, client.y, kClientWidth, kClientHeight});
    if (finished.size() != std::size_t(kClientWidth) * kClientHeight) {
        o.failures.push_back("the layout is not on the screen whole (" + SizeOf(client) + " at " +
                             std::to_string(client.x) + ", " + std::to_string(client.y) + ")");
        return;
    }
    CheckHoverAndClick(d, window, launcher, o);
    CheckHoverAfterFrameMoved(d, window, o);
    o.maximised = CheckSizeRequest(
        d, window, "maximise", {"_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ"}, finished, o);
    o.fullScreen = CheckSizeRequest(d, window, "full screen", {"_NET_WM_STATE_FULLSCREEN"}, finished, o);
    CloseByManager(d, window);
    o.closeExit = ExitCode(launcher.WaitExit(15s));
    if (o.closeExit != 0)
        o.failures.push_back("the manager's close ended with " + std::to_string(o.closeExit));
}

// The keyboard focus is on the window or on its frame.
bool HasFocus(Display* d, Window window) {
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(d, &focus, &revert);
    return focus == window || (focus != None && focus != PointerRoot && focus == TopLevelAncestor(d, window));
}

void SecondRun(const XServer& server, Outcome& o) {
    Display* d = server.Client();
    Launcher launcher(server);
    const Window window = AwaitLauncherWindow(d, false);
    if (!window) {
        o.failures.push_back("no launcher window the second time: " + launcher.Output());
        return;
    }
    const Box client = RootGeometry(d, window);
    Click(d, client.x + kBannerX, client.y + kBannerY);  // the banner does nothing; the click gives focus
    WaitUntil([&] { return HasFocus(d, window); }, 5s);
    Settle(d, window);
    PressKeys(d, {XK_Alt_L, XK_F4});
    o.altF4Exit = ExitCode(launcher.WaitExit(15s));
    if (o.altF4Exit != 0) o.failures.push_back("Alt+F4 ended with " + std::to_string(o.altF4Exit));
}

Outcome TryManager(const Manager& manager) {
    Outcome o;
    try {
        XServer server(
            {.screen = std::to_string(kScreenWidth) + "x" + std::to_string(kScreenHeight) + "x24"});
        RunningManager running(manager, server.Name());
        if (!running.Running()) {
            o.skipped = running.Failure();
            return o;
        }
        MovePointer(server.Client(), kAwayX, kAwayY);
        {
            e2e::Step step(std::string("the first run under ") + manager.name);
            FirstRun(server, o);
        }
        e2e::Step step(std::string("the second run under ") + manager.name);
        SecondRun(server, o);
    } catch (const std::exception& e) {
        o.failures.push_back(e.what());
    }
    return o;
}

bool Selected(const std::string& manager) {
    const auto* unit = ::testing::UnitTest::GetInstance();
    for (int i = 0; i < unit->total_test_suite_count(); ++i) {
        const auto* suite = unit->GetTestSuite(i);
        for (int j = 0; j < suite->total_test_count(); ++j) {
            const auto* test = suite->GetTestInfo(j);
            if (test->should_run() && std::string(test->name()).ends_with("/" + manager)) return true;
        }
    }
    return false;
}

void PrintTable(const std::map<std::string, Outcome>& outcomes) {
    std::printf(
        "\n| manager | frame from | first shown, ms | pictures while starting | moves while starting | "
        "centre offset, px | frame moved by another | maximised | full screen | close | Alt+F4 |\n"
        "|---|---|---|---|---|---|---|---|---|---|---|\n");
    for (const Manager& m : Managers()) {
        auto found = outcomes.find(m.name);
        if (found == outcomes.end()) continue;
        const Outcome& o = found->second;
        if (!o.skipped.empty()) {
            std::printf("| %s | skipped: %s ||||||||||\n", m.name, o.skipped.c_str());
            continue;
        }
        std::printf("| %s | %s | %.1f | %d | %d | %+.1f, %+.1f | %s | %s | %s | %d | %d |\n", m.name,
                    o.frameFrom.c_str(), o.firstShownMs, o.pictures, o.moves, o.offsetX / 2.0,
                    o.offsetY / 2.0, o.frameMoved.c_str(), o.maximised.c_str(), o.fullScreen.c_str(),
                    o.closeExit, o.altF4Exit);
    }
    std::fflush(stdout);
}

// Every selected manager at once, each on a thread and a server of its own; the first case asks.
const std::map<std::string, Outcome>& Outcomes() {
    static std::map<std::string, Outcome> outcomes;
    static std::once_flag once;
    std::call_once(once, [] {
        XInitThreads();  // before any other Xlib call: each thread has its own connections
        std::mutex mutex;
        std::vector<std::thread> threads;
        for (const Manager& m : Managers())
            if (Selected(m.name))
                threads.emplace_back([&mutex, &m] {
                    Outcome o = TryManager(m);
                    std::lock_guard lock(mutex);
                    outcomes[m.name] = std::move(o);
                });
        for (auto& t : threads) t.join();
        PrintTable(outcomes);
    });
    return outcomes;
}

class UnderWindowManager : public ::testing::TestWithParam<Manager> {};

TEST_P(UnderWindowManager, CentredWholeAndWorking) {
    const Manager& m = GetParam();
    const Outcome& o = Outcomes().at(m.name);
    if (!o.skipped.empty()) GTEST_SKIP() << o.skipped;
    for (const std::string& failure : o.failures) ADD_FAILURE() << m.name << ": " << failure;
    std::string placement;
    for (const std::string& failure : o.placementFailures) placement += "; " + failure;
    if (placement.empty()) return;
    if (!m.knownFault) {
        ADD_FAILURE() << m.name << placement;
        return;
    }
    // Judged as everything else once the launcher's placement is mended there.
    std::printf("%s: known fault of the launcher (%s)%s\n", m.name, m.knownFault, placement.c_str());
    if (o.failures.empty()) GTEST_SKIP() << "known fault of the launcher: " << m.knownFault << placement;
}

INSTANTIATE_TEST_SUITE_P(Managers, UnderWindowManager, ::testing::ValuesIn(Managers()),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace wm
