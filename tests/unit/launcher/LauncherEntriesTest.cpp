// Layouts other than the stock one, as launcherc makes them: the menu entries a layout holds (the
// stock launcher's five; examples/acme leaves installer entries 3 and 4 out, so their labels and hot
// spots do not exist, the Exit entry takes the third row and the window ends below the product
// picture), and a product picture without a pressed picture, which pressing leaves as it is.
#include "tests/unit/launcher/LauncherFixture.h"

namespace {

using controls::THotSpot;
using testing_support::LauncherTest;
using testing_support::LayoutFromFile;

TEST_F(LauncherTest, MenuEntriesAreTheFiveInMenuOrder) {
    EXPECT_EQ(form->MenuEntries(), (std::vector<THotSpot*>{form->HotSpot1, form->HotSpot2, form->HotSpot3,
                                                           form->HotSpot4, form->HotSpot5}));
}

class TwoInstallerLayout : public LayoutFromFile {
protected:
    void SetUp() override {
        LayoutFromFile::SetUp();
        Load(ACME_LAYOUT_STREAM);
    }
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

TEST_F(TwoInstallerLayout, PressingTheProductPictureShowsThePressedOne) {
    Show();
    const std::vector<win::Pixel> before = Shown();
    EXPECT_NE(PressOnTheProductPicture(), before);
}

TEST_F(LayoutFromFile, WithoutAPressedPicturePressingChangesNothing) {
    Load(ACME_UNPRESSED_LAYOUT_STREAM);
    EXPECT_EQ(form->Image3, nullptr);
    Show();
    const std::vector<win::Pixel> before = Shown();
    EXPECT_EQ(PressOnTheProductPicture(), before);
}

}  // namespace
