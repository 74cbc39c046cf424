// examples/acme made into a medium in one command (make-medium --config), its launcher extracted from
// the image and run on a private X server: it shows what its headless preview shows (captions,
// pictures, colours, the window shrunk to two installer rows), its two entries start its two
// installers, and Exit ends it with exit code 0.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "AcmeWindow.h"
#include "DescriptionSupport.h"

namespace descriptiontest {
namespace {

class AcmeMedium : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        scratch_ = new e2e::TempDir("acme-medium");
        const std::string dir = scratch_->Path();
        made_ = new mediumtest::Result(mediumtest::MakeMedium(
            {"--config", (kAcme / "acme.ini").string(), (kAcme / "media").string(), dir + "/acme.iso"},
            [] { setenv("CMAKE_BUILD_PARALLEL_LEVEL", "6", 1); }));
        if (made_->code != 0) return;
        extracted_ = dir + "/extracted";
        extraction_ = new mediumtest::Result(mediumtest::ExtractImage(dir + "/acme.iso", extracted_));
        preview_ = new std::optional<pngtest::Picture>(pngtest::ReadPng(dir + "/acme.png"));
    }
    static void TearDownTestSuite() {
        delete made_;
        delete extraction_;
        delete preview_;
        delete scratch_;
        made_ = extraction_ = nullptr;
        preview_ = nullptr;
        scratch_ = nullptr;
    }
    void SetUp() override {
        ASSERT_EQ(made_->code, 0) << made_->output;
        ASSERT_TRUE(extraction_ && extraction_->code == 0) << (extraction_ ? extraction_->output : "");
        ASSERT_TRUE(preview_ && preview_->has_value()) << "no readable preview beside the image";
    }
    static const pngtest::Picture& Preview() { return **preview_; }

    static inline e2e::TempDir* scratch_ = nullptr;
    static inline mediumtest::Result *made_ = nullptr, *extraction_ = nullptr;
    static inline std::optional<pngtest::Picture>* preview_ = nullptr;
    static inline std::string extracted_;
};

TEST_F(AcmeMedium, ImageCarriesTheDescriptionsLabelAndInstallers) {
    EXPECT_NE(mediumtest::ImageToc(scratch_->Path() + "/acme.iso").find("Volume id    : 'ACME_TOOLS'"),
              std::string::npos);
    const std::string listing = mediumtest::ImageListing(scratch_->Path() + "/acme.iso");
    for (const char* path : {"'/setup'", "'/Tools/setup'", "'/Docs/setup'"})
        EXPECT_NE(listing.find(path), std::string::npos) << path << "\n" << listing;
    EXPECT_EQ(made_->output.find("warning"), std::string::npos) << made_->output;
    EXPECT_NE(made_->output.find("wrote the preview " + scratch_->Path() + "/acme.png"), std::string::npos);
}

// Two installer rows: the window ends below the product picture, and nothing is drawn in the menu
// column under the Exit entry, where the stock launcher's entries 3 and 4 would be.
TEST_F(AcmeMedium, PreviewShowsTheWindowShrunkToItsEntries) {
    const pngtest::Picture& p = Preview();
    EXPECT_EQ(p.width, 635);
    EXPECT_EQ(p.height, 83 + 160 + 5);
    int drawn = 0;
    for (int y = kAcmeExitBottom; y < p.height; ++y)
        for (int x = kAcmeMenuLeft; x < p.width; ++x)
            drawn += p.pixels[std::size_t(y * p.width + x)] != kAcmeWindowColour;
    EXPECT_EQ(drawn, 0);
}

class AcmeLauncher : public AcmeMedium {
protected:
    void SetUp() override {
        AcmeMedium::SetUp();
        if (HasFatalFailure()) return;
        launcher_ =
            e2e::StartProgram({extracted_ + "/setup"},  // in the medium's folder, as from a file manager
                              {.dir = extracted_, .display = server_.Name(), .output = output_});
        window_ = apptest::AwaitWindow(server_.Client(), kAcmeTitle);
        ASSERT_NE(window_, 0u) << Output();
        origin_ = apptest::ClientOrigin(server_.Client(), window_);
    }

    std::string Output() const { return e2e::ReadText(output_); }
    void ClickRow(int row) { ClickAcmeRow(server_.Client(), origin_, row); }

    apptest::XServer server_;
    e2e::TempDir outputDir_{"acme-output"};
    std::string output_ = outputDir_.Path() + "/output.txt";
    e2e::ChildProcess launcher_;
    Window window_ = 0;
    apptest::Point origin_{};
};

TEST_F(AcmeLauncher, ShowsWhatItsPreviewShows) {
    EXPECT_EQ(PixelsDifferingFromPreview(server_.Client(), origin_, Preview()), 0)
        << "pixels differ from the preview";
    EXPECT_EQ(e2e::BytesProperty(server_.Client(), window_, "WM_ICON_NAME", XA_STRING), "Acme Setup");
}

// The 32x32 image of _NET_WM_ICON (a list of width, height and width * height ARGB words).
std::vector<long> Icon32(Display* display, Window window) {
    const std::vector<long> data = e2e::LongPropertyOnceSet(display, window, "_NET_WM_ICON", XA_CARDINAL);
    for (std::size_t i = 0; i + 2 <= data.size() && data[i] > 0 && data[i + 1] > 0;) {
        const std::size_t pixels = std::size_t(data[i] * data[i + 1]);
        if (data[i] == 32 && data[i + 1] == 32 && i + 2 + pixels <= data.size())
            return {data.begin() + std::ptrdiff_t(i + 2), data.begin() + std::ptrdiff_t(i + 2 + pixels)};
        i += 2 + pixels;
    }
    return {};
}

// icon.png: a yellow square in a navy border, its corners transparent, in the icon's 16 colours.
TEST_F(AcmeLauncher, CarriesTheDescriptionsIcon) {
    const std::vector<long> icon = Icon32(server_.Client(), window_);
    ASSERT_EQ(icon.size(), 1024u);
    auto at = [&](int x, int y) {
        return static_cast<unsigned long>(icon[std::size_t(y * 32 + x)]) & 0xFFFFFFFFul;
    };
    EXPECT_EQ(at(16, 16), 0xFFFFFF00ul);
    EXPECT_EQ(at(3, 16), 0xFF000080ul);
    EXPECT_EQ(at(0, 0) >> 24, 0ul);
}

TEST_F(AcmeLauncher, EntriesStartTheirInstallersAndExitEndsWithZero) {
    ClickRow(0);
    const std::string tools = "Tools/setup started in " + extracted_ + "\n";
    EXPECT_TRUE(apptest::WaitUntil([&] { return Output().find(tools) != std::string::npos; })) << Output();
    ClickRow(1);
    const std::string docs = "Docs/setup started in " + extracted_ + "\n";
    EXPECT_TRUE(apptest::WaitUntil([&] { return Output().find(docs) != std::string::npos; })) << Output();
    ClickRow(2);
    EXPECT_EQ(launcher_.WaitExit(std::chrono::seconds(10)), std::optional<int>(0)) << Output();
}

}  // namespace
}  // namespace descriptiontest
