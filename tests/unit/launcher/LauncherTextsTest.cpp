// The launcher's texts as drawn: captions holding ampersands, descenders and the widest letters are
// measured exactly as the menu entry draws them, so every one is whole (a layout made by launcherc
// from tests/unit/launcher/captions/captions.ini); and the captions, titles and the box's words in
// the desktop's language, the layout's own where it has none.
#include <filesystem>
#include <string>
#include <vector>

#include <stdlib.h>

#include "tests/unit/launcher/LauncherFixture.h"
#include "win/Font.h"
#include "win/MessageBox.h"

namespace {

namespace fs = std::filesystem;
using controls::THotSpot;
using testing_support::LauncherTest;
using testing_support::LayoutFromFile;

const win::FontStrike& WindowStrike() {
    win::LOGFONT font;
    font.lfHeight = -19;
    font.lfWeight = win::FW_BOLD;
    font.lfFaceName = "MS Sans Serif";
    return win::MapFont(font);
}

// The ink pixels of text drawn on its own, unclipped.
int InkOf(const std::string& text) {
    const win::FontStrike& strike = WindowStrike();
    win::Surface s(strike.TextWidth(text) + 40, strike.Metrics().tmHeight + 10, 0);
    strike.Draw(s, s.Bounds(), 20, 5, text, 1);
    return static_cast<int>(std::ranges::count(s.Pixels(), win::Pixel(1)));
}

// The pixels right of an entry's glyph column that are not the window's colour.
int InkIn(const win::backend::HeadlessWindow& window, const THotSpot& entry, win::Pixel background) {
    constexpr int kGlyphColumn = 20 + 10;  // the glyph and the text margin
    int ink = 0;
    for (int y = entry.Top(); y < entry.Top() + entry.Height(); ++y)
        for (int x = entry.Left() + kGlyphColumn; x < entry.Left() + entry.Width(); ++x)
            ink += window.screen.At(x, y) != background;
    return ink;
}

TEST_F(LayoutFromFile, EveryCaptionIsMeasuredAsItIsDrawnAndShowsWhole) {
    Load(CAPTIONS_LAYOUT_STREAM);
    Show();
    const win::Pixel background = window->screen.At(630, 100);
    const std::vector<std::pair<THotSpot*, vcl::TLabel*>> entries = {{form->HotSpot1, form->Label1},
                                                                     {form->HotSpot2, form->Label2},
                                                                     {form->HotSpot3, form->Label3},
                                                                     {form->HotSpot4, form->Label4},
                                                                     {form->HotSpot5, form->Label5}};
    for (const auto& [entry, label] : entries) {
        const std::string caption = entry->Caption();
        EXPECT_EQ(caption, label->Caption());
        EXPECT_EQ(label->Width(), WindowStrike().TextWidth(caption)) << caption;
        EXPECT_EQ(entry->Width(), label->Width() + 40) << caption;
        EXPECT_EQ(InkIn(*window, *entry, background), InkOf(caption)) << caption;
    }
    EXPECT_EQ(form->HotSpot1->Caption(), "Install Tools & Docs");
    // The layout's strings come out as UTF-8: a Latin-1 one as the classic stream holds it, the title
    // stored as UTF-8.
    EXPECT_EQ(form->HotSpot3->Caption(), "WWW MMM @@@ %%% Caf\xC3\xA9");
    EXPECT_EQ(form->Caption(),
              "Captions \xE2\x80\x93 "
              "\xE2\x80\x9C\xD0\x9F\xD0\xBE\xD0\xB4\xD0\xBF\xD0\xB8\xD1\x81\xD0\xB8\xE2\x80\x9D");
}

// The stock layout's labels keep prefix processing (their captions have no ampersand), as stored.
TEST_F(LauncherTest, StockLabelsKeepTheirStoredAmpersandRule) {
    for (vcl::TLabel* label : {form->Label1, form->Label2, form->Label3, form->Label4, form->Label5})
        EXPECT_TRUE(label->ShowAccelChar());
}

constexpr launcher::Translation kGerman[] = {
    {"de", "Caption1", "Stratalon 5.0 mit Server installieren"},
    {"de", "Caption5", "Beenden"},
    {"de", "Title", "Stratalon Installation"},
    {"de", "TaskbarTitle", "Installation"},
    {"de", "CannotStart", "{installer} startet nicht: {reason}."},
    {"de", "NotFound", "nicht auf diesem Medium"},
};

std::vector<win::Pixel> Shown(const win::backend::HeadlessWindow& window) {
    const auto pixels = window.screen.Pixels();
    return {pixels.begin(), pixels.end()};
}

TEST_F(LauncherTest, ShowsTheDesktopsLanguageAndThePlainTextsElsewhere) {
    const std::vector<win::Pixel> english = Shown(*window);
    const std::string caption = form->HotSpot1->Caption();
    form->ShowTexts(kGerman, {"fr_FR", "fr"});
    Pump();
    EXPECT_EQ(form->HotSpot1->Caption(), caption);
    EXPECT_EQ(Shown(*window), english);

    form->ShowTexts(kGerman, {"de_DE", "de"});
    Pump();
    EXPECT_EQ(form->HotSpot1->Caption(), "Stratalon 5.0 mit Server installieren");
    EXPECT_EQ(form->HotSpot5->Caption(), "Beenden");
    EXPECT_EQ(form->HotSpot2->Caption(), "Install Stratalon 5.0: Client Only");  // none given: the layout's
    EXPECT_EQ(form->Caption(), "Stratalon Installation");
    EXPECT_EQ(vcl::Application->Title(), "Installation");
    for (THotSpot* entry : {form->HotSpot1, form->HotSpot5}) {
        EXPECT_EQ(entry->Width(), WindowStrike().TextWidth(entry->Caption()) + 40);
        EXPECT_EQ(InkIn(*window, *entry, At(630, 100)), InkOf(entry->Caption())) << entry->Caption();
    }
    EXPECT_NE(Shown(*window), english);
}

TEST_F(LauncherTest, SaysWhyAnInstallerDidNotStartInTheDesktopsLanguage) {
    const fs::path saved = fs::current_path();
    std::string pattern = (fs::temp_directory_path() / "launcher-texts-XXXXXX").string();
    const fs::path empty = mkdtemp(pattern.data());
    fs::current_path(empty);
    std::vector<std::string> boxes;
    win::SetMessageBoxHook([&](win::HWND, std::string_view text, std::string_view caption, win::UINT) {
        boxes.push_back(std::string(caption) + ": " + std::string(text));
        return win::IDOK;
    });
    testing::internal::CaptureStderr();
    form->ShowTexts(kGerman, {"de"});
    form->HotSpot1Click(form->HotSpot1);
    form->ShowTexts(kGerman, {});
    form->HotSpot1Click(form->HotSpot1);
    testing::internal::GetCapturedStderr();
    win::SetMessageBoxHook({});
    fs::current_path(saved);
    fs::remove_all(empty);
    EXPECT_EQ(boxes, (std::vector<std::string>{
                         "Installation: Stratalon50\\setup.exe startet nicht: nicht auf diesem Medium.",
                         "Installation: Cannot start Stratalon50\\setup.exe: not found on this medium."}));
}

}  // namespace
