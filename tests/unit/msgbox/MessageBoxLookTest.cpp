// What a message box looks like and where it appears: its caption and window kind, its place over the
// owner or the screen, the stop icon, the text (wrapped and broken at '\n') and the OK button.
#include <cstdlib>
#include <optional>
#include <string>

#include "MessageBoxTestSupport.h"

namespace win::test {
namespace {

// The box's window as it was on screen while it was up.
struct Seen {
    Surface pixels;
    std::string title;
    backend::WindowParams params;
    TRect outer;
};

class MessageBoxLook : public MessageBoxTest {
protected:
    // Shows a box and returns copies of what was on screen, because the box is gone once
    // MessageBox returns. The single queued step runs when the box's loop first waits for input,
    // after painting. It gives no input itself, so the box is ended by the script running out, not
    // by a key or a click.
    Seen Show(HWND owner, std::string_view text, std::string_view caption, UINT type = MB_OK | MB_ICONSTOP) {
        Seen seen;
        Display().Then([&] {
            backend::HeadlessWindow& box = Box();
            backend::FrameExtents f = box.frame;
            // The outer size is the client size plus the frame on both sides: with a frame 4 wide
            // at left and right, 600 pixels of client give 608.
            seen = {box.screen,
                    box.title,
                    box.params,
                    {box.outerX, box.outerY, box.outerX + f.left + box.screen.Width() + f.right,
                     box.outerY + f.top + box.screen.Height() + f.bottom}};
        });
        EXPECT_EQ(MessageBox(owner, text, caption, type), IDOK);
        // A Seen that was never filled in has an empty surface, which shows that the step did not
        // run.
        EXPECT_GT(seen.pixels.Width(), 0) << "the box was never up";
        return seen;
    }
};

TEST_F(MessageBoxLook, DrawsStopIconTextAndDefaultButton) {
    Seen seen = Show(nullptr, "Disk full", "Setup");
    const Surface& s = seen.pixels;
    ASSERT_GT(s.Height(), 0);
    EXPECT_EQ(s.At(0, 0), kFace);

    // The icon is located by its red, which may stop short of its 32-pixel square, so 28 to 32
    // pixels are allowed.
    TRect icon = ColorBounds(s, kStopRed, s.Bounds());
    EXPECT_GE(icon.Width(), 28);
    EXPECT_LE(icon.Width(), 32);
    EXPECT_EQ(icon.Height(), icon.Width());
    EXPECT_LT(icon.Left, 20);
    EXPECT_EQ(s.At(Centre(icon).X, Centre(icon).Y), kWhite) << "the cross meets in the middle";
    EXPECT_GT(CountColor(s, kWhite, icon), 40);

    TRect button = FindButton(s);
    EXPECT_EQ(button.Width(), 75);
    EXPECT_EQ(button.Height(), 23);
    EXPECT_LE(std::abs(button.Left - (s.Width() - button.Right)), 1) << "centred";
    EXPECT_GT(button.Top, icon.Bottom);
    // One pixel in from the black frame. Right and Bottom are exclusive, so the frame's last
    // column is Right - 1 and the bevel's is Right - 2.
    EXPECT_EQ(s.At(button.Left + 1, button.Top + 1), kWhite) << "raised bevel";
    EXPECT_EQ(s.At(button.Right - 2, button.Bottom - 2), kBlack) << "raised bevel";
    // Taking 5 pixels off each side leaves out frame and bevel: 65 by 13 remain, of which more
    // than 422 must be face colour, and black found there belongs to the caption.
    TRect inside = button;
    InflateRect(inside, -5, -5);
    EXPECT_GT(CountColor(s, kFace, inside), inside.Width() * inside.Height() / 2);
    EXPECT_GT(CountColor(s, kBlack, inside), 8) << "the caption";

    TRect text{icon.Right, 0, s.Width(), button.Top};
    EXPECT_GT(CountColor(s, kBlack, text), 20);
    EXPECT_EQ(CountColor(s, kBlack, {0, 0, icon.Left, s.Height()}), 0);
}

// On a screen of higher resolution the box is the 96-ppi box enlarged, as the window is: the icon
// pixel for pixel, the button's size and lines, the margins; its text in a larger strike, whole.
class MessageBoxAtResolution : public MessageBoxLook, public ::testing::WithParamInterface<int> {};

TEST_P(MessageBoxAtResolution, IsThe96PpiBoxEnlarged) {
    const ScaleFactor f{GetParam(), 96};
    const Seen at96 = Show(nullptr, "Disk full", "Setup");
    const TRect icon96 = ColorBounds(at96.pixels, kStopRed, at96.pixels.Bounds());
    const TRect button96 = FindButton(at96.pixels);
    // UseScreenOf replaces the display, so the 96-ppi box has to be shown and measured first; at96
    // holds copies and outlives it.
    UseScreenOf(GetParam());
    const Seen seen = Show(nullptr, "Disk full", "Setup");
    const Surface& s = seen.pixels;

    // One line: the icon's height rules, between the scaled margins, gap and button.
    EXPECT_EQ(at96.pixels.Height(), 12 + 32 + 14 + 23 + 12);
    // Each part is scaled by itself and then added, because scaling the total of 93 could round to
    // a different pixel. At 192 ppi the sum is 2 * 24 + 64 + 28 + 46 = 186.
    EXPECT_EQ(s.Height(), 2 * f.Apply(12) + f.Apply(32) + f.Apply(14) + f.Apply(23));
    EXPECT_GE(s.Width(), f.Apply(button96.Width() + 2 * 12));
    const TRect button = FindButton(s);
    EXPECT_EQ(button.Width(), f.Apply(75));
    EXPECT_EQ(button.Height(), f.Apply(23));
    EXPECT_LE(std::abs(button.Left - (s.Width() - button.Right)), 1) << "centred";
    // Lines one pixel thick at 96 ppi become t pixels: at 192, columns 0 and 1 are frame and 2 and
    // 3 are bevel. The middle row is read to keep clear of the corners.
    const int t = f.Apply(1);
    for (int i = 0; i < t; ++i) {
        EXPECT_EQ(s.At(button.Left + i, Centre(button).Y), kBlack) << "frame column " << i;
        EXPECT_EQ(s.At(button.Left + t + i, Centre(button).Y), kWhite) << "bevel column " << i;
    }

    // The icon: the 96-ppi one enlarged, at the scaled margin.
    const TRect icon = ColorBounds(s, kStopRed, s.Bounds());
    Surface icon96Pixels(32, 32);
    // The icon's square is worked out from the bottom up, 93 - 23 - 14 - 12 - 32 = 12, and not
    // from the red bounds, which may be smaller than the square and would shift the comparison.
    const TRect square96 = Bounds(12, (at96.pixels.Height() - 23 - 14 - 12 - 32), 32, 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            icon96Pixels.Set(x, y, at96.pixels.At(square96.Left + x, square96.Top + y));
    const Surface enlarged = ScaleSurface(icon96Pixels, f);
    const int left = f.Apply(12), top = f.Apply(square96.Top);
    int differ = 0;
    for (int y = 0; y < enlarged.Height(); ++y)
        for (int x = 0; x < enlarged.Width(); ++x) differ += s.At(left + x, top + y) != enlarged.At(x, y);
    EXPECT_EQ(differ, 0);

    // The text: whole, between the icon and the margin, larger than at 96 ppi.
    const TRect text = ColorBounds(s, kBlack, {icon.Right, 0, s.Width(), button.Top});
    const TRect text96 =
        ColorBounds(at96.pixels, kBlack, {icon96.Right, 0, at96.pixels.Width(), button96.Top});
    EXPECT_GE(text.Left - icon.Right, f.Apply(12) - 1);
    EXPECT_LE(text.Right, s.Width() - f.Apply(12));
    EXPECT_GE(text.Height(), text96.Height());
    EXPECT_GE(text.Width(), text96.Width());
    if (GetParam() >= 144) {
        EXPECT_GT(text.Height(), text96.Height()) << "a larger strike";
    }
}

INSTANTIATE_TEST_SUITE_P(Resolutions, MessageBoxAtResolution, ::testing::Values(120, 144, 192, 240, 288),
                         [](const auto& p) { return "dpi" + std::to_string(p.param); });

TEST_F(MessageBoxLook, WrapsLongTextAndBreaksAtNewlines) {
    // 60 words of five characters are far too long for one line. The letter m is one unbroken run
    // of rows, so each line of text gives one band; a dotted letter would give two.
    std::string longText;
    for (int i = 0; i < 60; ++i) longText += "mmmm ";
    const struct {
        std::string text;
        int minLines, maxLines;
    } cases[] = {
        {"mmmm", 1, 1},
        {"mmmm\nmmmm\nmmmm", 3, 3},
        {"mmmm\r\nmmmm", 2, 2},
        {longText, 4, 12},
    };
    for (const auto& c : cases) {
        Seen seen = Show(nullptr, c.text, "Setup");
        const Surface& s = seen.pixels;
        TRect icon = ColorBounds(s, kStopRed, s.Bounds());
        // The area ends at the top of the button, whose frame and caption are black too and would
        // count as lines.
        TRect text{icon.Right + 1, 0, s.Width(), FindButton(s).Top};
        int lines = RowBands(s, kBlack, text);
        EXPECT_GE(lines, c.minLines) << c.text;
        EXPECT_LE(lines, c.maxLines) << c.text;
        EXPECT_LE(s.Width(), 520) << "wraps at a sensible width";
        EXPECT_LT(ColorBounds(s, kBlack, text).Right, s.Width() - 4) << "no text cut off at the right";
    }
}

TEST_F(MessageBoxLook, KeepsAmpersandsAndFitsTheCaption) {
    Seen plain = Show(nullptr, "Tom", "Setup");
    Seen amp = Show(nullptr, "Tom&Jerry", "Setup");
    Seen bare = Show(nullptr, "TomJerry", "Setup");
    auto textWidth = [](const Surface& s) {
        TRect icon = ColorBounds(s, kStopRed, s.Bounds());
        return ColorBounds(s, kBlack, {icon.Right + 1, 0, s.Width(), FindButton(s).Top}).Width();
    };
    // Taken as a prefix, '&' would not be drawn and both texts would be equally wide.
    EXPECT_GT(textWidth(amp.pixels), textWidth(bare.pixels)) << "'&' is shown, not taken as a prefix";
    Seen titled = Show(nullptr, "Tom", "A caption much longer than the text of the box");
    EXPECT_GT(titled.pixels.Width(), plain.pixels.Width() + 100);
}

// The application's own window has no visible area; a box for it belongs to the window the
// application shows (window managers keep it over that one) and stands over it.
TEST_F(MessageBoxLook, BoxOfTheApplicationWindowBelongsToItsShownWindow) {
    Screen().SetFrame({4, 4, 22, 4});
    HWND application = MakeWindow({0, 0, 0, 0}, nullptr, true);
    CreateParams p;
    p.caption = "Main";
    p.style = WS_POPUP | WS_CAPTION | WS_VISIBLE;
    p.x = 100;
    p.y = 80;
    p.width = 600;
    p.height = 400;
    p.parent = application;
    HWND main = CreateWindowEx(p);
    Seen seen = Show(application, "Disk full", "Setup");
    EXPECT_EQ(seen.params.owner, GetNativeWindow(main));
    // With 4 pixels of frame at left, right and bottom and 22 at the top, the shown window
    // measures 608 by 426, so its centre is at 404, 293.
    EXPECT_LE(std::abs(Centre(seen.outer).X - (100 + 608 / 2)), 1);
    EXPECT_LE(std::abs(Centre(seen.outer).Y - (80 + 426 / 2)), 1);
}

TEST_F(MessageBoxLook, TitleOwnerAndPlace) {
    Screen().SetFrame({4, 4, 22, 4});
    // The screen is 1024 by 768, so 512, 384 is its middle. The corner owner's own centre, 1054,
    // 813, lies off the screen; a box cannot stand there, so that case states no centre and its
    // place is judged by the on-screen checks at the end.
    const struct {
        const char* name;
        std::optional<TRect> owner;  // outer position and client size
        bool nativelessOwner;
        UINT type;
        bool ownedNatively;
        std::optional<TPoint> centre;  // of the outer rectangle
    } cases[] = {
        {"owned", TRect{100, 80, 700, 480}, false, MB_OK, true, TPoint{100 + 608 / 2, 80 + 426 / 2}},
        {"no owner", std::nullopt, false, MB_OK, false, TPoint{512, 384}},
        {"task-modal", TRect{100, 80, 700, 480}, false, MB_TASKMODAL, false, TPoint{512, 384}},
        {"application window", TRect{0, 0, 0, 0}, true, MB_OK, false, TPoint{512, 384}},
        {"owner at the corner", TRect{900, 700, 1200, 900}, false, MB_OK, true, std::nullopt},
    };
    for (const auto& c : cases) {
        // Clears the windows of the case before; the display and its frame setting stay.
        ResetWindowSystem();
        HWND owner = c.owner ? MakeWindow(*c.owner, nullptr, c.nativelessOwner) : nullptr;
        Seen seen = Show(owner, "Disk full", "Application Error", c.type | MB_ICONSTOP);
        EXPECT_EQ(seen.title, "Application Error") << c.name;
        EXPECT_TRUE(seen.params.modal) << c.name;
        // A task-modal box is given an owner too, but its native window must not be tied to it.
        EXPECT_EQ(seen.params.owner, c.ownedNatively ? GetNativeWindow(owner) : nullptr) << c.name;
        if (c.centre) {
            EXPECT_LE(std::abs(Centre(seen.outer).X - c.centre->X), 1) << c.name;
            EXPECT_LE(std::abs(Centre(seen.outer).Y - c.centre->Y), 1) << c.name;
        }
        EXPECT_GE(seen.outer.Left, 0) << c.name << ": on the screen";
        EXPECT_GE(seen.outer.Top, 0) << c.name;
        EXPECT_LE(seen.outer.Right, 1024) << c.name;
        EXPECT_LE(seen.outer.Bottom, 768) << c.name;
    }
}

}  // namespace
}  // namespace win::test
