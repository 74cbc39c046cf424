// Every kind of medium the launcher meets, each one started as desktops start it ("/bin/sh
// autorun.sh" in the medium's root, with a startup-notification id) by an ordinary user under a
// private Xvfb. The medium is the image scripts/make-medium makes, extracted and laid out with the
// modes each mount gives its files (this kernel may lack iso9660 and vfat): as on the ISO, as a FAT
// stick mounted with udisks' showexec, and on a noexec mount. Its installers are a script, a Windows
// program, a Linux program and a script without execute bits.
#include <gtest/gtest.h>

#include <grp.h>
#include <pwd.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <X11/keysym.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <tuple>
#include <vector>

#include "AppHarness.h"
#include "Commands.h"

namespace mediumtest {
namespace {

namespace fs = std::filesystem;
using apptest::Point;

constexpr const char* kLauncherTitle = "Stratalon Setup Launcher";
constexpr const char* kBoxTitle = "Setup";  // the application's title captions its boxes
constexpr const char* kStartupId = "medium-test-1 \"quoted\"_TIME42";

// Client points on the entries, and the rectangle of entry 4 (left, top, width, height).
constexpr Point kEntry1 = {286, 96}, kEntry2 = {286, 139}, kEntry3 = {286, 182}, kEntry4 = {286, 224};
constexpr Point kExit = {256, 267};
constexpr e2e::Box kEntry4Box = {226, 211, 348, 26}, kEntry1Box = {226, 83, 394, 26};
constexpr std::uint32_t kHighlight = 0xFFFF00;  // the caption's halo while the pointer is on it

// ---- The installers' folder and its images ----

constexpr auto kExecutable = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                             fs::perms::others_read | fs::perms::others_exec;
constexpr auto kReadable =
    fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read;

// A stand-in installer that says where it runs and whether it inherited the startup id.
std::string Announcing(const std::string& folder) {
    return "#!/bin/sh\necho \"" + folder + " started in $(pwd) startup id: ${DESKTOP_STARTUP_ID-none}\"\n";
}

void AddFile(const fs::path& at, const std::string& content, fs::perms perms) {
    fs::create_directories(at.parent_path());
    std::ofstream(at) << content;
    fs::permissions(at, perms);
}

// Entry 1 a script, entry 2 a Windows program, entry 3 a Linux program (the probe, which writes a
// report where WINEXEC_PROBE_REPORT says), entry 4 a script without execute bits.
void MakeInstallers(const fs::path& root) {
    AddFile(root / "Stratalon50/setup.exe", Announcing("Stratalon50"), kExecutable);
    AddFile(root / "Win32client/setup.exe", "MZ\x90\ntouch ran-a-windows-program\n", kExecutable);
    fs::create_directories(root / "Ferrolinker11");
    fs::copy_file(WINEXEC_PROBE, root / "Ferrolinker11/setup.exe");
    fs::permissions(root / "Ferrolinker11/setup.exe", kExecutable);
    AddFile(root / "adobe/setup.exe", Announcing("adobe"), kReadable);
}

// As a folder made under umask 077: everything the owner's only.
void MakeOwnerOnly(const fs::path& root) {
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const bool executable =
            entry.is_directory() || (entry.status().permissions() & fs::perms::owner_exec) != fs::perms::none;
        fs::permissions(entry.path(),
                        executable ? fs::perms::owner_all : fs::perms::owner_read | fs::perms::owner_write);
    }
}

enum class Image { Plain, FromOwnerOnlyFolder };

// The two images, each made once and extracted (modes as Rock Ridge gives them, owner root).
class Images {
public:
    Images() {
        for (const Image image : {Image::Plain, Image::FromOwnerOnlyFolder}) {
            const fs::path source = Folder(image) / "installers";
            MakeInstallers(source);
            if (image == Image::FromOwnerOnlyFolder) MakeOwnerOnly(source);
            const std::string iso = (Folder(image) / "medium.iso").string();
            const Result made = MakeMedium({source.string(), iso});
            if (made.code != 0) {
                errors_ += made.output;
                continue;
            }
            const Result extracted = ExtractImage(iso, Tree(image).string());
            if (extracted.code != 0) errors_ += extracted.output;
        }
    }
    const std::string& Errors() const { return errors_; }
    fs::path Tree(Image image) const { return Folder(image) / "extracted"; }

private:
    fs::path Folder(Image image) const {
        return fs::path(scratch_.Path()) / (image == Image::Plain ? "plain" : "owner-only");
    }
    e2e::TempDir scratch_{"media-images"};
    std::string errors_;
};

// ---- How each mount shows the files ----

using ModeRule = fs::perms (*)(const fs::directory_entry& entry);

fs::perms AsOnTheImage(const fs::directory_entry& entry) { return entry.symlink_status().permissions(); }

// udisks mounts FAT with showexec: files whose names end in .exe, .bat or .com are executable, every
// other file is not, for every user (0755 or 0644).
fs::perms FatShowexec(const fs::directory_entry& entry) {
    std::string extension = entry.path().extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    const bool executable =
        entry.is_directory() || extension == ".exe" || extension == ".bat" || extension == ".com";
    return executable ? kExecutable : kReadable;
}

// The user the medium is started by: an unused uid when the tests run as root, else the tests' own.
struct User {
    uid_t uid;
    gid_t gid;
    bool switchTo;
};

User OrdinaryUser() {
    if (geteuid() != 0) return {geteuid(), getegid(), false};
    uid_t uid = 61000;
    while (getpwuid(uid) != nullptr || getgrgid(uid) != nullptr) ++uid;
    return {uid, uid, true};
}

// Copies the tree, giving each entry the mode the mount would show; owned by the user where the mount
// says so (FAT: uid= of whoever mounted it), else by whoever copies.
void PlaceTree(const fs::path& from, const fs::path& to, ModeRule mode, const User* owner) {
    std::vector<std::pair<fs::path, fs::perms>> modes;
    for (const auto& entry : fs::recursive_directory_iterator(from)) {
        const fs::path target = to / fs::relative(entry.path(), from);
        if (entry.is_directory())
            fs::create_directory(target);
        else
            fs::copy_file(entry.path(), target);
        modes.emplace_back(target, mode(entry));
        if (owner) {
            EXPECT_EQ(lchown(target.c_str(), owner->uid, owner->gid), 0) << target;
        }
    }
    // Last, deepest first, so that a read-only folder is filled before it becomes read-only.
    for (auto it = modes.rbegin(); it != modes.rend(); ++it) fs::permissions(it->first, it->second);
}

// A noexec mount at the folder: a tmpfs, else a bind mount made noexec; false when neither is allowed.
bool MountNoexec(const fs::path& at, const fs::path& bindSource, std::string& why) {
    if (mount("tmpfs", at.c_str(), "tmpfs", MS_NOEXEC | MS_NOSUID | MS_NODEV, "size=64m,mode=0755") == 0)
        return true;
    why = std::string("tmpfs: ") + std::strerror(errno);
    fs::create_directory(bindSource);
    if (mount(bindSource.c_str(), at.c_str(), nullptr, MS_BIND, nullptr) == 0) {
        if (mount(nullptr, at.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_NOEXEC, nullptr) == 0) return true;
        why += std::string(", noexec bind mount: ") + std::strerror(errno);
        umount2(at.c_str(), MNT_DETACH);
        return false;
    }
    why += std::string(", bind mount: ") + std::strerror(errno);
    return false;
}

// ---- Startup notification, as a desktop's launcher sees it ----

// The messages broadcast on the root so far, each joined from its client messages.
std::vector<std::string> StartupMessages(Display* x) {
    const Atom begin = e2e::AtomNamed(x, "_NET_STARTUP_INFO_BEGIN"),
               more = e2e::AtomNamed(x, "_NET_STARTUP_INFO");
    std::map<Window, std::string> pieces;
    std::vector<std::string> messages;
    XSync(x, False);
    while (XPending(x) > 0) {
        XEvent event;
        XNextEvent(x, &event);
        if (event.type != ClientMessage || event.xclient.format != 8) continue;
        const Window from = event.xclient.window;
        if (event.xclient.message_type == begin)
            pieces[from].clear();
        else if (event.xclient.message_type != more || !pieces.contains(from))
            continue;
        std::string& text = pieces[from];
        text.append(event.xclient.data.b, sizeof event.xclient.data.b);
        if (const auto end = text.find('\0'); end != std::string::npos) {
            messages.push_back(text.substr(0, end));
            pieces.erase(from);
        }
    }
    return messages;
}

// ---- The table ----

struct Medium {
    const char* name;
    Image image;
    ModeRule mode;
    bool ownedByUser;
    bool noexec;
    bool linuxProgramStarts;
};

void PrintTo(const Medium& medium, std::ostream* out) { *out << medium.name; }

const Medium kMedia[] = {
    {"iso", Image::Plain, AsOnTheImage, false, false, true},
    {"fat_showexec", Image::Plain, FatShowexec, true, false, true},
    {"iso_from_owner_only_folder", Image::FromOwnerOnlyFolder, AsOnTheImage, false, false, true},
    {"noexec", Image::Plain, AsOnTheImage, false, true, false},
};

// The shells desktops run autorun.sh with: /bin/sh is dash on Debian and Ubuntu, bash on Fedora.
struct Shell {
    const char* name;
    std::vector<std::string> command;
};

void PrintTo(const Shell& shell, std::ostream* out) { *out << shell.name; }

const Shell kShells[] = {{"sh", {"/bin/sh"}}, {"bash_posix", {"bash", "--posix"}}};

class MediaTest : public ::testing::TestWithParam<std::tuple<Medium, Shell>> {
protected:
    static void SetUpTestSuite() { images_ = new Images; }
    static void TearDownTestSuite() {
        delete images_;
        images_ = nullptr;
    }

    void SetUp() override {
        ASSERT_TRUE(images_->Errors().empty()) << images_->Errors();
        fs::permissions(scratch_.Path(), kExecutable);  // the user passes through it
        fs::create_directory(medium_);
        const Medium& medium = std::get<Medium>(GetParam());
        if (medium.noexec) {
            std::string why;
            if (!MountNoexec(medium_, fs::path(scratch_.Path()) / "bind-source", why))
                GTEST_SKIP() << "no noexec mount can be made on this machine (" << why << ")";
            mounted_ = true;
        }
        PlaceTree(images_->Tree(medium.image), medium_, medium.mode, medium.ownedByUser ? &user_ : nullptr);
        for (const fs::path& own : {home_, runtime_}) {
            fs::create_directory(own);
            fs::permissions(own, fs::perms::owner_all);
            ASSERT_EQ(chown(own.c_str(), user_.uid, user_.gid), 0);
        }
        XSelectInput(server_.Client(), DefaultRootWindow(server_.Client()), PropertyChangeMask);
        XSync(server_.Client(), False);
    }
    void TearDown() override {
        autorun_.Stop(SIGKILL);
        if (mounted_) umount2(medium_.c_str(), MNT_DETACH);
    }

    // "/bin/sh autorun.sh" in the medium's root, as the user, in a desktop session's environment.
    void StartAutorun() {
        std::vector<std::string> command = std::get<Shell>(GetParam()).command;
        command.push_back("autorun.sh");
        autorun_ = e2e::ChildProcess(command, [&] {
            e2e::WriteStreamsTo(output_, {STDOUT_FILENO, STDERR_FILENO});
            if (chdir(medium_.c_str()) != 0) _exit(126);
            clearenv();
            setenv("PATH", "/usr/bin:/bin", 1);
            setenv("DISPLAY", server_.Name().c_str(), 1);
            setenv("HOME", home_.c_str(), 1);
            setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
            setenv("DESKTOP_STARTUP_ID", kStartupId, 1);
            setenv("WINEXEC_PROBE_REPORT", (home_ / "probe-report").c_str(), 1);
            if (user_.switchTo &&
                (setgroups(0, nullptr) != 0 || setgid(user_.gid) != 0 || setuid(user_.uid) != 0))
                _exit(125);
        });
    }
    std::optional<int> WaitExit() { return autorun_.WaitExit(std::chrono::seconds(10)); }
    std::string Output() const { return e2e::ReadText(output_); }
    bool AwaitOutput(const std::string& line) {
        return apptest::WaitUntil([&] { return Output().find(line) != std::string::npos; });
    }
    std::string Started(const std::string& folder) const {
        return folder + " started in " + medium_.string() + " startup id: none\n";
    }

    Display* X() const { return server_.Client(); }
    void ClickClient(Point p) { apptest::Click(X(), origin_.x + p.x, origin_.y + p.y); }
    bool Highlighted(const e2e::Box& entry) const {
        const auto pixels =
            e2e::ScreenPixels(X(), {origin_.x + entry.x, origin_.y + entry.y, entry.width, entry.height});
        return std::find(pixels.begin(), pixels.end(), kHighlight) != pixels.end();
    }
    // The box that says why an installer did not start: it is there, and Return closes it.
    bool BoxSaysWhyAndCloses() {
        const Window box = apptest::AwaitWindow(X(), kBoxTitle);
        if (box == 0) return false;
        const e2e::Box where = e2e::RootGeometry(X(), box);
        apptest::MovePointer(X(), where.x + where.width / 2, where.y + where.height / 2);
        apptest::Key(X(), XK_Return);
        // Looked for with the server grabbed: the box may go between two requests.
        return apptest::WaitUntil([&] { return apptest::WindowsNamed(X(), kBoxTitle).empty(); });
    }

    static inline Images* images_ = nullptr;
    User user_ = OrdinaryUser();
    e2e::TempDir scratch_{"media"};
    fs::path medium_ = scratch_.Path() + "/medium";
    fs::path home_ = scratch_.Path() + "/home", runtime_ = scratch_.Path() + "/run";
    std::string output_ = scratch_.Path() + "/output.txt";
    bool mounted_ = false;
    apptest::XServer server_;
    e2e::ChildProcess autorun_;  // the shell running autorun.sh
    Point origin_;
};

TEST_P(MediaTest, OrdinaryUserGetsTheWindowAndEachEntryStartsItsInstallerOrSaysWhy) {
    const Medium& medium = std::get<Medium>(GetParam());
    StartAutorun();
    const Window window = apptest::AwaitWindow(X(), kLauncherTitle);
    ASSERT_NE(window, 0u) << Output();
    origin_ = apptest::ClientOrigin(X(), window);
    EXPECT_EQ(e2e::BytesProperty(X(), window, "_NET_STARTUP_ID", e2e::AtomNamed(X(), "UTF8_STRING")),
              kStartupId);
    if (medium.noexec) {
        EXPECT_EQ(std::distance(fs::directory_iterator(runtime_), fs::directory_iterator{}), 1)
            << "the launcher runs from a private copy";
    }

    ClickClient(kEntry1);
    EXPECT_TRUE(AwaitOutput(Started("Stratalon50"))) << Output();
    ClickClient(kEntry3);
    if (medium.linuxProgramStarts)
        EXPECT_TRUE(apptest::WaitUntil([&] { return fs::exists(home_ / "probe-report"); })) << Output();
    else
        EXPECT_TRUE(BoxSaysWhyAndCloses()) << "the Linux program on a noexec medium";
    ClickClient(kEntry2);
    EXPECT_TRUE(BoxSaysWhyAndCloses()) << "the Windows program";

    // The launcher is as usable as before the box: hover, another start, the box again, Exit.
    apptest::MovePointer(X(), origin_.x + kEntry4.x, origin_.y + kEntry4.y);
    EXPECT_TRUE(apptest::WaitUntil([&] { return Highlighted(kEntry4Box) && !Highlighted(kEntry1Box); }));
    ClickClient(kEntry4);
    EXPECT_TRUE(AwaitOutput(Started("adobe"))) << "the script without execute bits; " << Output();
    ClickClient(kEntry2);
    EXPECT_TRUE(BoxSaysWhyAndCloses()) << "the Windows program, clicked again";
    ClickClient(kExit);
    EXPECT_EQ(WaitExit(), std::optional<int>(0)) << Output();

    EXPECT_EQ(Output().find("Win32client started"), std::string::npos) << Output();
    EXPECT_FALSE(fs::exists(medium_ / "ran-a-windows-program"));
    EXPECT_TRUE(fs::is_empty(runtime_)) << "the private copy outlived the launcher";
    // Completed once, by the first window shown, whatever other windows followed.
    EXPECT_EQ(StartupMessages(X()),
              std::vector<std::string>{R"(remove: ID="medium-test-1 \"quoted\"_TIME42")"});
}

// The session ending (SIGTERM to what the desktop started) ends the launcher however it was started,
// and leaves no copy of it behind.
TEST_P(MediaTest, EndingAutorunEndsTheLauncherAndLeavesNothingBehind) {
    StartAutorun();
    const Window window = apptest::AwaitWindow(X(), kLauncherTitle);
    ASSERT_NE(window, 0u) << Output();
    autorun_.Signal(SIGTERM);
    EXPECT_EQ(WaitExit(), std::optional<int>(0)) << Output();
    EXPECT_TRUE(apptest::WaitUntil([&] { return apptest::WindowsNamed(X(), kLauncherTitle).empty(); }));
    EXPECT_TRUE(fs::is_empty(runtime_)) << "the private copy outlived the launcher";
}

INSTANTIATE_TEST_SUITE_P(Mounts, MediaTest,
                         ::testing::Combine(::testing::ValuesIn(kMedia), ::testing::ValuesIn(kShells)),
                         [](const auto& test) {
                             return std::string(std::get<Medium>(test.param).name) + "_" +
                                    std::get<Shell>(test.param).name;
                         });

}  // namespace
}  // namespace mediumtest
