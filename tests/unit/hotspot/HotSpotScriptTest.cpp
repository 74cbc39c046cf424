// Captions in other scripts, drawn whole: the test's own strikes carry Cyrillic from PT Sans Caption
// and Japanese from a CJK face (as a description's Font = makes them), and a menu entry with such a
// caption and a label measure it as it is drawn, ink inside the entry, no character drawn as the
// default one.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "controls/HotSpot.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"
#include "win/Font.h"
#include "win/Text.h"
#include "win/Window.h"
#include "win/backend/headless/Headless.h"

namespace {

using controls::THotSpot;

constexpr vcl::TColor kBack = 0x00FAFFFF;
constexpr vcl::TColor kInk = 0x00007000;

const win::FontStrike& WindowStrike() {
    win::LOGFONT font;
    font.lfHeight = -19;
    font.lfWeight = win::FW_BOLD;
    return win::MapFont(font);
}

// text drawn on its own, unclipped, 1 for ink.
win::Surface Drawn(const std::string& text) {
    const win::FontStrike& strike = WindowStrike();
    win::Surface s(strike.TextWidth(text) + 40, strike.Metrics().tmHeight + 10, 0);
    strike.Draw(s, s.Bounds(), 20, 5, text, 1);
    return s;
}
int InkOf(const std::string& text) {
    return static_cast<int>(std::ranges::count(Drawn(text).Pixels(), win::Pixel(1)));
}

class HotSpotScriptTest : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        platform.emplace(std::make_unique<win::backend::HeadlessBackend>(win::TSize{1024, 768}, 96));
        form = new vcl::TForm(vcl::Application);
        form->SetBounds(0, 0, 500, 80);
        form->SetColor(kBack);
        form->Font().SetHeight(-19);
        form->Font().SetStyle(vcl::FontStyle(vcl::fsBold));
        form->Font().SetColor(kInk);
        form->Show();
        // The label as launcherc writes it: measuring the way the entry draws, hidden under the entry.
        label = new vcl::TLabel(form);
        label->SetParent(form);
        label->SetShowAccelChar(false);
        label->SetVisible(false);
        label->SetCaption(GetParam());
        spot = new THotSpot(form);
        spot->SetParent(form);
        spot->SetBounds(10, 20, label->Width() + 40, 26);  // as the launcher lays an entry over its label
        spot->SetCaption(GetParam());
        vcl::Application->ProcessMessages();
        window = static_cast<win::backend::HeadlessWindow*>(win::GetNativeWindow(form->Handle()));
    }
    void TearDown() override { platform.reset(); }

    int InkInSpot() const {
        const win::Pixel back = win::PixelFromColorRef(static_cast<win::COLORREF>(kBack));
        int ink = 0;
        for (int y = 0; y < window->screen.Height(); ++y)
            for (int x = 0; x < window->screen.Width(); ++x) {
                const bool inside = x >= spot->Left() && x < spot->Left() + spot->Width() &&
                                    y >= spot->Top() && y < spot->Top() + spot->Height();
                if (window->screen.At(x, y) != back) ink += inside ? 1 : 1000000;  // nothing outside
            }
        return ink;
    }

    std::optional<vcl::Platform> platform;
    vcl::TForm* form = nullptr;
    vcl::TLabel* label = nullptr;
    THotSpot* spot = nullptr;
    win::backend::HeadlessWindow* window = nullptr;
};

TEST_P(HotSpotScriptTest, CaptionIsMeasuredAsDrawnAndDrawnWhole) {
    const std::string caption = GetParam();
    EXPECT_EQ(label->Width(), WindowStrike().TextWidth(caption));
    EXPECT_EQ(spot->TextRect().Right - spot->TextRect().Left, label->Width() + 2);  // the text and its halo
    EXPECT_EQ(InkInSpot(), InkOf(caption));
    EXPECT_GT(InkOf(caption), 0);
    const win::Surface fallback = Drawn("?");
    for (std::size_t at = 0; at < caption.size();) {
        const std::size_t start = at;
        win::NextCharacter(caption, at);
        const std::string ch = caption.substr(start, at - start);
        EXPECT_FALSE(std::ranges::equal(Drawn(ch).Pixels(), fallback.Pixels())) << ch << " is drawn as '?'";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, HotSpotScriptTest,
    ::testing::Values("\xD0\xA3\xD1\x81\xD1\x82\xD0\xB0\xD0\xBD\xD0\xBE\xD0\xB2\xD0\xB8\xD1\x82\xD1\x8C "
                      "\xD0\x81\xD0\xB6",  // Установить Ёж
                      "\xE3\x82\xA4\xE3\x83\xB3\xE3\x82\xB9\xE3\x83\x88\xE3\x83\xBC\xE3\x83\xAB "
                      "\xE4\xB8\xAD\xE6\x96\x87",  // インストール 中文
                      "\xE2\x80\x9C"
                      "Docs & Tools\xE2\x80\x9D \xE2\x80\x93 2.1"));  // “Docs & Tools” – 2.1

}  // namespace
