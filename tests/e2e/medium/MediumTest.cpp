// The medium of the sample installers (examples/media) made by scripts/make-medium: what the image
// holds, read back with xorriso, and the launcher extracted from it starting its own installer when
// entry 1 is clicked on a private X server.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "AppHarness.h"
#include "Commands.h"

namespace mediumtest {
namespace {

constexpr const char* kLauncherTitle = "Stratalon Setup Launcher";
constexpr apptest::Point kEntry1 = {226 + 60, 83 + 13};  // client point on the first menu entry

// One image and its extracted tree for each suite: making it installs the launcher.
class MediumTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        scratch_ = new e2e::TempDir("medium-e2e");
        image_ = scratch_->Path() + "/medium.iso";
        made_ = new Result(MakeMedium({SAMPLE_MEDIUM, image_}));
        extracted_ = scratch_->Path() + "/extracted";
        if (made_->code == 0) extraction_ = new Result(ExtractImage(image_, extracted_));
    }
    static void TearDownTestSuite() {
        delete made_;
        delete extraction_;
        delete scratch_;  // the image and the extracted tree with it
        made_ = extraction_ = nullptr;
        scratch_ = nullptr;
    }
    void SetUp() override {
        ASSERT_EQ(made_->code, 0) << made_->output;
        ASSERT_TRUE(extraction_ && extraction_->code == 0) << (extraction_ ? extraction_->output : "");
    }

    static inline e2e::TempDir* scratch_ = nullptr;
    static inline Result* made_ = nullptr;
    static inline Result* extraction_ = nullptr;
    static inline std::string image_, extracted_;
};

TEST_F(MediumTest, ImageHasRockRidgeJolietAndTheDefaultLabel) {
    const std::string toc = ImageToc(image_);
    EXPECT_NE(toc.find("ISO offers   : Rock_Ridge Joliet"), std::string::npos) << toc;
    EXPECT_NE(toc.find("Volume id    : 'STRATALON'"), std::string::npos) << toc;
    EXPECT_NE(made_->output.find("wrote " + image_), std::string::npos) << made_->output;
    EXPECT_EQ(WarningsBeyondWindowsPrograms(made_->output), "");
}

// Every file readable by everyone, executable by everyone where it was executable, owned by root.
TEST_F(MediumTest, NamesKeepTheirCaseAndExecutablesTheirMode) {
    struct Entry {
        const char* path;
        const char* mode;
    };
    const Entry entries[] = {
        {"/setup", "-r-xr-xr-x    1 0        0 "},
        {"/autorun.sh", "-r-xr-xr-x    1 0        0 "},
        {"/FONT-LICENSE.txt", "-r--r--r--    1 0        0 "},
        {"/Stratalon50/setup.exe", "-r-xr-xr-x    1 0        0 "},
        {"/Win32client/setup.exe", "-r-xr-xr-x    1 0        0 "},
        {"/Ferrolinker11/setup.exe", "-r-xr-xr-x    1 0        0 "},
        {"/adobe/setup.exe", "-r-xr-xr-x    1 0        0 "},
    };
    const std::string listing = ImageListing(image_);
    std::istringstream lines(listing);
    int found = 0;
    for (std::string line; std::getline(lines, line);)
        for (const Entry& e : entries)
            if (line.ends_with(std::string("'") + e.path + "'")) {
                EXPECT_TRUE(line.starts_with(e.mode)) << line;
                ++found;
            }
    EXPECT_EQ(found, static_cast<int>(std::size(entries))) << listing;
}

TEST_F(MediumTest, LauncherOnTheMediumIsStripped) {
    const Result sections = RunCommand({"readelf", "-S", "-W", extracted_ + "/setup"});
    ASSERT_EQ(sections.code, 0) << sections.output;
    EXPECT_NE(sections.output.find(".text"), std::string::npos);
    EXPECT_EQ(sections.output.find(".symtab"), std::string::npos);
}

// How the extracted launcher is started: by autorun.sh from elsewhere, or itself in its folder.
struct Start {
    const char* name;
    const char* program;    // in the extracted tree
    bool fromMediumFolder;  // else from an unrelated working directory
};
const Start kStarts[] = {{"autorun_from_elsewhere", "autorun.sh", false},
                         {"setup_in_its_folder", "setup", true}};

class ExtractedLauncherTest : public MediumTest, public ::testing::WithParamInterface<Start> {
protected:
    std::string Output() const {
        std::ifstream in(output_);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    apptest::XServer server_;
    e2e::TempDir elsewhere_{"medium-cwd"};
    std::string output_ = elsewhere_.Path() + "/output.txt";
};

TEST_P(ExtractedLauncherTest, ClickOnEntry1StartsTheMediumsInstaller) {
    const Start& start = GetParam();
    const std::string program = extracted_ + "/" + start.program;
    const std::string cwd = start.fromMediumFolder ? extracted_ : elsewhere_.Path();
    e2e::ChildProcess launcher =
        e2e::StartProgram({program}, {.dir = cwd, .display = server_.Name(), .output = output_});
    Display* x = server_.Client();
    const Window window = apptest::AwaitWindow(x, kLauncherTitle);
    ASSERT_NE(window, 0u) << Output();
    const apptest::Point origin = apptest::ClientOrigin(x, window);
    apptest::Click(x, origin.x + kEntry1.x, origin.y + kEntry1.y);
    // The sample installer says where it runs: the medium's folder, whatever autorun.sh was started in.
    const std::string started = "Stratalon50/setup.exe started (arguments: ) in " + extracted_ + "\n";
    EXPECT_TRUE(apptest::WaitUntil([&] { return Output().find(started) != std::string::npos; })) << Output();
    launcher.Stop(SIGTERM);
}

INSTANTIATE_TEST_SUITE_P(Starts, ExtractedLauncherTest, ::testing::ValuesIn(kStarts),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace mediumtest
