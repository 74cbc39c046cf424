// The program under fault, end to end under a private Xvfb: the server going away while it runs, no
// display to open, a thousand installer starts, and installer paths that are not programs.
#include <gtest/gtest.h>

#include "Harness.h"
#include "common/XQuery.h"

#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <fcntl.h>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <fstream>
#include <thread>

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

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

std::size_t LinesIn(const fs::path& file) {
    std::ifstream in(file);
    std::size_t lines = 0;
    for (std::string line; std::getline(in, line);) ++lines;
    return lines;
}

// A display number no server on this machine uses.
std::string FreeDisplay() {
    for (int n = 917; n < 1017; ++n) {
        const std::string sock = "/tmp/.X11-unix/X" + std::to_string(n);
        const std::string lock = "/tmp/.X" + std::to_string(n) + "-lock";
        if (!fs::exists(sock) && !fs::exists(lock)) return ":" + std::to_string(n);
    }
    return ":1016";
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
    ASSERT_TRUE(exit.exited) << "still running or killed by signal " << exit.signal << "; stderr: "
                             << launcher.Stderr();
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
                      NoDisplayCase{"ServerJustGone",
                                    [] {
                                        Xvfb gone;
                                        std::string name = gone.Name();
                                        gone.Kill(SIGKILL);
                                        return std::optional(name);
                                    }}),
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
    EXPECT_LE(residentAfter, residentBefore + kResidentGrowthKiB) << "VmRSS " << residentBefore << " kB before, "
                                                         << residentAfter << " kB after";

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

    ClickAt(x, window, kEntryX, kEntryY);
    std::this_thread::sleep_for(600ms);  // past the double-click time: the second is a click of its own
    ClickAt(x, window, kEntryX, kEntryY);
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
                      PathCase{"DanglingLink",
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
TEST(SilentServer, LauncherGivesUpWithAMessageAndExitCodeOne) {
    // Xlib tries the abstract socket "@/tmp/.X11-unix/X<n>" first; the kernel completes connections to
    // a listening socket without accept(), so the program connects and waits for the setup reply.
    const std::string display = FreeDisplay();
    const std::string address = "/tmp/.X11-unix/X" + display.substr(1);
    int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(listener, 0);
    sockaddr_un name = {};
    name.sun_family = AF_UNIX;
    std::memcpy(name.sun_path + 1, address.data(), address.size());
    const socklen_t length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + address.size());
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&name), length), 0) << std::strerror(errno);
    ASSERT_EQ(listen(listener, 4), 0);

    Medium medium;
    Launcher launcher(medium, display);
    const Exit exit = launcher.WaitExit(60s);
    close(listener);
    ASSERT_TRUE(exit.exited) << "still waiting for a server that never answers";
    EXPECT_EQ(exit.code, 1);
    const std::string err = launcher.Stderr();
    EXPECT_TRUE(Contains(err, "setup: ") && Contains(err, display)) << err;
}
