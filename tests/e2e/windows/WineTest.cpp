// The Windows launcher (build-windows/setup.exe) end to end under Wine on a private Xvfb, driven by
// XTest: it shows the headless render's first frame at 96 and 144 ppi (Wine's LogPixels), lights
// entry 1 alone under the pointer with the hand cursor, starts a Windows installer from the medium's
// folder on a click, shows the reason box for an installer that is missing, a Linux script or a Linux
// program and keeps working, ends with 0 on Exit, Alt+F4 and a window manager's close, and takes the
// keys as the X11 launcher does; the image make-medium makes carries it. Without Wine or mingw-w64
// every case skips with the reason.
#include <gtest/gtest.h>

#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>

#include "AppHarness.h"
#include "HeadlessFrame.h"

namespace apptest {
namespace {

namespace fs = std::filesystem;

constexpr const char* kLauncherTitle = "Stratalon Setup Launcher";
constexpr const char* kBoxTitle = "Setup";           // the reason box carries the application's title
constexpr std::uint32_t kYellow = Rgb(255, 255, 0);  // the hot entry's halo
// Points of the 96-ppi window on entries 1 to 4 and Exit, and the bands the entries fill.
constexpr Point kEntry1 = {226 + 60, 83 + 13}, kEntry2 = {226 + 60, 126 + 13}, kEntry3 = {226 + 60, 169 + 13},
                kEntry4 = {226 + 60, 211 + 13}, kExit = {226 + 60, 254 + 13};
constexpr int kBandLeft = 226, kBandWidth = 400, kBandHeight = 26;
constexpr int kBandTops[] = {83, 126, 169, 211, 254};
constexpr struct { int width, height; } kScreen = {1024, 768};  // the harness's Xvfb

// The Wine loader, or empty when this machine has none.
std::string WineLoader() {
    for (const char* name : {"wine64", "wine"})
        for (const char* dir : {"/usr/bin", "/usr/local/bin"})
            if (fs::exists(fs::path(dir) / name)) return (fs::path(dir) / name).string();
    return fs::exists("/usr/lib/wine/wine64") ? "/usr/lib/wine/wine64" : "";
}

std::string Prefix(int dpi) { return std::string(SETUP_BINARY_DIR) + "/wineprefix-" + std::to_string(dpi); }

// A prefix of the case's own over the prepared one: the registry copied, the C: drive shared. Wine
// runs one server per prefix, which keeps one foreground window for all the programs it serves:
// cases running side by side on one prefix took each other's keys (and rewrote its registry).
std::string OwnPrefix(int dpi, const std::string& scratch) {
    const fs::path shared = Prefix(dpi), own = fs::path(scratch) / ("wineprefix-" + std::to_string(dpi));
    if (fs::exists(own)) return own.string();
    fs::create_directories(own / "dosdevices");
    for (const char* file : {".update-timestamp", "system.reg", "user.reg", "userdef.reg"})
        fs::copy_file(shared / file, own / file);
    fs::create_directory_symlink(shared / "drive_c", own / "drive_c");
    fs::create_directory_symlink("../drive_c", own / "dosdevices" / "c:");
    fs::create_directory_symlink("/", own / "dosdevices" / "z:");
    return own.string();
}

// Why the cases cannot run here; empty when they can.
std::string MissingForWine() {
    if (WineLoader().empty()) return "no Wine on this machine (Debian package wine64)";
    if (!fs::exists(WINDOWS_PROGRAM)) return "no " WINDOWS_PROGRAM " (mingw-w64: g++-mingw-w64-x86-64-posix)";
    if (!fs::exists(Prefix(96) + "/system.reg") || !fs::exists(Prefix(144) + "/system.reg"))
        return "no Wine prefixes in " SETUP_BINARY_DIR " (tests/e2e/windows/prepare-wine makes them)";
    return {};
}

using wintest::Frame;

const Frame& HeadlessFirstFrame(int dpi) {
    return wintest::HeadlessFirstFrame(dpi, kScreen.width, kScreen.height);
}

// The medium's path as a Windows program under Wine sees it.
std::string WindowsPath(const std::string& path) {
    std::string p = "Z:" + path;
    std::replace(p.begin(), p.end(), '/', '\\');
    return p;
}

// What a command writes on its standard output; empty when it fails.
std::string Output(const std::string& command) {
    std::string text;
    if (std::FILE* p = popen((command + " 2>/dev/null").c_str(), "r")) {
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, p)) > 0;) text.append(buffer, n);
        if (pclose(p) != 0) text.clear();
    }
    return text;
}

std::string Quoted(const std::string& s) { return "'" + s + "'"; }

// Ends the Wine server of a prefix and waits until it is gone: a server left waiting for programs
// would be found again by a prefix made later where this one was (it is known by the folder's inode).
void EndWineServer(const std::string& prefix) {
    const std::string server = fs::path(WineLoader()).parent_path().string() + "/wineserver";
    const std::string bin = fs::exists(server) ? server : "/usr/lib/wine/wineserver";
    Output("WINEPREFIX=" + Quoted(prefix) + " " + Quoted(bin) + " -k; WINEPREFIX=" + Quoted(prefix) + " " +
           Quoted(bin) + " -w");
}

int IgnoreError(Display*, XErrorEvent*) { return 0; }

// Reads of windows that Wine may destroy at any moment (a box that closes, a window it makes again):
// while one lives, an error for a gone window is no failure of the test's connection.
class ErrorsIgnored {
public:
    explicit ErrorsIgnored(Display* display) : display_(display) {
        XSync(display_, False);
        previous_ = XSetErrorHandler(IgnoreError);
    }
    ~ErrorsIgnored() {
        XSync(display_, False);
        XSetErrorHandler(previous_);
    }
    ErrorsIgnored(const ErrorsIgnored&) = delete;
    ErrorsIgnored& operator=(const ErrorsIgnored&) = delete;

private:
    Display* display_;
    int (*previous_)(Display*, XErrorEvent*) = nullptr;
};

bool ViewableWhileItLasts(Display* display, Window window) {
    ErrorsIgnored ignored(display);
    XWindowAttributes a;
    return XGetWindowAttributes(display, window, &a) && a.map_state == IsViewable;
}

// The hand cursor's size and hot spot, from its resource file's first directory entry.
e2e::PointerImage HandCursor() {
    std::ifstream in(SETUP_SOURCE_DIR "/resources/art/handpoint.cur", std::ios::binary);
    unsigned char head[14] = {};
    in.read(reinterpret_cast<char*>(head), sizeof head);
    const auto byteOr256 = [](unsigned char b) { return b ? int(b) : 256; };
    const auto word = [&](int at) { return head[at] | (head[at + 1] << 8); };
    return {byteOr256(head[6]), byteOr256(head[7]), word(10), word(12), {}};
}

class WineLauncher : public ::testing::Test {
protected:
    void SetUp() override {
        if (const std::string missing = MissingForWine(); !missing.empty()) GTEST_SKIP() << missing;
        fs::copy_file(WINDOWS_PROGRAM, medium_.Path() + "/setup.exe");
        for (const std::string& folder : Medium::InstallerFolders())
            fs::copy_file(WINDOWS_INSTALLER, medium_.Path() + "/" + folder + "/setup.exe",
                          fs::copy_options::overwrite_existing);
        MovePointer(X(), 0, 0);  // off the window, which opens centred
    }

    void TearDown() override {
        program_.reset();
        if (!prefix_.empty()) EndWineServer(prefix_);
    }

    Display* X() const { return server_.Client(); }

    // The launcher in the folder (the medium's unless told), under the prefix of the resolution.
    void Start(int dpi = 96, std::string folder = {}) {
        if (folder.empty()) folder = medium_.Path();
        prefix_ = OwnPrefix(dpi, medium_.Scratch());
        setenv("WINEPREFIX", prefix_.c_str(), 1);
        setenv("WINEDLLOVERRIDES", "mscoree,mshtml=", 1);
        setenv("WINEDEBUG", "-all", 1);
        program_ =
            std::make_unique<Program>(WineLoader(), folder, server_.Name(), medium_.Scratch() + "/stderr.txt",
                                      std::vector<std::string>{folder + "/setup.exe"});
        window_ = AwaitWindow(X(), kLauncherTitle, 30s);
        if (window_) origin_ = ClientOrigin(X(), window_);
    }

    // The client points that differ from the headless first frame, as "x,y #screen/#headless".
    std::vector<std::string> Differences(const Frame& expected) {
        XWindowAttributes a;
        if (!Attributes(a)) return {"no window"};
        if (a.width != expected.width || a.height != expected.height)
            return {"size " + std::to_string(a.width) + "x" + std::to_string(a.height) + ", headless " +
                    std::to_string(expected.width) + "x" + std::to_string(expected.height)};
        const auto shown = ScreenPixels(X(), origin_.x, origin_.y, a.width, a.height);
        std::vector<std::string> differences;
        for (std::size_t i = 0; i < shown.size() && differences.size() < 5; ++i)
            if (shown[i] != expected.pixels[i])
                differences.push_back(std::to_string(i % a.width) + "," + std::to_string(i / a.width) + " " +
                                      Hex(shown[i]) + "/" + Hex(expected.pixels[i]));
        return differences;
    }

    // The launcher window's attributes and client origin; when Wine has made the window again, the
    // new one's.
    bool Attributes(XWindowAttributes& a) {
        {
            ErrorsIgnored ignored(X());
            if (XGetWindowAttributes(X(), window_, &a) && a.map_state == IsViewable) {
                origin_ = ClientOrigin(X(), window_);
                return true;
            }
        }
        for (Window w : WindowsNamed(X(), kLauncherTitle)) window_ = w;
        return false;
    }

    // Waits for the launcher's first frame at 96 ppi, as the tests that go on from there need it.
    void StartShown() {
        Start();
        ASSERT_NE(window_, 0u) << "no launcher window; stderr: " << program_->Stderr();
        ASSERT_TRUE(WaitUntil([&] { return Differences(HeadlessFirstFrame(96)).empty(); }))
            << "the launcher does not show its first frame; stderr: " << program_->Stderr();
    }

    std::vector<long> YellowPerEntry() {
        std::vector<long> counts;
        for (int top : kBandTops) {
            auto band = ScreenPixels(X(), origin_.x + kBandLeft, origin_.y + top, kBandWidth, kBandHeight);
            counts.push_back(std::count(band.begin(), band.end(), kYellow));
        }
        return counts;
    }

    void MoveTo(Point p) { MovePointer(X(), origin_.x + p.x, origin_.y + p.y); }
    void ClickAt(Point p) { Click(X(), origin_.x + p.x, origin_.y + p.y); }
    std::string Started(const std::string& folder) const {
        return folder + "||" + WindowsPath(medium_.Path());
    }
    bool AwaitLog(const std::vector<std::string>& lines) {
        return WaitUntil([&] { return medium_.LogLines() == lines; });
    }
    std::string Log() const {
        std::string text;
        for (const std::string& line : medium_.LogLines()) text += "\n  " + line;
        return text;
    }

    XServer server_;
    Medium medium_;
    std::unique_ptr<Program> program_;
    std::string prefix_;  // the case's own Wine prefix (one per resolution), once a program was started
    Window window_ = 0;
    Point origin_;
};

class WineResolution : public WineLauncher, public ::testing::WithParamInterface<int> {};

TEST_P(WineResolution, ShowsTheHeadlessFirstFrame) {
    const int dpi = GetParam();
    Start(dpi);
    ASSERT_NE(window_, 0u) << "no launcher window; stderr: " << program_->Stderr();
    std::vector<std::string> differences;
    const bool same = WaitUntil([&] { return (differences = Differences(HeadlessFirstFrame(dpi))).empty(); });
    std::string shown;
    for (const auto& d : differences) shown += "\n  " + d;
    EXPECT_TRUE(same) << "pixels differ at " << dpi << " ppi (screen/headless):" << shown;
}

INSTANTIATE_TEST_SUITE_P(Ppi, WineResolution, ::testing::Values(96, 144));

// Lit under the pointer, with the hand cursor of our own resources; the window shows our icon.
TEST_F(WineLauncher, HoverLightsEntryOneAloneWithTheHandCursor) {
    StartShown();
    EXPECT_EQ(YellowPerEntry(), std::vector<long>(5, 0)) << "an entry is lit before the pointer comes";
    MoveTo(kEntry1);
    std::vector<long> lit;
    EXPECT_TRUE(WaitUntil([&] { return (lit = YellowPerEntry())[0] > 0; })) << "entry 1 does not light";
    EXPECT_EQ(std::count(lit.begin() + 1, lit.end(), 0L), 4) << "another entry lights too";
    const e2e::PointerImage hand = HandCursor();
    e2e::PointerImage shown;
    EXPECT_TRUE(WaitUntil([&] {
        shown = e2e::CurrentCursor(X());
        return shown.width == hand.width && shown.height == hand.height && shown.xhot == hand.xhot &&
               shown.yhot == hand.yhot;
    })) << "the pointer is not the hand: "
        << shown.width << "x" << shown.height;
    const auto icon = e2e::LongPropertyOnceSet(X(), window_, "_NET_WM_ICON", XA_CARDINAL);
    EXPECT_GE(icon.size(), 2u + 32 * 32) << "no 32x32 window icon";
}

TEST_F(WineLauncher, ClickOnEntryOneStartsItsInstallerInTheMediumsFolderAndExitEndsWithZero) {
    StartShown();
    ClickAt(kEntry1);
    EXPECT_TRUE(AwaitLog({Started("Stratalon50")}))
        << "installer log:" << Log() << "\nstderr: " << program_->Stderr();
    EXPECT_TRUE(program_->Running());
    ClickAt(kExit);
    EXPECT_EQ(program_->WaitExit(), std::optional<int>(0)) << program_->Stderr();
}

// The ways the launcher is ended from outside, each ending it with 0 as Exit does. (The session's end
// is not among them: `wineboot -e` ends the prefix's processes itself, whatever they answer.)
struct EndCase;

class WineEnds : public WineLauncher, public ::testing::WithParamInterface<EndCase> {
public:
    void AltF4() {
        MoveTo(kEntry1);  // the keyboard goes where the pointer is on a server without a window manager
        PressChord(X(), {XK_Alt_L, XK_F4});
    }
    // A window manager's close: Wine makes it the window's WM_CLOSE.
    void DeleteWindow() { e2e::SendProtocol(X(), window_, "WM_DELETE_WINDOW"); }
};

struct EndCase {
    const char* name;
    void (WineEnds::*end)();
};

void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }

TEST_P(WineEnds, WithZero) {
    StartShown();
    (this->*GetParam().end)();
    EXPECT_EQ(program_->WaitExit(), std::optional<int>(0)) << program_->Stderr();
}

const EndCase kEnds[] = {
    {"AltF4", &WineEnds::AltF4},
    {"WindowManagersClose", &WineEnds::DeleteWindow},
};
INSTANTIATE_TEST_SUITE_P(Ends, WineEnds, ::testing::ValuesIn(kEnds),
                         [](const auto& c) { return std::string(c.param.name); });

struct UnstartableCase {
    const char* name;
    Point entry;
    const char* folder;       // its installer
    const char* replacement;  // the file in the installer's place; nullptr: none at all
};

void PrintTo(const UnstartableCase& c, std::ostream* os) { *os << c.name; }

class WineUnstartable : public WineLauncher, public ::testing::WithParamInterface<UnstartableCase> {};

// The reason box comes, closes with Return, and the launcher goes on: entry 1 still starts.
TEST_P(WineUnstartable, ShowsTheReasonBoxAndTheLauncherGoesOn) {
    const UnstartableCase& c = GetParam();
    const std::string installer = medium_.Path() + "/" + c.folder + "/setup.exe";
    fs::remove(installer);
    if (c.replacement) fs::copy_file(c.replacement, installer);
    StartShown();
    ClickAt(c.entry);
    const Window box = AwaitWindow(X(), kBoxTitle, 15s);
    ASSERT_NE(box, 0u) << "no reason box; stderr: " << program_->Stderr();
    const Point boxOrigin = ClientOrigin(X(), box);
    MovePointer(X(), boxOrigin.x + 5, boxOrigin.y + 5);  // the keyboard goes to the box
    PressChord(X(), {XK_Return});
    EXPECT_TRUE(WaitUntil([&] { return !ViewableWhileItLasts(X(), box); })) << "the box stays";
    EXPECT_TRUE(program_->Running()) << program_->Stderr();
    ClickAt(kEntry1);
    EXPECT_TRUE(AwaitLog({Started("Stratalon50")})) << "entry 1 does not start after the box; log:" << Log();
    ClickAt(kExit);
    EXPECT_EQ(program_->WaitExit(), std::optional<int>(0)) << program_->Stderr();
}

const UnstartableCase kUnstartable[] = {
    {"MissingInstaller", kEntry2, "Win32client", nullptr},
    {"LinuxScript", kEntry3, "Ferrolinker11", SETUP_SOURCE_DIR "/app/autorun.sh"},
    {"LinuxProgram", kEntry4, "adobe", "/bin/true"},
};
INSTANTIATE_TEST_SUITE_P(Installers, WineUnstartable, ::testing::ValuesIn(kUnstartable),
                         [](const auto& c) { return std::string(c.param.name); });

struct KeyCase {
    const char* name;
    std::vector<Chord> keys;
    const char* started;      // the folder whose installer started (nullptr: none)
    std::optional<int> exit;  // the exit code, when the keys end the program
};

void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

// The X11 launcher's table (tests/e2e/app/KeyboardTest.cpp), its cases that start or end.
const KeyCase kKeyCases[] = {
    {"DownDownEnter", {{XK_Down}, {XK_Down}, {XK_Return}}, "Win32client", {}},
    {"UpWrapsAndEnterStartsEntry4", {{XK_Up}, {XK_Up}, {XK_Up}, {XK_Return}}, "adobe", {}},
    {"TabsAndSpace", {{XK_Tab}, {XK_Tab}, {XK_Tab}, {XK_space}}, "Ferrolinker11", {}},
    {"Digit3", {{XK_3}}, "Ferrolinker11", {}},
    {"ShiftTabToExitAndEnter", {{XK_Shift_L, XK_Tab}, {XK_Shift_L, XK_Tab}, {XK_Return}}, nullptr, 0},
    {"Digit5", {{XK_5}}, nullptr, 0},
    {"Escape", {{XK_Escape}}, nullptr, 0},
};

class WineKeys : public WineLauncher, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(WineKeys, StartAndEndAsOnX11) {
    const KeyCase& c = GetParam();
    StartShown();
    MoveTo({5, 5});  // on the banner, where nothing lights: the keyboard goes where the pointer is
    for (const Chord& chord : c.keys) PressChord(X(), chord);
    if (c.started) {
        EXPECT_TRUE(AwaitLog({Started(c.started)})) << "log:" << Log();
    }
    if (c.exit) {
        EXPECT_EQ(program_->WaitExit(), c.exit) << program_->Stderr();
        EXPECT_TRUE(medium_.LogLines().empty());
    } else {
        EXPECT_TRUE(program_->Running()) << program_->Stderr();
    }
}

INSTANTIATE_TEST_SUITE_P(Keys, WineKeys, ::testing::ValuesIn(kKeyCases),
                         [](const auto& c) { return std::string(c.param.name); });

// The program as Windows loads it: only DLLs that every Windows since 7 has, and the resources
// Explorer, the loader and the DPI scaling read (mingw's objdump and windres read it back).
TEST(WindowsProgram, ImportsOnlyTheSystemsDllsAndCarriesItsIconVersionAndManifest) {
    if (!fs::exists(WINDOWS_PROGRAM))
        GTEST_SKIP() << "no " WINDOWS_PROGRAM " (mingw-w64: g++-mingw-w64-x86-64-posix)";
    const std::string dump = Output("x86_64-w64-mingw32-objdump -p " + Quoted(WINDOWS_PROGRAM));
    std::set<std::string> dlls;
    for (std::size_t at = 0; (at = dump.find("DLL Name: ", at)) != std::string::npos;) {
        at += 10;
        dlls.insert(dump.substr(at, dump.find('\n', at) - at));
    }
    const std::set<std::string> everyWindows = {"KERNEL32.dll", "USER32.dll",   "GDI32.dll",
                                                "msvcrt.dll",   "ADVAPI32.dll", "SHELL32.dll"};
    EXPECT_TRUE(dlls.contains("USER32.dll")) << "no imports read";
    for (const std::string& dll : dlls) EXPECT_TRUE(everyWindows.contains(dll)) << dll;
    const std::string resources = Output("x86_64-w64-mingw32-windres -O rc -i " + Quoted(WINDOWS_PROGRAM));
    for (const char* part : {"\"MAINICON\"", "VERSIONINFO", "\"OriginalFilename\", \"setup.exe\"", "true/pm",
                             "PerMonitorV2,PerMonitor", "asInvoker"})
        EXPECT_NE(resources.find(part), std::string::npos) << part;
}

// One image for both systems: make-medium puts setup.exe and autorun.inf beside setup, and the
// image's setup.exe shows the window the headless display draws (as its setup does under X11).
TEST_F(WineLauncher, TheImagesSetupExeShowsTheHeadlessFirstFrame) {
    const std::string image = medium_.Scratch() + "/medium.iso", root = medium_.Scratch() + "/image";
    const std::string log = medium_.Scratch() + "/make-medium.log";
    ASSERT_EQ(std::system((Quoted(SETUP_SOURCE_DIR "/scripts/make-medium") + " " +
                           Quoted(SETUP_SOURCE_DIR "/examples/media") + " " + Quoted(image) + " --build " +
                           Quoted(SETUP_BINARY_DIR) + " >" + Quoted(log) + " 2>&1")
                              .c_str()),
              0)
        << Output("cat " + Quoted(log));
    ASSERT_EQ(std::system(("xorriso -osirrox on -indev " + Quoted(image) + " -extract / " + Quoted(root) +
                           " >/dev/null 2>&1")
                              .c_str()),
              0);
    EXPECT_TRUE(fs::exists(root + "/setup"));
    std::ifstream autorun(root + "/autorun.inf", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(autorun), {}),
              "[autorun]\r\nopen=setup.exe\r\nicon=setup.exe,0\r\nlabel=STRATALON\r\n");
    Start(96, root);
    ASSERT_NE(window_, 0u) << "no launcher window; stderr: " << program_->Stderr();
    EXPECT_TRUE(WaitUntil([&] { return Differences(HeadlessFirstFrame(96)).empty(); })) << program_->Stderr();
}

}  // namespace
}  // namespace apptest
