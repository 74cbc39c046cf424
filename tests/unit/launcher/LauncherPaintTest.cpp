#include <memory>
#include <string>
// What the launcher window draws: the pictures where the layout puts them, the press feedback of the
// product picture and the highlight of a menu entry under the pointer.
#include "LauncherFixture.h"

namespace {

using testing_support::LauncherTest;

constexpr win::Pixel kWindowColour = 0xFFFFFA;  // RGB(255,255,250)
constexpr win::Pixel kPressedLine = 0xE2D8C7;   // RGB(226,216,199), the lines of the pressed picture
constexpr win::Pixel kYellow = 0xFFFF00;

win::Surface PictureOf(vcl::TImage* image) {
    auto* bitmap = dynamic_cast<vcl::TBitmap*>(image->Picture().Graphic());
    if (!bitmap) throw std::runtime_error("image without a bitmap");
    return bitmap->ToSurface();
}

class LauncherPaintTest : public LauncherTest {
protected:
    // Pixels of the client rectangle r that differ from `picture` laid with its top-left at (x, y).
    int DiffersFromPicture(const win::TRect& r, const win::Surface& picture, int x, int y) const {
        int count = 0;
        for (int py = r.Top; py < r.Bottom; ++py)
            for (int px = r.Left; px < r.Right; ++px)
                if (At(px, py) != picture.At(px - x, py - y)) ++count;
        return count;
    }
    int CountOf(const win::TRect& r, win::Pixel colour) const {
        int count = 0;
        for (int py = r.Top; py < r.Bottom; ++py)
            for (int px = r.Left; px < r.Right; ++px)
                if (At(px, py) == colour) ++count;
        return count;
    }
    int NotOf(const win::TRect& r, win::Pixel colour) const {
        return r.Width() * r.Height() - CountOf(r, colour);
    }
    // A glyph of the window's image list drawn alone on the window colour.
    win::Surface Glyph(int index) {
        win::Surface s(form->ImageList1->Width(), form->ImageList1->Height(), kWindowColour);
        auto dc = win::CreateSurfaceDC(s);
        vcl::TCanvas canvas;
        canvas.SetHandle(dc.get());
        form->ImageList1->Draw(canvas, 0, 0, index);
        canvas.SetHandle(nullptr);
        return s;
    }
    win::Surface Snapshot() const { return window->screen; }
    int Differences(const win::Surface& a, const win::Surface& b) const {
        int count = 0;
        for (int y = 0; y < a.Height(); ++y)
            for (int x = 0; x < a.Width(); ++x)
                if (a.At(x, y) != b.At(x, y)) ++count;
        return count;
    }
};

// Image2 at (0,0) 625x90 with a 640x90 picture; Image1 at (13,83) 201x202 with a 200x200 picture.
TEST_F(LauncherPaintTest, BannerIsDrawnUnscaledAndCutAtTheImageEdge) {
    const win::Surface& banner = PictureOf(form->Image2);
    ASSERT_EQ(banner.Width(), 640);
    ASSERT_EQ(banner.Height(), 90);
    // The product picture covers the banner from row 83 on; above it the banner shows whole.
    EXPECT_EQ(DiffersFromPicture({0, 0, 625, 83}, banner, 0, 0), 0);
    EXPECT_EQ(DiffersFromPicture({0, 83, 13, 90}, banner, 0, 0), 0);
    EXPECT_EQ(DiffersFromPicture({214, 83, 226, 90}, banner, 0, 0), 0);
    EXPECT_EQ(NotOf({625, 0, 635, 90}, kWindowColour), 0);
}

TEST_F(LauncherPaintTest, ProductPictureIsDrawnUnscaledWithTheWindowColourInItsSpareColumnAndRows) {
    const win::Surface& product = PictureOf(form->Image1);
    ASSERT_EQ(product.Width(), 200);
    ASSERT_EQ(product.Height(), 200);
    EXPECT_EQ(DiffersFromPicture({13, 83, 213, 283}, product, 13, 83), 0);
    EXPECT_EQ(NotOf({213, 83, 214, 285}, kWindowColour), 0);
    EXPECT_EQ(NotOf({13, 283, 214, 285}, kWindowColour), 0);
    // The pressed picture is hidden: none of its line colour shows.
    EXPECT_EQ(CountOf({14, 69, 215, 293}, kPressedLine), 0);
}

// The pictures' margins are background, which is the window colour: only pictures that reach their
// edges in another colour show that the images cut them and leave their spare pixels alone.
TEST_F(LauncherPaintTest, ImagesCutPicturesAtTheirEdgesAndPaintNothingBeyondThem) {
    constexpr win::Pixel kRed = 0xFF0000, kBlue = 0x0000FF;
    auto solid = [](int w, int h, win::Pixel p) {
        auto bitmap = std::make_unique<vcl::TBitmap>();
        bitmap->Pixels().Resize(w, h, p);
        return bitmap;
    };
    form->Image2->Picture().SetGraphic(solid(640, 90, kRed));
    form->Image1->Picture().SetGraphic(solid(200, 200, kBlue));
    Pump();
    EXPECT_EQ(NotOf({0, 0, 625, 83}, kRed), 0);
    EXPECT_EQ(NotOf({625, 0, 635, 90}, kWindowColour), 0);
    EXPECT_EQ(NotOf({13, 83, 213, 283}, kBlue), 0);
    EXPECT_EQ(NotOf({213, 90, 214, 285}, kWindowColour), 0);
    EXPECT_EQ(NotOf({13, 283, 214, 285}, kWindowColour), 0);
    // Image1 is not opaque: the banner beneath shows in its spare column.
    EXPECT_EQ(NotOf({213, 83, 214, 90}, kRed), 0);
}

TEST_F(LauncherPaintTest, UnnamedHotSpotsDrawNothing) {
    const win::Surface& banner = PictureOf(form->Image2);
    // Both lie in the banner; the banner shows unchanged round their places.
    EXPECT_EQ(DiffersFromPicture({360, 0, 377, 9}, banner, 0, 0), 0);
    EXPECT_EQ(DiffersFromPicture({144, 48, 161, 65}, banner, 0, 0), 0);
}

struct PressCase {
    const char* name;
    int button;  // 1 left, 2 middle, 3 right
    bool releaseOutside;
};

void PrintTo(const PressCase& c, std::ostream* os) { *os << c.name; }

class ProductPicturePress : public LauncherPaintTest, public ::testing::WithParamInterface<PressCase> {};

TEST_P(ProductPicturePress, ShowsThePressedPictureUntilTheRelease) {
    const PressCase& c = GetParam();
    const win::Surface before = Snapshot();
    const win::Surface& pressed = PictureOf(form->Image3);
    MoveTo(100, 180);  // on Image1, under no menu entry
    headless->Press(c.button);
    Pump();
    EXPECT_TRUE(form->Image3->Visible());
    EXPECT_GT(CountOf({14, 69, 211, 293}, kPressedLine), 0);
    // The pressed picture at (14,69), cut two rows short at Image3's bottom edge.
    EXPECT_EQ(DiffersFromPicture({14, 69, 14 + 197, 69 + 224}, pressed, 14, 69), 0);
    // Beside it the product picture and the window colour still show.
    EXPECT_EQ(DiffersFromPicture({211, 83, 213, 283}, PictureOf(form->Image1), 13, 83), 0);
    EXPECT_EQ(DiffersFromPicture({13, 83, 14, 283}, PictureOf(form->Image1), 13, 83), 0);
    EXPECT_EQ(NotOf({213, 90, 215, 293}, kWindowColour), 0);

    if (c.releaseOutside) MoveTo(-100, -100);
    headless->Release(c.button);
    Pump();
    EXPECT_FALSE(form->Image3->Visible());
    EXPECT_EQ(CountOf({14, 69, 215, 293}, kPressedLine), 0);
    EXPECT_EQ(Differences(before, Snapshot()), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Buttons, ProductPicturePress,
    ::testing::Values(PressCase{"LeftInside", 1, false}, PressCase{"LeftOutside", 1, true},
                      PressCase{"MiddleInside", 2, false}, PressCase{"MiddleOutside", 2, true},
                      PressCase{"RightInside", 3, false}, PressCase{"RightOutside", 3, true}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(LauncherPaintTest, EntryUnderThePointerDrawsItsHaloAndTheHighlightedGlyph) {
    const win::TRect entry = form->HotSpot1->BoundsRect();
    // The glyph stands at the entry's left edge, centred in its 26 rows.
    const int glyphTop = entry.Top + (entry.Height() - 20) / 2;
    ASSERT_GT(Differences(Glyph(0), Glyph(1)), 0);
    EXPECT_EQ(CountOf(entry, kYellow), 0);
    EXPECT_EQ(DiffersFromPicture(win::Bounds(entry.Left, glyphTop, 20, 20), Glyph(0), entry.Left, glyphTop),
              0);

    MoveTo(entry.Left + 150, entry.Top + 13);
    EXPECT_GT(CountOf(entry, kYellow), 0);
    EXPECT_EQ(DiffersFromPicture(win::Bounds(entry.Left, glyphTop, 20, 20), Glyph(1), entry.Left, glyphTop),
              0);
    // The other entries stay plain.
    EXPECT_EQ(CountOf(form->HotSpot2->BoundsRect(), kYellow), 0);

    MoveTo(400, 290);  // below every entry
    EXPECT_EQ(CountOf(entry, kYellow), 0);
    EXPECT_EQ(DiffersFromPicture(win::Bounds(entry.Left, glyphTop, 20, 20), Glyph(0), entry.Left, glyphTop),
              0);
}

}  // namespace
