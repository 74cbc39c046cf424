// The installer entries when their installer cannot start: the launcher says why in the application's
// box, one line captioned "Setup", and shows nothing when the installer started. The box is caught by
// the message box hook; the installers lie in a temporary current directory.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "LauncherFixture.h"
#include "win/MessageBox.h"

namespace {

namespace fs = std::filesystem;

struct Shown {
    std::string text, caption;
    win::UINT type = 0;
};

struct StartFailureCase {
    const char* what;
    std::string content;  // of Stratalon50/setup.exe (executable); none when empty
    bool noexecMedium;    // the installers' folder is a noexec mount
    const char* text;     // the box's line; none when empty
};

void PrintTo(const StartFailureCase& c, std::ostream* out) { *out << c.what; }

constexpr auto kExecutable = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec;

const StartFailureCase kCases[] = {
    {"missing", "", false, "Cannot start Stratalon50\\setup.exe: not found on this medium."},
    {"Windows program", "MZ\x90\n", false, "Cannot start Stratalon50\\setup.exe: it is a Windows program."},
    {"noexec medium", "\177ELF", true,
     "Cannot start Stratalon50\\setup.exe: this medium does not allow programs to run."},
    {"unknown format", "\x01\x02\n", false,
     "Cannot start Stratalon50\\setup.exe: it is not a program this system can run."},
    {"started", "#!/bin/sh\n", false, ""},
};

class LauncherStartFailureTest : public testing_support::LauncherTest,
                                 public ::testing::WithParamInterface<StartFailureCase> {
protected:
    void SetUp() override {
        LauncherTest::SetUp();
        std::string pattern = (fs::temp_directory_path() / "launcher-start-XXXXXX").string();
        medium_ = mkdtemp(pattern.data());
        saved_ = fs::current_path();
        fs::current_path(medium_);
        win::SetMessageBoxHook(
            [this](win::HWND, std::string_view text, std::string_view caption, win::UINT type) {
                shown_.push_back({std::string(text), std::string(caption), type});
                return win::IDOK;
            });
    }
    void TearDown() override {
        win::SetMessageBoxHook({});
        fs::current_path(saved_);
        if (mounted_) umount2(Folder().c_str(), MNT_DETACH);
        fs::remove_all(medium_);
        LauncherTest::TearDown();
    }
    fs::path Folder() const { return medium_ / "Stratalon50"; }
    bool MountNoexec() {
        fs::create_directory(Folder());
        mounted_ = mount("tmpfs", Folder().c_str(), "tmpfs", MS_NOEXEC, "size=1m") == 0;
        return mounted_;
    }

    fs::path medium_, saved_;
    bool mounted_ = false;
    std::vector<Shown> shown_;
};

TEST_P(LauncherStartFailureTest, SaysWhyInOneLineCaptionedSetup) {
    const StartFailureCase& c = GetParam();
    if (c.noexecMedium && !MountNoexec())
        GTEST_SKIP() << "cannot mount a noexec tmpfs here (needs root): " << std::strerror(errno);
    if (!c.content.empty()) {
        fs::create_directories(Folder());
        std::ofstream(Folder() / "setup.exe") << c.content;
        fs::permissions(Folder() / "setup.exe", kExecutable);
    }
    testing::internal::CaptureStderr();
    form->HotSpot1Click(form->HotSpot1);
    // The launcher carries on: the next click tries again and says so again.
    form->HotSpot1Click(form->HotSpot1);
    const std::string stderrLines = testing::internal::GetCapturedStderr();
    if (*c.text == '\0') {
        EXPECT_TRUE(shown_.empty()) << shown_.front().text;
        return;
    }
    ASSERT_EQ(shown_.size(), 2u);
    for (const Shown& box : shown_) {
        EXPECT_EQ(box.text, c.text);
        EXPECT_EQ(box.caption, "Setup");
        EXPECT_EQ(box.type, win::MB_OK | win::MB_ICONSTOP);
    }
    // The line on standard error stays, once for each click.
    EXPECT_TRUE(stderrLines.starts_with("setup: cannot start Stratalon50\\setup.exe: ")) << stderrLines;
    EXPECT_EQ(std::count(stderrLines.begin(), stderrLines.end(), '\n'), 2) << stderrLines;
}

INSTANTIATE_TEST_SUITE_P(Installers, LauncherStartFailureTest, ::testing::ValuesIn(kCases),
                         [](const auto& c) {
                             std::string name = c.param.what;
                             for (char& ch : name)
                                 if (ch == ' ') ch = '_';
                             return name;
                         });

}  // namespace
