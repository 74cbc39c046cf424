// The program under fault, end to end under a private Xvfb: the server going away while it runs, no
// display to open, a thousand installer starts, installer paths that are not programs, memory running
// out, X resources that cannot be made, a parent that leaves descriptors closed or signals blocked, and
// installers that cannot start.
#include <gtest/gtest.h>

#include "Harness.h"
#include "common/XQuery.h"

#include <X11/extensions/XTest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <fcntl.h>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <fstream>

using namespace faults;
namespace fs = std::filesystem;

namespace {

// The first menu entry (its installer is Stratalon50\setup.exe), and a point on the product picture.
constexpr int kEntryX = 286, kEntryY = 96;
constexpr int kPictureX = 100, kPictureY = 180;
// The second entry (Win32client\setup.exe).
constexpr int kSecondEntryX = 286, kSecondEntryY = 139;

// Resident memory may grow this much over the thousand clicks: a few pages of heap, not a leak per
// click. Under AddressSanitizer freed memory is held in quarantine, so the bound is wider there.
#if defined(__SANITIZE_ADDRESS__)
constexpr long kResidentGrowthKiB = 64 * 1024;
#else
constexpr long kResidentGrowthKiB = 8 * 1024;
#endif

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

std::size_t LinesIn(const fs::path& file) {
    std::ifstream in(file);
    std::size_t lines = 0;
    for (std::string line; std::getline(in, line);) ++lines;
    return lines;
}

// A display number no server on this machine uses: above the numbers a SilentDisplay binds, which
// leave no file behind, so that a case running beside one never takes its number.
std::string FreeDisplay() {
    for (int n = 967; n < 1067; ++n) {
        const std::string sock = "/tmp/.X11-unix/X" + std::to_string(n);
        const std::string lock = "/tmp/.X" + std::to_string(n) + "-lock";
        if (!fs::exists(sock) && !fs::exists(lock)) return ":" + std::to_string(n);
    }
    return ":1066";
}

// A display whose server has just died: its socket file is still there, and nobody listens on it. The
// number is one FreeDisplay gives, never one a test's Xvfb may take meanwhile; the file goes when the
// test program ends.
std::string GoneServer() {
    static std::string name;
    static std::string path;
    if (name.empty()) {
        name = FreeDisplay();
        path = "/tmp/.X11-unix/X" + name.substr(1);
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address = {};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, path.data(), path.size());
        fs::create_directories("/tmp/.X11-unix");
        if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
            ADD_FAILURE() << "cannot bind " << path;
        close(fd);
        std::atexit([] { unlink(path.c_str()); });
    }
    return name;
}

}  // namespace

// ----- the server dies while the launcher runs

struct DeathCase {
    const char* name;
    int signal;
    bool buttonHeld;  // the left button down on the product picture when the server goes
};

class ServerDeath : public ::testing::TestWithParam<DeathCase> {};

TEST_P(ServerDeath, LauncherEndsPromptlyWithAMessageAndExitCodeOne) {
    const DeathCase& c = GetParam();
    Xvfb server;
    Medium medium;
    Launcher launcher(medium, server.Name());
    const Window window = FindViewable(server.Client(), kTitle, 20s);
    ASSERT_NE(window, 0u) << "no launcher window; its stderr: " << launcher.Stderr();
    if (c.buttonHeld) {
        ClickAt(server.Client(), window, kEntryX, kEntryY);  // a full click first: the loop is running
        PressAt(server.Client(), window, kPictureX, kPictureY);
    }

    server.Kill(c.signal);
    const Exit exit = launcher.WaitExit(15s);
    ASSERT_TRUE(exit.exited) << "still running or killed by signal " << exit.signal
                             << "; stderr: " << launcher.Stderr();
    EXPECT_EQ(exit.code, 1);
    const std::string err = launcher.Stderr();
    EXPECT_TRUE(Contains(err, "setup: ") && Contains(err, "lost the connection to the X server")) << err;
    EXPECT_TRUE(Contains(err, server.Name())) << "names the display: " << err;
}

INSTANTIATE_TEST_SUITE_P(Faults, ServerDeath,
                         ::testing::Values(DeathCase{"KilledWhileIdle", SIGKILL, false},
                                           DeathCase{"TerminatedWhileIdle", SIGTERM, false},
                                           DeathCase{"KilledWithTheButtonHeldOnThePicture", SIGKILL, true}),
                         [](const auto& test) { return std::string(test.param.name); });

// ----- no display to open

struct NoDisplayCase {
    const char* name;
    std::optional<std::string> (*display)();
};

class NoDisplay : public ::testing::TestWithParam<NoDisplayCase> {};

TEST_P(NoDisplay, LauncherEndsWithAMessageAndExitCodeOne) {
    Medium medium;
    const std::optional<std::string> display = GetParam().display();
    Launcher launcher(medium, display);
    const Exit exit = launcher.WaitExit(20s);
    ASSERT_TRUE(exit.exited) << "still running or killed by signal " << exit.signal;
    EXPECT_EQ(exit.code, 1);
    const std::string err = launcher.Stderr();
    EXPECT_TRUE(Contains(err, "setup: ") && Contains(err, "display")) << err;
    if (display) {
        EXPECT_TRUE(Contains(err, *display)) << "names the display: " << err;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Faults, NoDisplay,
    ::testing::Values(NoDisplayCase{"NoServerOnTheNumber", [] { return std::optional(FreeDisplay()); }},
                      NoDisplayCase{"DisplayUnset", [] { return std::optional<std::string>(); }},
                      NoDisplayCase{"MalformedName", [] { return std::optional<std::string>("no display"); }},
                      NoDisplayCase{"ServerJustGone", [] { return std::optional(GoneServer()); }}),
    [](const auto& test) { return std::string(test.param.name); });

// ----- a thousand installer starts

TEST(ManyStarts, AThousandClicksLeaveNoZombiesNoDescriptorsAndFlatMemory) {
    Xvfb server;
    Medium medium;
    const fs::path starts = medium.Dir() / "starts";
    medium.Script("Stratalon50/setup.exe", "echo started >> '" + starts.string() + "'");
    Launcher launcher(medium, server.Name());
    Display* x = server.Client();
    const Window window = FindViewable(x, kTitle, 20s);
    ASSERT_NE(window, 0u) << "no launcher window; its stderr: " << launcher.Stderr();

    // Quick clicks at one point pair up as double clicks, and only the first of a pair clicks: each
    // pair starts the installer at least once.
    auto settled = [&](std::size_t atLeast) {
        std::size_t last = 0;
        auto since = std::chrono::steady_clock::now();
        return WaitUntil(
            [&] {
                const std::size_t now = LinesIn(starts);
                if (now != last) last = now, since = std::chrono::steady_clock::now();
                return now >= atLeast && std::chrono::steady_clock::now() - since > 500ms &&
                       Children(launcher.Pid()).empty();
            },
            60s);
    };
    for (int i = 0; i < 20; ++i) ClickAt(x, window, kEntryX, kEntryY);
    ASSERT_TRUE(settled(10)) << LinesIn(starts) << " starts after 20 clicks; stderr: " << launcher.Stderr();
    const std::size_t warmStarts = LinesIn(starts);
    const int descriptorsBefore = OpenDescriptors(launcher.Pid());
    const long residentBefore = ResidentKiB(launcher.Pid());
    ASSERT_GT(descriptorsBefore, 0);
    ASSERT_GT(residentBefore, 0);

    constexpr int kClicks = 1000;
    for (int i = 0; i < kClicks; ++i) ClickAt(x, window, kEntryX, kEntryY);
    ASSERT_TRUE(settled(warmStarts + kClicks / 2))
        << LinesIn(starts) - warmStarts << " starts for " << kClicks << " clicks";
    EXPECT_LE(LinesIn(starts) - warmStarts, std::size_t(kClicks));

    EXPECT_TRUE(ZombieChildren(launcher.Pid()).empty());
    EXPECT_TRUE(Children(launcher.Pid()).empty()) << "the installers are not the launcher's children";
    EXPECT_LE(OpenDescriptors(launcher.Pid()), descriptorsBefore);
    const long residentAfter = ResidentKiB(launcher.Pid());
    EXPECT_LE(residentAfter, residentBefore + kResidentGrowthKiB)
        << "VmRSS " << residentBefore << " kB before, " << residentAfter << " kB after";

    e2e::SendProtocol(x, window, "WM_DELETE_WINDOW");
    const Exit exit = launcher.WaitExit(15s);
    ASSERT_TRUE(exit.exited);
    EXPECT_EQ(exit.code, 0);
}

// ----- installer paths that are not programs

struct PathCase {
    const char* name;
    void (*make)(const fs::path& installer);
};

class NotAProgram : public ::testing::TestWithParam<PathCase> {};

TEST_P(NotAProgram, AClickDoesNotHangAndTheWindowKeepsAnswering) {
    Xvfb server;
    Medium medium;
    const fs::path installer = medium.Dir() / "Stratalon50" / "setup.exe";
    fs::create_directories(installer.parent_path());
    GetParam().make(installer);
    // The second entry's installer proves that the clicks before it were handled.
    const fs::path marker = medium.Dir() / "second-started";
    medium.Script("Win32client/setup.exe", "echo started >> '" + marker.string() + "'");
    Launcher launcher(medium, server.Name());
    Display* x = server.Client();
    const Window window = FindViewable(x, kTitle, 20s);
    ASSERT_NE(window, 0u) << "no launcher window; its stderr: " << launcher.Stderr();

    // Each click says why in a box, which the user then closes; the second lands beside the first,
    // out of the square a double click lies in, so that it is a click of its own.
    const auto clickAndCloseTheBox = [&](int dx) {
        ClickAt(x, window, kEntryX + dx, kEntryY);
        const Window box = FindViewable(x, "Setup", 10s);
        ASSERT_NE(box, 0u) << "no box says why " << installer << " did not start";
        PressReturnIn(x, box);
        ASSERT_TRUE(WaitUntil([&] { return TopLevelWindows(x) == std::vector<Window>{window}; }, 10s));
    };
    clickAndCloseTheBox(0);
    clickAndCloseTheBox(5);
    ClickAt(x, window, kSecondEntryX, kSecondEntryY);
    EXPECT_TRUE(WaitUntil([&] { return LinesIn(marker) == 1; }, 15s))
        << "the launcher stopped handling input after the click on " << installer;
    e2e::SendProtocol(x, window, "WM_DELETE_WINDOW");
    const Exit exit = launcher.WaitExit(15s);
    ASSERT_TRUE(exit.exited) << "the window stopped answering; signal " << exit.signal;
    EXPECT_EQ(exit.code, 0);
    // Nothing was left reading the pipe.
    if (fs::is_fifo(installer)) {
        int fd = open(installer.c_str(), O_WRONLY | O_NONBLOCK);
        EXPECT_EQ(fd, -1) << "someone holds the named pipe open for reading";
        if (fd >= 0) close(fd);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Faults, NotAProgram,
    ::testing::Values(PathCase{"Directory", [](const fs::path& p) { fs::create_directories(p); }},
                      PathCase{
                          "DanglingLink",
                          [](const fs::path& p) { fs::create_symlink(p.parent_path() / "nowhere.exe", p); }},
                      PathCase{"NamedPipe", [](const fs::path& p) { ASSERT_EQ(mkfifo(p.c_str(), 0700), 0); }},
                      PathCase{"LinkToANamedPipe",
                               [](const fs::path& p) {
                                   ASSERT_EQ(mkfifo((p.parent_path() / "pipe").c_str(), 0700), 0);
                                   fs::create_symlink(p.parent_path() / "pipe", p);
                               }}),
    [](const auto& test) { return std::string(test.param.name); });

// ----- a display that accepts the connection and never answers

// A server that takes the connection but never answers (wedged or stopped): the launcher gives up.
// Xlib tries the abstract socket "@/tmp/.X11-unix/X<n>" first; the kernel completes connections to a
// listening socket without accept(), so a program connects and waits for the setup reply. Numbers
// another test holds already are passed over.
class SilentDisplay {
public:
    SilentDisplay() {
        for (int attempt = 0; attempt < 50 && listener_ < 0; ++attempt) {
            const int n = 917 + attempt;
            const std::string address = "/tmp/.X11-unix/X" + std::to_string(n);
            if (fs::exists(address) || fs::exists("/tmp/.X" + std::to_string(n) + "-lock")) continue;
            int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_un name = {};
            name.sun_family = AF_UNIX;
            std::memcpy(name.sun_path + 1, address.data(), address.size());
            const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + address.size());
            if (bind(fd, reinterpret_cast<sockaddr*>(&name), length) == 0 && listen(fd, 4) == 0) {
                listener_ = fd;
                name_ = ":" + std::to_string(n);
            } else {
                close(fd);
            }
        }
    }
    ~SilentDisplay() {
        if (listener_ >= 0) close(listener_);
    }
    bool Listening() const { return listener_ >= 0; }
    const std::string& Name() const { return name_; }

private:
    int listener_ = -1;
    std::string name_;
};

TEST(SilentServer, LauncherGivesUpWithAMessageAndExitCodeOne) {
    SilentDisplay silent;
    ASSERT_TRUE(silent.Listening()) << std::strerror(errno);
    const std::string& display = silent.Name();
    Medium medium;
    Launcher launcher(medium, display);
    const Exit exit = launcher.WaitExit(60s);
    ASSERT_TRUE(exit.exited) << "still waiting for a server that never answers";
    EXPECT_EQ(exit.code, 1);
    const std::string err = launcher.Stderr();
    EXPECT_TRUE(Contains(err, "setup: ") && Contains(err, display)) << err;
}

// ----- memory running out

struct MemoryCase {
    const char* name;
    void (*starve)();          // in the child: how memory runs out
    bool launcherWindowFails;  // the launcher window's surface is what cannot be had
};

// Whatever fails, every box that comes up is answered, and the program ends with exit code 1 after
// the "Application Error" box, never by an abort.
class OutOfMemory : public ::testing::TestWithParam<MemoryCase> {};

TEST_P(OutOfMemory, EndsInTheBoxesWithExitCodeOne) {
    const MemoryCase& c = GetParam();
    Xvfb server;
    Medium medium;
    Launcher launcher(medium, server.Name(), c.starve);
    Display* x = server.Client();
    TolerateVanishedWindows boxesComeAndGo;
    Exit exit;
    std::vector<std::string> boxes;
    auto ended = [&] { return (exit = launcher.WaitExit(0ms)).exited || exit.signal != 0; };
    for (int round = 0; round < 4 && !ended(); ++round) {
        Window box = 0;
        WaitUntil(
            [&] {
                for (Window w : TopLevelWindows(x))
                    for (const char* caption : {"Setup", "Application Error"})
                        if (e2e::Viewable(x, w) && e2e::FindInTree(x, w, caption) == w)
                            box = w, boxes.push_back(caption);
                return box != 0 || ended();
            },
            20s);
        if (!box) break;
        if (c.launcherWindowFails) {
            EXPECT_EQ(TopLevelWindows(x), std::vector<Window>{box})
                << "nothing of the launcher window stays on the server while \"" << boxes.back()
                << "\" is up";
        }
        PressReturnIn(x, box);
        WaitUntil([&] { return !e2e::Viewable(x, box); }, 5s);
    }
    if (!exit.exited && exit.signal == 0) exit = launcher.WaitExit(15s);
    ASSERT_TRUE(exit.exited) << "still running or killed by signal " << exit.signal
                             << "; stderr: " << launcher.Stderr();
    EXPECT_EQ(exit.code, 1);
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back(), "Application Error");
    const std::string err = launcher.Stderr();
    EXPECT_TRUE(Contains(err, "Exception std::bad_alloc in module setup at 00000000.\nstd::bad_alloc."))
        << err;
    EXPECT_FALSE(Contains(err, "terminate")) << err;
}

INSTANTIATE_TEST_SUITE_P(Faults, OutOfMemory,
                         ::testing::Values(
                             // At about 640 x 300 pixels (750 KB) the launcher window's surface is the
                             // program's only memory request of 512 KB or more. FormCreate needs the window
                             // first ("Setup" box), then the start-up itself ("Application Error").
                             MemoryCase{"NoMemoryForTheWindow",
                                        [] {
                                            setenv("LD_PRELOAD", FAIL_MMAP_LIBRARY, 1);
                                            setenv("SETUP_FAIL_MMAP", "524288", 1);
                                        },
                                        true},
                             // Xlib's allocation of the launcher window's GC fails: no GC (drawing with none
                             // would crash). Like its surface, FormCreate needs it first, then the start-up.
                             MemoryCase{"NoGcForTheWindow",
                                        [] {
                                            setenv("LD_PRELOAD", FAIL_X_RESOURCE_LIBRARY, 1);
                                            setenv("SETUP_FAIL_X", "XCreateGC", 1);
                                            setenv("SETUP_FAIL_X_WIDTH", "600", 1);
                                        },
                                        true},
                             // As a user's "ulimit -d 800" does.
                             MemoryCase{"DataSegmentOf800KiB",
                                        [] {
                                            rlimit data = {};
                                            getrlimit(RLIMIT_DATA, &data);
                                            data.rlim_cur = 800 * 1024;
                                            setrlimit(RLIMIT_DATA, &data);
                                        },
                                        false}),
                         [](const auto& test) { return std::string(test.param.name); });

// ----- the hand cursor cannot be made

// The server gives no id for the cursor's bitmaps: the hover that wants the hand shows the "Setup"
// box once, and the launcher carries on with the default pointer.
TEST(NoIdForTheCursor, TheSetupBoxComesOnceAndTheLauncherCarriesOn) {
    Xvfb server;
    Medium medium;
    Launcher launcher(medium, server.Name(), [] {
        setenv("LD_PRELOAD", FAIL_X_RESOURCE_LIBRARY, 1);
        setenv("SETUP_FAIL_X", "xcb_generate_id", 1);
    });
    Display* x = server.Client();
    TolerateVanishedWindows boxesComeAndGo;
    const Window window = FindViewable(x, kTitle, 20s);
    ASSERT_NE(window, 0u) << "no launcher window; its stderr: " << launcher.Stderr();
    auto setupBox = [&] {
        for (Window w : TopLevelWindows(x))
            if (w != window && e2e::Viewable(x, w) && e2e::FindInTree(x, w, "Setup") == w) return w;
        return Window(0);
    };
    auto hover = [&](int clientX, int clientY) {
        int rootX = 0, rootY = 0;
        Window child = 0;
        XTranslateCoordinates(x, window, DefaultRootWindow(x), clientX, clientY, &rootX, &rootY, &child);
        XTestFakeMotionEvent(x, -1, rootX, rootY, CurrentTime);
        XSync(x, False);
    };
    hover(kEntryX, kEntryY);  // onto entry 1, which wants the hand
    Window box = 0;
    WaitUntil([&] { return (box = setupBox()) != 0; }, 10s);
    ASSERT_NE(box, 0u) << "no \"Setup\" box; stderr: " << launcher.Stderr();
    PressReturnIn(x, box);
    ASSERT_TRUE(WaitUntil([&] { return !e2e::Viewable(x, box); }, 5s));
    // Entries wanting the hand again; a click would start an installer, whose failure has a box too.
    hover(kSecondEntryX, kSecondEntryY);
    hover(kEntryX, kEntryY);
    ASSERT_TRUE(e2e::Settle(x, window));
    EXPECT_EQ(setupBox(), 0u) << "the box came again";
    e2e::SendProtocol(x, window, "WM_DELETE_WINDOW");
    const Exit exit = launcher.WaitExit(15s);
    ASSERT_TRUE(exit.exited) << "still running or killed by signal " << exit.signal
                             << "; stderr: " << launcher.Stderr();
    EXPECT_EQ(exit.code, 0);
    EXPECT_FALSE(Contains(launcher.Stderr(), "terminate")) << launcher.Stderr();
}

// ----- a hostile parent

// Started with standard input, output and error closed, the program gets /dev/null in their place
// before it opens anything, runs, and ends cleanly on SIGTERM.
TEST(ClosedStandardDescriptors, TheLauncherRunsAndEndsCleanly) {
    Xvfb server;
    Medium medium;
    Launcher launcher(medium, server.Name(), [] {
        for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) close(fd);
    });
    ASSERT_NE(FindViewable(server.Client(), kTitle, 20s), 0u) << "no launcher window";
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd)
        EXPECT_EQ(fs::read_symlink("/proc/" + std::to_string(launcher.Pid()) + "/fd/" + std::to_string(fd)),
                  "/dev/null")
            << "descriptor " << fd;
    kill(launcher.Pid(), SIGTERM);
    const Exit exit = launcher.WaitExit(15s);
    ASSERT_TRUE(exit.exited) << "still running or killed by signal " << exit.signal;
    EXPECT_EQ(exit.code, 0);
}

// The signals the process ignores, from /proc/PID/status (SigIgn, a hexadecimal mask; bit n-1 is
// signal n).
bool Ignores(pid_t pid, int signal) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind("SigIgn:", 0) == 0)
            return (std::stoull(line.substr(7), nullptr, 16) >> (signal - 1)) & 1;
    return false;
}

struct InheritedSignal {
    const char* name;
    int signal;
    bool blocked;  // else ignored
};

class InheritedSignals : public ::testing::TestWithParam<InheritedSignal> {};

// A blocked signal is unblocked and ends the launcher cleanly; an ignored one stays ignored (nohup:
// closing the terminal leaves the launcher open), and the window's close still ends it cleanly.
TEST_P(InheritedSignals, EndTheLauncherCleanlyOrStayIgnored) {
    const InheritedSignal& c = GetParam();
    Xvfb server;
    Medium medium;
    Launcher launcher(medium, server.Name(), [&c] {
        if (c.blocked) {
            sigset_t set;
            sigemptyset(&set);
            sigaddset(&set, c.signal);
            sigprocmask(SIG_BLOCK, &set, nullptr);
        } else {
            signal(c.signal, SIG_IGN);
        }
    });
    const Window window = FindViewable(server.Client(), kTitle, 20s);
    ASSERT_NE(window, 0u) << "no launcher window; stderr: " << launcher.Stderr();
    EXPECT_EQ(Ignores(launcher.Pid(), c.signal), !c.blocked);
    kill(launcher.Pid(), c.signal);
    if (!c.blocked) e2e::SendProtocol(server.Client(), window, "WM_DELETE_WINDOW");
    const Exit exit = launcher.WaitExit(15s);
    ASSERT_TRUE(exit.exited) << "still running or killed by signal " << exit.signal;
    EXPECT_EQ(exit.code, 0);
}

INSTANTIATE_TEST_SUITE_P(Faults, InheritedSignals,
                         ::testing::Values(InheritedSignal{"TermBlocked", SIGTERM, true},
                                           InheritedSignal{"TermIgnored", SIGTERM, false},
                                           InheritedSignal{"HangUpBlocked", SIGHUP, true},
                                           InheritedSignal{"HangUpIgnored", SIGHUP, false}),
                         [](const auto& test) { return std::string(test.param.name); });

// Blocked, the alarm that bounds the wait for a server that never answers would never ring.
TEST(SilentServer, GivesUpAlsoWithTheAlarmInheritedBlocked) {
    SilentDisplay silent;
    ASSERT_TRUE(silent.Listening()) << std::strerror(errno);
    Medium medium;
    Launcher launcher(medium, silent.Name(), [] {
        sigset_t set;
        sigemptyset(&set);
        sigaddset(&set, SIGALRM);
        sigprocmask(SIG_BLOCK, &set, nullptr);
    });
    const Exit exit = launcher.WaitExit(60s);
    ASSERT_TRUE(exit.exited) << "still waiting for a server that never answers";
    EXPECT_EQ(exit.code, 1);
}

// ----- an installer that cannot start

TEST(FailedStart, SaysWhyInABoxAndOnStandardErrorAndTheWindowStays) {
    Xvfb server;
    Medium medium;
    fs::create_directories(medium.Dir() / "Stratalon50");
    Launcher launcher(medium, server.Name());
    Display* x = server.Client();
    const Window window = FindViewable(x, kTitle, 20s);
    ASSERT_NE(window, 0u) << "no launcher window; its stderr: " << launcher.Stderr();
    ClickAt(x, window, kEntryX, kEntryY);
    EXPECT_TRUE(WaitUntil([&] { return Contains(launcher.Stderr(), "\n"); }, 10s));
    EXPECT_EQ(launcher.Stderr(), "setup: cannot start Stratalon50\\setup.exe: No such file or directory\n");
    const Window box = FindViewable(x, "Setup", 10s);
    ASSERT_NE(box, 0u) << "no box says why";
    PressReturnIn(x, box);
    ASSERT_TRUE(WaitUntil([&] { return TopLevelWindows(x) == std::vector<Window>{window}; }, 10s))
        << "the box stays";
    e2e::SendProtocol(x, window, "WM_DELETE_WINDOW");
    const Exit exit = launcher.WaitExit(15s);
    ASSERT_TRUE(exit.exited);
    EXPECT_EQ(exit.code, 0);
}

// ----- screens of other depths

// What the launcher window shows on a 1024x768 screen of that depth, with the pointer away from it,
// decoded to 0x00RRGGBB; the window is closed again.
std::vector<std::uint32_t> LauncherOnScreen(const std::string& depth) {
    Xvfb server({.screen = "1024x768x" + depth});
    Display* x = server.Client();
    XTestFakeMotionEvent(x, -1, 0, 0, CurrentTime);
    XSync(x, False);
    Medium medium;
    Launcher launcher(medium, server.Name());
    const Window window = FindViewable(x, kTitle, 20s);
    if (!window) {
        ADD_FAILURE() << "no launcher window on the " << depth
                      << "-bit screen; stderr: " << launcher.Stderr();
        return {};
    }
    const e2e::Box box = e2e::RootGeometry(x, window);
    e2e::Settle(x, window);  // the idle run after the first frame has passed (and changed nothing)
    std::vector<std::uint32_t> pixels = e2e::ScreenPixels(x, box);
    e2e::SendProtocol(x, window, "WM_DELETE_WINDOW");
    const Exit exit = launcher.WaitExit(15s);
    EXPECT_TRUE(exit.exited && exit.code == 0) << "on the " << depth << "-bit screen";
    return pixels;
}

struct DepthCase {
    const char* depth;
    int tolerance;  // per channel; 8 bits: the 5-level colour cube that fits in Xvfb's colormap
};

class ScreenDepth : public ::testing::TestWithParam<DepthCase> {};

// The same picture as on a 24-bit screen, within the precision of the depth.
TEST_P(ScreenDepth, TheLauncherShowsItsWindowAsOn24Bits) {
    static const std::vector<std::uint32_t> reference = LauncherOnScreen("24");
    ASSERT_FALSE(reference.empty());
    const std::vector<std::uint32_t> shown = LauncherOnScreen(GetParam().depth);
    ASSERT_EQ(shown.size(), reference.size()) << "the window has another size";
    auto channel = [](std::uint32_t p, int shift) { return static_cast<int>((p >> shift) & 0xFF); };
    int wrong = 0;
    for (std::size_t i = 0; i < shown.size(); ++i)
        for (int shift : {16, 8, 0})
            if (std::abs(channel(shown[i], shift) - channel(reference[i], shift)) > GetParam().tolerance) {
                if (wrong++ == 0)
                    ADD_FAILURE() << std::hex << "pixel " << std::dec << i << ": 0x" << std::hex << shown[i]
                                  << " where 24 bits show 0x" << reference[i];
                break;
            }
    EXPECT_EQ(wrong, 0);
}

INSTANTIATE_TEST_SUITE_P(Faults, ScreenDepth,
                         ::testing::Values(DepthCase{"8", 33}, DepthCase{"15", 5}, DepthCase{"16", 5},
                                           DepthCase{"30", 1}),
                         [](const auto& test) { return "Depth" + std::string(test.param.depth); });
