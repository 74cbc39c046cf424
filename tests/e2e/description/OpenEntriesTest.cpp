// Entries beyond installers, through the real launcher on a private X server: a description whose
// entries open a document, a web page and the medium's folder, and start an installer with
// arguments. The launcher made from it runs from a medium folder while its current directory is
// elsewhere; a stand-in for the desktop's opener on PATH records what it is given, and the
// installer records its arguments. Without an opener the box says why.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <X11/keysym.h>

#include <regex>

#include "AppHarness.h"
#include "DescriptionSupport.h"

namespace descriptiontest {
namespace {

constexpr const char* kTitle = "Acme Tools Setup";
constexpr const char* kBoxTitle = "Acme Setup";
constexpr int kMenuLeft = 226, kEntryHalfHeight = 13;
constexpr int kRowTops[] = {83, 126, 169, 211, 254};

std::string Description() {
    std::string d = kValid;
    d = Replaced(d, "Command = TOOLS\\Setup", "Open = docs/user manual.PDF");
    d = Replaced(
        d, "Command = Docs\\setup",
        "Open = https://example.org/acme?lang=de&x=$(id)\n\n[Entry3]\nCaption = Browse the disc\nOpen = .\n\n"
        "[Entry4]\nCaption = Install in German\nCommand = Tools\\setup\n"
        "Arguments = --lang=de \"two words\" $HOME;ls \\\"q\\\"");
    return d;
}

// The description's launcher, built once in the tests' build tree (kept for later runs), and the
// medium folder it is copied into. Each case runs in a process of its own, side by side with the
// others: one at a time writes the shared description folder and makes its launcher, so that none
// reads a picture another is still writing.
class OpenEntries : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        const fs::path folder = fs::path(SETUP_BINARY_DIR) / "medium-tests" / "open-entries";
        fs::create_directories(folder);
        const int lock = open((folder.string() + ".lock").c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0644);
        ASSERT_GE(lock, 0);
        ASSERT_EQ(flock(lock, LOCK_EX), 0);
        for (const char* picture : {"banner.png", "product.png", "pressed.png", "icon.png"})
            fs::copy_file(kAcme / picture, folder / picture, fs::copy_options::overwrite_existing);
        std::ofstream(folder / "d.ini") << Description();
        scratch_ = new e2e::TempDir("open-entries");
        const std::string preview = scratch_->Path() + "/p.png";
        made_ = new mediumtest::Result(
            mediumtest::MakeMedium({"--config", (folder / "d.ini").string(), "--preview", preview},
                                   [] { setenv("CMAKE_BUILD_PARALLEL_LEVEL", "4", 1); }));
        std::smatch match;
        static const std::regex building("building the launcher for .* in (/[^\n]+)\n");
        if (made_->code == 0 && std::regex_search(made_->output, match, building)) tree_ = match[1].str();
        close(lock);
    }
    static void TearDownTestSuite() {
        delete made_;
        delete scratch_;
    }

    void SetUp() override {
        ASSERT_EQ(made_->code, 0) << made_->output;
        ASSERT_FALSE(tree_.empty()) << made_->output;
        fs::create_directories(medium_ / "Docs");
        fs::create_directories(medium_ / "Tools");
        fs::copy_file(tree_ + "/setup", medium_ / "setup");
        std::ofstream(medium_ / "Docs/User Manual.pdf") << "%PDF-1.4\n";
        WriteProgram(
            medium_ / "Tools/setup",
            "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$REPORT.part\" && mv \"$REPORT.part\" \"$REPORT\"\n");
        WriteProgram(
            bin_ / "xdg-open",
            "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$REPORT.part\" && mv \"$REPORT.part\" \"$REPORT\"\n");
    }
    static void WriteProgram(const fs::path& path, const std::string& text) {
        fs::create_directories(path.parent_path());
        std::ofstream(path) << text;
        fs::permissions(path, fs::perms::owner_all);
    }

    void StartLauncher(const std::string& path) {
        // Not in the medium: what an entry opens is found beside the launcher.
        launcher_ = e2e::StartProgram(
            {(medium_ / "setup").string()},
            {.dir = "/", .display = server_.Name(), .output = output_, .inChild = [this, path] {
                 setenv("PATH", path.c_str(), 1);
                 setenv("REPORT", report_.c_str(), 1);
                 setenv("HOME", "/nonexistent-home", 1);
             }});
        window_ = apptest::AwaitWindow(server_.Client(), kTitle);
        ASSERT_NE(window_, 0u) << e2e::ReadText(output_);
        origin_ = apptest::ClientOrigin(server_.Client(), window_);
    }

    // What the click on the row's entry handed over, one argument a line.
    std::string ClickAndRead(int row) {
        fs::remove(report_);
        apptest::Click(server_.Client(), origin_.x + kMenuLeft + 60,
                       origin_.y + kRowTops[row] + kEntryHalfHeight);
        if (!apptest::WaitUntil([&] { return fs::exists(report_); }))
            return "(nothing was started) " + e2e::ReadText(output_);
        return e2e::ReadText(report_);
    }

    static inline e2e::TempDir* scratch_ = nullptr;
    static inline mediumtest::Result* made_ = nullptr;
    static inline std::string tree_;
    e2e::TempDir dir_{"open-entries-medium"};
    fs::path medium_ = fs::path(dir_.Path()) / "ACME_TOOLS", bin_ = fs::path(dir_.Path()) / "bin";
    std::string report_ = dir_.Path() + "/report", output_ = dir_.Path() + "/output.txt";
    apptest::XServer server_;
    e2e::ChildProcess launcher_;
    Window window_ = 0;
    apptest::Point origin_{};
};

TEST_F(OpenEntries, OpenTheirDocumentPageAndFolderAndStartTheInstallerWithItsArguments) {
    StartLauncher(bin_.string() + ":/usr/bin:/bin");
    EXPECT_EQ(ClickAndRead(0), (medium_ / "Docs/User Manual.pdf").string() + "\n");
    EXPECT_EQ(ClickAndRead(1), "https://example.org/acme?lang=de&x=$(id)\n");
    EXPECT_EQ(ClickAndRead(2), medium_.string() + "\n");
    EXPECT_EQ(ClickAndRead(3), "--lang=de\ntwo words\n$HOME;ls\n\"q\"\n");
}

TEST_F(OpenEntries, WithoutAnOpenerTheBoxSaysWhy) {
    StartLauncher("/nonexistent-bin");
    apptest::Click(server_.Client(), origin_.x + kMenuLeft + 60, origin_.y + kRowTops[0] + kEntryHalfHeight);
    EXPECT_NE(apptest::AwaitWindow(server_.Client(), kBoxTitle), 0u) << e2e::ReadText(output_);
    EXPECT_TRUE(apptest::WaitUntil([&] {
        return e2e::ReadText(output_).find(
                   "setup: cannot open docs/user manual.PDF: No such file or directory") != std::string::npos;
    })) << e2e::ReadText(output_);
}

}  // namespace
}  // namespace descriptiontest
