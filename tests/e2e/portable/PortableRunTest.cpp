// The launcher media ship, end to end on a private Xvfb, in two userlands: inside the Debian 11 one it
// was built in (glibc 2.31, libX11 1.7.2; through scripts/debian11/run, which needs root) and on this
// machine's libraries. Both show the headless render's first frame, light entry 1 under the pointer,
// start its installer on a click, end with 0 on Exit and with 1 after the "Application Error" box.
#include <gtest/gtest.h>

#include <X11/extensions/Xfixes.h>
#include <X11/keysym.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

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

struct UserlandCase {
    const char* name;
    bool debian11;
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

class PortableRun : public ::testing::TestWithParam<UserlandCase> {
protected:
    void SetUp() override {
        ASSERT_TRUE(kMediaInTheSourceTree);
        if (GetParam().debian11) {
            ASSERT_EQ(geteuid(), 0u) << "running inside the Debian 11 userland needs root";
        }
        MovePointer(X(), 0, 0);  // off the window, which opens centred under the pointer's start
        rootShape_ = PointerShape();
    }

    // The pointer's image as the server shows it (XFixes): size, hot spot and ARGB pixels.
    std::vector<unsigned long> PointerShape() const {
        XFixesCursorImage* image = XFixesGetCursorImage(X());
        if (!image) return {};
        std::vector<unsigned long> shape = {image->width, image->height, image->xhot, image->yhot};
        shape.insert(shape.end(), image->pixels, image->pixels + image->width * image->height);
        XFree(image);
        return shape;
    }

    Display* X() const { return server_.Client(); }

    // The program copied onto the medium as its launcher, and started there; with the kernel's
    // close_range refused and descriptor 7 inherited when asked.
    std::unique_ptr<Program> Start(const char* program, bool withoutCloseRange = false) {
        const std::string launcher = medium_.Path() + "/setup";
        fs::copy_file(program, launcher, fs::copy_options::overwrite_existing);
        std::vector<std::string> command = {launcher};
        if (GetParam().debian11) command = {DEBIAN11_RUN, "./setup"};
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
    std::vector<unsigned long> rootShape_;
};

TEST_P(PortableRun, ShowsTheHeadlessFirstFrame) {
    ASSERT_FALSE(HeadlessFirstFrame().empty()) << "the render tool drew nothing";
    auto program = Start(PORTABLE_PROGRAM);
    const Window window = AwaitWindow(X(), kLauncherTitle, 20s);
    ASSERT_NE(window, 0u) << "no launcher window; stderr: " << program->Stderr();
    std::vector<std::string> differences;
    const bool same = WaitUntil([&] { return (differences = Differences(window)).empty(); }, 10s);
    std::string shown;
    for (const auto& d : differences) shown += "\n  " + d;
    EXPECT_TRUE(same) << "pixels differ (screen/headless):" << shown;
}

TEST_P(PortableRun, HoverLightsEntryOneAlone) {
    auto program = Start(PORTABLE_PROGRAM);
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
    EXPECT_TRUE(WaitUntil([&] { return PointerShape() != rootShape_; }))
        << "the pointer keeps the root's shape";
    EXPECT_TRUE(program->Running()) << program->Stderr();
}

TEST_P(PortableRun, ClickOnEntryOneStartsItsInstallerAndExitEndsWithZero) {
    auto program = Start(PORTABLE_PROGRAM);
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
// without /proc as in the Debian 11 userland here, every descriptor below the limit.
TEST_P(PortableRun, OnAKernelWithoutCloseRangeTheInstallerStartsWithoutTheLaunchersDescriptors) {
    const std::string log = medium_.Path() + "/descriptors.log";
    {
        std::ofstream script(medium_.Path() + "/Stratalon50/setup.exe", std::ios::trunc);
        script << "#!/bin/sh\nif (true >&7) 2>/dev/null; then echo inherited; else echo clean; fi >> '" << log
               << "'\n";
    }
    auto program = Start(PORTABLE_PROGRAM, true);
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
    auto program = Start(PORTABLE_NOFORM_PROGRAM);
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

INSTANTIATE_TEST_SUITE_P(Userlands, PortableRun,
                         ::testing::Values(UserlandCase{"Debian11", true},
                                           UserlandCase{"ThisMachine", false}),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace apptest
