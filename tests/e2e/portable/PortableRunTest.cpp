// The launchers media ship, end to end on a private Xvfb, on the libraries of several systems: this
// machine's; Debian 11's, which they were built against (glibc 2.31, libX11 1.7.2), through the
// sysroot's own loader; the arm64 launcher under qemu-aarch64 on the arm64 sysroot's libraries; and,
// where root has made it, inside a whole Debian 11 userland (scripts/debian11/run). Each shows the
// headless render's first frame, lights entry 1 under the pointer, starts its installer on a click,
// ends with 0 on Exit and with 1 after the "Application Error" box.
#include <gtest/gtest.h>

#include <X11/keysym.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>

#include "AppHarness.h"

namespace apptest {
namespace {

namespace fs = std::filesystem;

constexpr const char* kLauncherTitle = "Stratalon Setup Launcher";
constexpr std::uint32_t kYellow = Rgb(255, 255, 0);  // the hot entry's halo
// A point on entry 1 and on the Exit entry, and the bands the entries' glyphs and captions fill.
constexpr Point kEntry1 = {226 + 60, 83 + 13}, kExit = {226 + 60, 254 + 13};
constexpr int kBandLeft = 226, kBandWidth = 400, kBandHeight = 26;
constexpr int kBandTops[] = {83, 126, 169, 211, 254};

// The media live under the source tree, which the Debian 11 userland sees at the same path.
const bool kMediaInTheSourceTree = [] {
    fs::create_directories(PORTABLE_SCRATCH);
    return setenv("TMPDIR", PORTABLE_SCRATCH, 1) == 0;
}();

// How a launcher is started on the medium, and why it cannot be here (nullptr: it can).
struct Userland {
    const char* name;
    const char* program;
    const char* noformProgram;
    const char* launcherName;  // its name on a medium
    std::vector<std::string> (*command)(const std::string& launcher);
    const char* (*unavailable)();
};

bool OnPath(const char* tool) {
    return std::system(("command -v " + std::string(tool) + " >/dev/null 2>&1").c_str()) == 0;
}

// The sysroot's loader, told to take libraries from the sysroot only (not this machine's cache).
std::vector<std::string> SysrootLoader(const std::string& sysroot, const std::string& loader,
                                       const std::string& triple) {
    return {sysroot + loader, "--inhibit-cache", "--library-path",
            sysroot + "/lib/" + triple + ":" + sysroot + "/usr/lib/" + triple};
}

const Userland kUserlands[] = {
    {"ThisMachine", PORTABLE_PROGRAM, PORTABLE_NOFORM_PROGRAM, "setup",
     [](const std::string& launcher) { return std::vector<std::string>{launcher}; },
     []() -> const char* { return nullptr; }},
    {"Debian11Libraries", PORTABLE_PROGRAM, PORTABLE_NOFORM_PROGRAM, "setup",
     [](const std::string& launcher) {
         auto command =
             SysrootLoader(PORTABLE_SYSROOT_X86_64, "/lib64/ld-linux-x86-64.so.2", "x86_64-linux-gnu");
         command.push_back(launcher);
         return command;
     },
     []() -> const char* { return nullptr; }},
    {"Arm64", PORTABLE_AARCH64_PROGRAM, PORTABLE_AARCH64_NOFORM_PROGRAM, "setup-aarch64",
     [](const std::string& launcher) {
         return std::vector<std::string>{"qemu-aarch64", "-L", PORTABLE_SYSROOT_AARCH64, launcher};
     },
     []() -> const char* {
         return OnPath("qemu-aarch64") ? nullptr
                                       : "no qemu-aarch64 here to run the arm64 launcher (qemu-user)";
     }},
    {"Debian11Userland", PORTABLE_PROGRAM, PORTABLE_NOFORM_PROGRAM, "setup",
     [](const std::string&) {
         return std::vector<std::string>{DEBIAN11_RUN, "./setup"};
     },
     []() -> const char* {
         if (geteuid() != 0) return "running inside the Debian 11 userland needs root (chroot)";
         if (!fs::exists(DEBIAN11_USERLAND "/.setup-userland"))
             return "no Debian 11 userland (scripts/debian11/userland makes one, as root)";
         return nullptr;
     }},
};

// The first frame as the headless backend draws it: 0x00RRGGBB rows.
const std::vector<std::uint32_t>& HeadlessFirstFrame() {
    static const std::vector<std::uint32_t> frame = [] {
        const std::string file = std::string(PORTABLE_SCRATCH) + "/first-frame-" + std::to_string(getpid());
        std::vector<std::uint32_t> pixels;
        if (std::system(("'" RENDER_PROGRAM "' --first-frame '" + file + "'").c_str()) == 0) {
            std::ifstream in(file, std::ios::binary);
            std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
            pixels.resize(bytes.size() / sizeof(std::uint32_t));
            std::copy(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(pixels.size() * 4),
                      reinterpret_cast<char*>(pixels.data()));
        }
        fs::remove(file);
        return pixels;
    }();
    return frame;
}

class PortableRun : public ::testing::TestWithParam<Userland> {
protected:
    void SetUp() override {
        ASSERT_TRUE(kMediaInTheSourceTree);
        if (const char* reason = GetParam().unavailable()) GTEST_SKIP() << reason;
        MovePointer(X(), 0, 0);  // off the window, which opens centred under the pointer's start
        rootShape_ = e2e::CurrentCursor(X());
    }

    Display* X() const { return server_.Client(); }

    // The program copied onto the medium as its launcher, and started there; with the kernel's
    // close_range refused and descriptor 7 inherited when asked.
    std::unique_ptr<Program> Start(const char* program, bool withoutCloseRange = false) {
        const std::string launcher = medium_.Path() + "/" + GetParam().launcherName;
        fs::copy_file(program, launcher, fs::copy_options::overwrite_existing);
        std::vector<std::string> command = GetParam().command(launcher);
        if (withoutCloseRange) command.insert(command.begin(), WITHOUT_CLOSE_RANGE);
        const std::vector<std::string> arguments(command.begin() + 1, command.end());
        return std::make_unique<Program>(command[0], medium_.Path(), server_.Name(),
                                         medium_.Scratch() + "/stderr.txt", arguments);
    }

    // The launcher window once it shows its first frame; 0 when it does not within the limit.
    Window AwaitLauncher(std::chrono::milliseconds limit = 20s) {
        const Window window = AwaitWindow(X(), kLauncherTitle, limit);
        if (!window) return 0;
        return WaitUntil([&] { return Differences(window).empty(); }, limit) ? window : 0;
    }

    // The client points that differ from the headless first frame, as "x,y #screen/#headless".
    std::vector<std::string> Differences(Window window) {
        XWindowAttributes a;
        if (!XGetWindowAttributes(X(), window, &a)) return {"no window"};
        const auto& expected = HeadlessFirstFrame();
        if (expected.size() != static_cast<std::size_t>(a.width) * a.height) return {"size differs"};
        const Point origin = ClientOrigin(X(), window);
        const auto shown = ScreenPixels(X(), origin.x, origin.y, a.width, a.height);
        std::vector<std::string> differences;
        for (std::size_t i = 0; i < shown.size() && differences.size() < 5; ++i)
            if (shown[i] != expected[i])
                differences.push_back(std::to_string(i % a.width) + "," + std::to_string(i / a.width) + " " +
                                      Hex(shown[i]) + "/" + Hex(expected[i]));
        return differences;
    }

    // Halo pixels in each entry's band.
    std::vector<long> YellowPerEntry(Window window) {
        const Point origin = ClientOrigin(X(), window);
        std::vector<long> counts;
        for (int top : kBandTops) {
            auto band = ScreenPixels(X(), origin.x + kBandLeft, origin.y + top, kBandWidth, kBandHeight);
            counts.push_back(std::count(band.begin(), band.end(), kYellow));
        }
        return counts;
    }

    void ClickClient(Window window, Point p) {
        const Point origin = ClientOrigin(X(), window);
        Click(X(), origin.x + p.x, origin.y + p.y);
    }

    XServer server_;
    Medium medium_;
    e2e::PointerImage rootShape_;
};

TEST_P(PortableRun, ShowsTheHeadlessFirstFrame) {
    ASSERT_FALSE(HeadlessFirstFrame().empty()) << "the render tool drew nothing";
    auto program = Start(GetParam().program);
    const Window window = AwaitWindow(X(), kLauncherTitle, 20s);
    ASSERT_NE(window, 0u) << "no launcher window; stderr: " << program->Stderr();
    std::vector<std::string> differences;
    const bool same = WaitUntil([&] { return (differences = Differences(window)).empty(); }, 10s);
    std::string shown;
    for (const auto& d : differences) shown += "\n  " + d;
    EXPECT_TRUE(same) << "pixels differ (screen/headless):" << shown;
}

// Its first frame goes out before the map (drawn at build time, or painted where the build could not
// draw it): the first look at the window once it is viewable finds the whole frame.
TEST_P(PortableRun, TheFirstLookAtTheShownWindowFindsTheWholeFirstFrame) {
    ASSERT_FALSE(HeadlessFirstFrame().empty()) << "the render tool drew nothing";
    auto program = Start(GetParam().program);
    const Window window = AwaitWindow(X(), kLauncherTitle, 20s);
    ASSERT_NE(window, 0u) << "no launcher window; stderr: " << program->Stderr();
    std::string shown;
    for (const auto& d : Differences(window)) shown += "\n  " + d;
    EXPECT_TRUE(shown.empty()) << "pixels differ (screen/headless):" << shown;
}

TEST_P(PortableRun, HoverLightsEntryOneAlone) {
    auto program = Start(GetParam().program);
    const Window window = AwaitLauncher();
    ASSERT_NE(window, 0u) << "no launcher window with its first frame; stderr: " << program->Stderr();
    EXPECT_EQ(YellowPerEntry(window), std::vector<long>(5, 0)) << "an entry is lit before the pointer comes";
    const Point origin = ClientOrigin(X(), window);
    MovePointer(X(), origin.x + kEntry1.x, origin.y + kEntry1.y);
    std::vector<long> lit;
    EXPECT_TRUE(WaitUntil([&] { return (lit = YellowPerEntry(window))[0] > 0; }))
        << "entry 1 does not light; stderr: " << program->Stderr();
    EXPECT_EQ(std::count(lit.begin() + 1, lit.end(), 0L), 4) << "another entry lights too";
    // The entry's hand cursor, made from two bitmaps: the requests that aborted in libX11 1.7.2.
    EXPECT_TRUE(WaitUntil([&] { return e2e::CurrentCursor(X()) != rootShape_; }))
        << "the pointer keeps the root's shape";
    EXPECT_TRUE(program->Running()) << program->Stderr();
}

TEST_P(PortableRun, ClickOnEntryOneStartsItsInstallerAndExitEndsWithZero) {
    auto program = Start(GetParam().program);
    const Window window = AwaitLauncher();
    ASSERT_NE(window, 0u) << "no launcher window with its first frame; stderr: " << program->Stderr();
    ClickClient(window, kEntry1);
    const std::vector<std::string> started = {"Stratalon50||" + medium_.Path()};
    EXPECT_TRUE(WaitUntil([&] { return medium_.LogLines() == started; }))
        << "installer log: " << medium_.LogLines().size() << " lines; stderr: " << program->Stderr();
    EXPECT_TRUE(program->Running());
    ClickClient(window, kExit);
    EXPECT_EQ(program->WaitExit(), std::optional<int>(0)) << program->Stderr();
    EXPECT_EQ(program->Stderr(), "");
}

// On a kernel without close_range (RHEL 8's 4.18) the launcher falls back to walking /proc/self/fd, or,
// without /proc as in the Debian 11 userland here, every descriptor below the limit. Under qemu the
// filter refuses the emulator's own call, which the arm64 launcher then sees refused.
TEST_P(PortableRun, OnAKernelWithoutCloseRangeTheInstallerStartsWithoutTheLaunchersDescriptors) {
    const std::string log = medium_.Path() + "/descriptors.log";
    {
        std::ofstream script(medium_.Path() + "/Stratalon50/setup.exe", std::ios::trunc);
        script << "#!/bin/sh\nif (true >&7) 2>/dev/null; then echo inherited; else echo clean; fi >> '" << log
               << "'\n";
    }
    auto program = Start(GetParam().program, true);
    const Window window = AwaitLauncher();
    ASSERT_NE(window, 0u) << "no launcher window with its first frame; stderr: " << program->Stderr();
    ClickClient(window, kEntry1);
    std::string seen;
    EXPECT_TRUE(WaitUntil([&] {
        std::ifstream in(log);
        return static_cast<bool>(std::getline(in, seen));
    })) << "the installer did not start; stderr: "
        << program->Stderr();
    EXPECT_EQ(seen, "clean") << "descriptor 7 reached the installer";
    ClickClient(window, kExit);
    EXPECT_EQ(program->WaitExit(), std::optional<int>(0)) << program->Stderr();
}

TEST_P(PortableRun, AStartUpFailureShowsApplicationErrorAndEndsWithOne) {
    auto program = Start(GetParam().noformProgram);
    const Window box = AwaitWindow(X(), "Application Error", 20s);
    ASSERT_NE(box, 0u) << "no \"Application Error\" box; stderr: " << program->Stderr();
    XWindowAttributes a;
    ASSERT_TRUE(XGetWindowAttributes(X(), box, &a));
    const Point origin = ClientOrigin(X(), box);
    // Painted: more than the one background colour.
    EXPECT_TRUE(WaitUntil([&] {
        auto pixels = ScreenPixels(X(), origin.x, origin.y, a.width, a.height);
        return std::any_of(pixels.begin(), pixels.end(), [&](std::uint32_t p) { return p != pixels[0]; });
    }));
    MovePointer(X(), origin.x + a.width / 2, origin.y + a.height / 2);
    Key(X(), XK_Return);
    EXPECT_EQ(program->WaitExit(), std::optional<int>(1));
    EXPECT_NE(program->Stderr().find("Resource TForm1 not found."), std::string::npos) << program->Stderr();
}

// Started through the sysroot's loader, the launcher gets every library from the sysroot, none from
// this machine: the run above is on Debian 11's libraries alone.
TEST(PortableLibraries, TheSysrootsLoaderTakesEveryLibraryFromTheSysroot) {
    auto command = SysrootLoader(PORTABLE_SYSROOT_X86_64, "/lib64/ld-linux-x86-64.so.2", "x86_64-linux-gnu");
    command.insert(command.end(), {"--list", PORTABLE_PROGRAM});
    std::string line;
    for (const std::string& word : command) line += "'" + word + "' ";
    std::string listed;
    if (std::FILE* pipe = popen((line + "2>&1").c_str(), "r")) {
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) listed.append(buffer, n);
        pclose(pipe);
    }
    std::istringstream in(listed);
    int libraries = 0;
    for (std::string entry; std::getline(in, entry);) {
        const auto arrow = entry.find("=> ");
        if (arrow == std::string::npos) continue;
        ++libraries;
        EXPECT_EQ(entry.compare(arrow + 3, std::strlen(PORTABLE_SYSROOT_X86_64), PORTABLE_SYSROOT_X86_64), 0)
            << "not from the sysroot: " << entry;
    }
    EXPECT_GE(libraries, 6) << listed;  // libc, libX11, libxcb, libX11-xcb, libXau, libXdmcp at least
}

INSTANTIATE_TEST_SUITE_P(Userlands, PortableRun, ::testing::ValuesIn(kUserlands),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace apptest
