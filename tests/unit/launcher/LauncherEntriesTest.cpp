// Layouts other than the stock one, as launcherc makes them: the menu entries a layout holds (the
// stock launcher's five; examples/acme leaves installer entries 3 and 4 out, so their labels and hot
// spots do not exist, the Exit entry takes the third row and the window ends below the product
// picture), and a product picture without a pressed picture, which pressing leaves as it is.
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

// A window loaded from a layout stream file and completed as the launcher completes its own.
class LayoutFromFile : public HeadlessApp {
protected:
    void Load(const char* file) {
        std::ifstream in(file, std::ios::binary);
        const std::vector<std::uint8_t> stream{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        ASSERT_FALSE(stream.empty()) << file;
        form = new launcher::TForm1(vcl::Application);
        vcl::ReadRootComponent(*form, stream);
        form->FormCreate(form);
    }
    void Show() {
        form->Show();
        Pump();
        window = static_cast<win::backend::HeadlessWindow*>(win::GetNativeWindow(form->Handle()));
    }
    std::vector<win::Pixel> PressOnTheProductPicture() {
        const win::TRect c = window->ClientOnScreen();
        headless->MovePointer(c.Left + 13 + 80, c.Top + 83 + 80);
        Pump();
        headless->Press(1);
        Pump();
        const auto pixels = window->screen.Pixels();
        return {pixels.begin(), pixels.end()};
    }
    std::vector<win::Pixel> Shown() const {
        const auto pixels = window->screen.Pixels();
        return {pixels.begin(), pixels.end()};
    }

    launcher::TForm1* form = nullptr;
    win::backend::HeadlessWindow* window = nullptr;
};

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
