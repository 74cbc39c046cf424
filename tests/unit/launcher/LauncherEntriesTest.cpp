// The menu entries a layout holds: the stock launcher's five, and the layout launcherc makes for
// examples/acme, which leaves installer entries 3 and 4 out: their labels and hot spots do not
// exist, the Exit entry takes the third row, and the window ends below the product picture.
#include <fstream>
#include <iterator>

#include "tests/unit/launcher/LauncherFixture.h"
#include "vcl/Reader.h"

namespace {

using controls::THotSpot;
using testing_support::HeadlessApp;
using testing_support::LauncherTest;

TEST_F(LauncherTest, MenuEntriesAreTheFiveInMenuOrder) {
    EXPECT_EQ(form->MenuEntries(),
              (std::vector<THotSpot*>{form->HotSpot1, form->HotSpot2, form->HotSpot3, form->HotSpot4, form->HotSpot5}));
}

class TwoInstallerLayout : public HeadlessApp {
protected:
    void SetUp() override {
        HeadlessApp::SetUp();
        std::ifstream in(ACME_LAYOUT_STREAM, std::ios::binary);
        const std::vector<std::uint8_t> stream{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        ASSERT_FALSE(stream.empty()) << ACME_LAYOUT_STREAM;
        form = new launcher::TForm1(vcl::Application);
        vcl::ReadRootComponent(*form, stream);
        form->FormCreate(form);
    }
    launcher::TForm1* form = nullptr;
};

TEST_F(TwoInstallerLayout, LeavesTheUnusedEntriesOut) {
    EXPECT_EQ(form->MenuEntries(), (std::vector<THotSpot*>{form->HotSpot1, form->HotSpot2, form->HotSpot5}));
    EXPECT_EQ(form->HotSpot3, nullptr);
    EXPECT_EQ(form->HotSpot4, nullptr);
    EXPECT_EQ(form->Label3, nullptr);
    EXPECT_EQ(form->Label4, nullptr);
    EXPECT_EQ(form->HotSpot1->Caption(), "Install Acme Tools 2.1");
    EXPECT_EQ(form->HotSpot5->Caption(), "Close");
    EXPECT_EQ(form->HotSpot5->Top(), 169);  // the third row
    EXPECT_EQ(form->ClientHeight(), 83 + 160 + 5);
}

}  // namespace
