// The launcher window at every common screen resolution, drawn headless: the window is the one of 96
// pixels per inch enlarged. Each resolution is checked against the 96-ppi window: the client size, the
// captions (whole, inside their entries, drawn once), the pictures and glyphs (the 96-ppi ones scaled
// by the same factor), hover and press inside the entry's band, and the window within the screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>

#include "launcher/Main.h"
#include "vcl/Forms.h"
#include "win/Icons.h"
#include "win/backend/headless/Headless.h"

namespace {

using win::Pixel;
using win::Surface;
using win::TRect;

constexpr Pixel kWindowColour = 0xFFFFFA;  // RGB(255,255,250)
constexpr Pixel kFontColour = 0x007000;    // RGB(0,112,0): nothing but the captions has it
constexpr Pixel kYellow = 0xFFFF00;
// A scaled picture is compared with the 96-ppi one enlarged by sampling each pixel's left and top
// edge. Where the grid of a factor that is not whole falls otherwise, a pixel may take a neighbour of
// that source pixel; a pixel matching none of the 3x3 source pixels around it counts as wrong, and
// at most this share may be.
constexpr double kPictureTolerance = 0.005;

// One launcher session on a headless screen.
class Session {
public:
    Session(int dpi, win::TSize screen, std::optional<TRect> workArea = std::nullopt) {
        auto backend = std::make_unique<win::backend::HeadlessBackend>(screen, dpi);
        headless_ = backend.get();
        if (workArea) headless_->SetWorkArea(*workArea);
        platform_.emplace(std::move(backend));
        launcher::RegisterLauncherClasses();
        vcl::Application->SetTitle("Setup");
        vcl::Application->CreateForm(launcher::Form1);
        form = launcher::Form1;
        form->Show();
        Pump();
        window = static_cast<win::backend::HeadlessWindow*>(win::GetNativeWindow(form->Handle()));
    }
    void Pump() { vcl::Application->ProcessMessages(); }
    void MoveTo(int x, int y) {
        TRect c = window->ClientOnScreen();
        headless_->MovePointer(c.Left + x, c.Top + y);
        Pump();
    }
    void Press() {
        headless_->Press(1);
        Pump();
    }
    void Release() {
        headless_->Release(1);
        Pump();
    }
    const Surface& Screen() const { return window->screen; }
    win::backend::HeadlessBackend& Backend() { return *headless_; }

    launcher::TForm1* form = nullptr;
    win::backend::HeadlessWindow* window = nullptr;

private:
    std::optional<vcl::Platform> platform_;
    win::backend::HeadlessBackend* headless_ = nullptr;
};

int Count(const Surface& s, const TRect& r, Pixel colour) {
    int n = 0;
    for (int y = std::max(0, r.Top); y < std::min(s.Height(), r.Bottom); ++y)
        for (int x = std::max(0, r.Left); x < std::min(s.Width(), r.Right); ++x) n += s.At(x, y) == colour;
    return n;
}

TRect InkBox(const Surface& s, const TRect& r, Pixel colour) {
    TRect box{r.Right, r.Bottom, r.Left, r.Top};
    for (int y = r.Top; y < r.Bottom; ++y)
        for (int x = r.Left; x < r.Right; ++x)
            if (s.At(x, y) == colour)
                box = {std::min(box.Left, x), std::min(box.Top, y), std::max(box.Right, x + 1),
                       std::max(box.Bottom, y + 1)};
    return box;
}

// The caption alone in the form's font: how many pixels of ink it has.
int CaptionInk(vcl::TFont& font, const std::string& caption) {
    vcl::TTextMeasurer measure(font);
    win::TSize size = measure.Extent(caption);
    Surface s(size.cx, size.cy, kWindowColour);
    auto dc = win::CreateSurfaceDC(s);
    vcl::TCanvas canvas;
    canvas.SetHandle(dc.get());
    canvas.SetFont(font);
    canvas.Brush().SetStyle(vcl::bsClear);
    canvas.TextOut(0, 0, caption);
    canvas.SetHandle(nullptr);
    return Count(s, s.Bounds(), kFontColour);
}

// The share of pixels of the window's rectangle at (x, y) that match no source pixel near the one
// they show of `reference` (the 96-ppi window's rectangle `from`) enlarged by num / den.
double ScaledMismatch(const Surface& shown, int x, int y, const Surface& reference, const TRect& from,
                      int num, int den) {
    const int w = win::MulDiv(from.Width(), num, den), h = win::MulDiv(from.Height(), num, den);
    auto matchesNear = [&](Pixel p, int sx, int sy) {
        for (int ny = std::max(from.Top, sy - 1); ny <= std::min(from.Bottom - 1, sy + 1); ++ny)
            for (int nx = std::max(from.Left, sx - 1); nx <= std::min(from.Right - 1, sx + 1); ++nx)
                if (reference.At(nx, ny) == p) return true;
        return false;
    };
    int differ = 0;
    for (int dy = 0; dy < h; ++dy)
        for (int dx = 0; dx < w; ++dx) {
            const int sx = from.Left + int(std::int64_t(dx) * den / num);
            const int sy = from.Top + int(std::int64_t(dy) * den / num);
            differ += !matchesNear(shown.At(x + dx, y + dy), sx, sy);
        }
    return double(differ) / (double(w) * h);
}

// The 96-ppi window, normal and with entry 1 hot.
struct Reference {
    Surface normal;
    Surface hot;
};

const Reference& Window96() {
    static const Reference reference = [] {
        Session s(96, {1024, 768});
        Reference r{s.Screen(), {}};
        s.MoveTo(260, 95);
        r.hot = s.Screen();
        return r;
    }();
    return reference;
}

struct Resolution {
    int dpi;
    int textHeight;  // of "0" in the window font at that resolution
};

class LauncherAtResolution : public ::testing::TestWithParam<Resolution> {
protected:
    void SetUp() override {
        Window96();
        session.emplace(GetParam().dpi, win::TSize{3840, 2160});
    }
    int Layout(int v) const { return win::MulDiv(v, GetParam().textHeight, 24); }
    // Pictures scale by the resolution, at most by the layout's ratio; not below 96 ppi.
    win::ScaleFactor PictureScale() const {
        const Resolution r = GetParam();
        if (r.dpi <= 96) return {};
        return r.dpi * 24 <= r.textHeight * 96 ? win::ScaleFactor{r.dpi, 96}
                                               : win::ScaleFactor{r.textHeight, 24};
    }
    std::optional<Session> session;
};

TEST_P(LauncherAtResolution, ClientSizeFollowsTheTextHeight) {
    EXPECT_EQ(session->form->LayoutScale().Apply(24), GetParam().textHeight);
    EXPECT_EQ(session->Screen().Width(), Layout(635));
    EXPECT_EQ(session->Screen().Height(), Layout(298));
    // Centred, within the screen.
    TRect onScreen;
    EXPECT_TRUE(win::IntersectRect(onScreen, session->window->ClientOnScreen(), {0, 0, 3840, 2160}));
    EXPECT_EQ(onScreen, session->window->ClientOnScreen());
}

TEST_P(LauncherAtResolution, EveryCaptionIsWholeInsideItsEntryAndDrawnOnce) {
    const Surface& shown = session->Screen();
    launcher::TForm1* f = session->form;
    controls::THotSpot* entries[] = {f->HotSpot1, f->HotSpot2, f->HotSpot3, f->HotSpot4, f->HotSpot5};
    int inside = 0;
    for (controls::THotSpot* entry : entries) {
        SCOPED_TRACE(entry->Name());
        const TRect r = entry->BoundsRect();
        EXPECT_EQ(r.Height(), Layout(26));
        // Every pixel of the caption's ink, so nothing is cut at any edge.
        const int ink = Count(shown, r, kFontColour);
        EXPECT_EQ(ink, CaptionInk(f->Font(), entry->Caption()));
        inside += ink;
        // The caption starts after the glyph and the gap, both scaled.
        const TRect box = InkBox(shown, r, kFontColour);
        EXPECT_GE(box.Left - r.Left, PictureScale().Apply(30));
        EXPECT_LE(box.Right, r.Right);
    }
    // No second copy anywhere: the window holds no caption pixels outside the entries.
    EXPECT_EQ(Count(shown, shown.Bounds(), kFontColour), inside);
}

TEST_P(LauncherAtResolution, PicturesAndGlyphsAreThe96PpiOnesScaled) {
    const win::ScaleFactor f = PictureScale();
    const Surface& shown = session->Screen();
    const Surface& ref = Window96().normal;
    const struct {
        const char* what;
        TRect at96;       // in the 96-ppi window
        TRect imageAt96;  // the control holding it, whose scaled place the picture starts at
    } pictures[] = {
        {"wordmark", {20, 18, 216, 54}, {0, 0, 625, 90}},
        {"bar", {19, 56, 612, 68}, {0, 0, 625, 90}},
        {"discs", {14, 84, 212, 284}, {13, 83, 214, 285}},
    };
    for (const auto& p : pictures) {
        // Below 96 ppi pictures keep their size and the smaller images cut them: only the wordmark shows
        // whole.
        if (GetParam().dpi < 96 && std::string(p.what) != "wordmark") continue;
        const int x = Layout(p.imageAt96.Left) + f.Apply(p.at96.Left - p.imageAt96.Left);
        const int y = Layout(p.imageAt96.Top) + f.Apply(p.at96.Top - p.imageAt96.Top);
        EXPECT_LE(ScaledMismatch(shown, x, y, ref, p.at96, f.num, f.den), kPictureTolerance) << p.what;
    }
    // The glyph of entry 1 stands at the entry's left edge, centred in its height.
    controls::THotSpot* entry = session->form->HotSpot1;
    const int glyph = f.Apply(20);
    EXPECT_EQ(session->form->ImageList1->Width(), glyph);
    const int gy = entry->Top() + (entry->Height() - glyph) / 2;
    EXPECT_LE(ScaledMismatch(shown, entry->Left(), gy, ref, win::Bounds(226, 86, 20, 20), f.num, f.den),
              kPictureTolerance);
}

// Hot: the halo and glyph 1, pressed: the caption moved by the scaled pixel; every change in the band
// (from the entry's left edge to the text's right, over the text's rows and the glyph's with the
// press shift below them).
TEST_P(LauncherAtResolution, HoverAndPressAreDrawnInTheBand) {
    controls::THotSpot* entry = session->form->HotSpot1;
    const TRect r = entry->BoundsRect();
    const int nudge = PictureScale().Apply(1);
    const int glyphTop = r.Top + (r.Height() - PictureScale().Apply(20)) / 2;
    const TRect text = entry->TextRect();
    const TRect band{r.Left, std::min<int>(r.Top + text.Top, glyphTop), r.Left + text.Right,
                     std::max<int>(r.Top + text.Bottom, glyphTop + PictureScale().Apply(20) + nudge)};
    const Surface normal = session->Screen();
    const TRect normalInk = InkBox(normal, r, kFontColour);
    session->MoveTo(r.Left + r.Width() / 2, r.Top + r.Height() / 2);
    const Surface hot = session->Screen();
    EXPECT_GT(Count(hot, r, kYellow), 0);
    EXPECT_EQ(Count(hot, hot.Bounds(), kYellow), Count(hot, r, kYellow));
    EXPECT_EQ(Count(hot, r, kFontColour), Count(normal, r, kFontColour));
    session->Press();
    const Surface pressed = session->Screen();
    const TRect pressedInk = InkBox(pressed, r, kFontColour);
    EXPECT_EQ(pressedInk.Left - normalInk.Left, nudge);
    EXPECT_EQ(pressedInk.Top - normalInk.Top, nudge);
    // Outside the band nothing changed.
    int outside = 0;
    for (int y = 0; y < normal.Height(); ++y)
        for (int x = 0; x < normal.Width(); ++x)
            if (!win::PtInRect(band, {x, y}))
                outside += normal.At(x, y) != pressed.At(x, y) || normal.At(x, y) != hot.At(x, y);
    EXPECT_EQ(outside, 0);
    session->Release();
}

// The focus rectangle adds dots and nothing else: compared with the same entry lit by the pointer
// alone (keyboard cues still hidden), hot and pressed, every pixel that changes was the window's
// colour and becomes the dot colour, and each of the rectangle's four edges, inside the entry, shows.
TEST_P(LauncherAtResolution, FocusRectangleAddsOnlyDotsOnAllFourEdges) {
    launcher::TForm1* f = session->form;
    controls::THotSpot* entries[] = {f->HotSpot1, f->HotSpot2, f->HotSpot3, f->HotSpot4, f->HotSpot5};
    const win::TPoint rest{Layout(400), Layout(290)};  // off every entry and picture
    auto centre = [](controls::THotSpot* e) {
        return win::TPoint{e->Left() + e->Width() / 2, e->Top() + e->Height() / 2};
    };
    std::vector<Surface> hot, hotPressed;
    for (controls::THotSpot* e : entries) {
        session->MoveTo(centre(e).X, centre(e).Y);
        hot.push_back(session->Screen());
        session->Press();
        hotPressed.push_back(session->Screen());
        session->MoveTo(rest.X, rest.Y);
        session->Release();  // away from the entry: no click
    }
    session->Backend().Key(win::VK_DOWN);
    session->Pump();
    constexpr Pixel kDot = kWindowColour ^ 0xFFFFFF;
    auto onlyDotsAdded = [&](const Surface& without, const Surface& with, const TRect& entry) {
        int wrong = 0;
        for (int y = 0; y < with.Height(); ++y)
            for (int x = 0; x < with.Width(); ++x)
                if (without.At(x, y) != with.At(x, y))
                    wrong += !win::PtInRect(entry, {x, y}) || without.At(x, y) != kWindowColour ||
                             with.At(x, y) != kDot;
        return wrong;
    };
    auto edgeDots = [&](const Surface& shown, const TRect& edge) { return Count(shown, edge, kDot); };
    for (std::size_t i = 0; i < std::size(entries); ++i) {
        controls::THotSpot* e = entries[i];
        SCOPED_TRACE(e->Name());
        session->MoveTo(centre(e).X, centre(e).Y);
        ASSERT_TRUE(e->Focused());
        const Surface focused = session->Screen();
        session->Backend().KeyDown(win::VK_SPACE);
        session->Pump();
        const Surface focusedPressed = session->Screen();
        controls::THotSpot* next = entries[(i + 1) % std::size(entries)];
        session->MoveTo(centre(next).X, centre(next).Y);  // the focus goes: the press ends unclicked
        session->Backend().KeyUp(win::VK_SPACE);
        session->Pump();

        const TRect entry = e->BoundsRect();
        TRect r = e->FocusRect();
        EXPECT_GE(r.Top, 0);
        EXPECT_LE(r.Bottom, e->Height());
        win::OffsetRect(r, entry.Left, entry.Top);
        const TRect edges[] = {{r.Left, r.Top, r.Right, r.Top + 1},
                               {r.Left, r.Bottom - 1, r.Right, r.Bottom},
                               {r.Left, r.Top, r.Left + 1, r.Bottom},
                               {r.Right - 1, r.Top, r.Right, r.Bottom}};
        for (const Surface* shown : {&focused, &focusedPressed})
            for (const TRect& edge : edges)
                EXPECT_GE(edgeDots(*shown, edge), (edge.Width() + edge.Height()) / 6)
                    << "edge " << edge.Left << "," << edge.Top << "-" << edge.Right << "," << edge.Bottom;
        EXPECT_EQ(onlyDotsAdded(hot[i], focused, entry), 0);
        EXPECT_EQ(onlyDotsAdded(hotPressed[i], focusedPressed, entry), 0);
    }
}

TEST_P(LauncherAtResolution, HandCursorIsScaled) {
    controls::THotSpot* entry = session->form->HotSpot1;
    session->MoveTo(entry->Left() + 5, entry->Top() + 5);
    const win::backend::CursorImage* hand = session->window->cursor;
    ASSERT_NE(hand, nullptr);
    const win::ScaleFactor f = PictureScale();
    EXPECT_EQ(hand->width, f.Apply(32));
    EXPECT_EQ(hand->height, f.Apply(32));
    // The active point lies in the enlarged pixel of the fingertip (7, 1 in the stored cursor): the
    // stored pixel under its centre.
    EXPECT_EQ((2 * hand->hotX + 1) * f.den / (2 * f.num), 7);
    EXPECT_EQ((2 * hand->hotY + 1) * f.den / (2 * f.num), 1);
}

INSTANTIATE_TEST_SUITE_P(Resolutions, LauncherAtResolution,
                         ::testing::Values(Resolution{72, 18}, Resolution{96, 24}, Resolution{108, 27},
                                           Resolution{120, 31}, Resolution{144, 38}, Resolution{168, 43},
                                           Resolution{192, 49}, Resolution{240, 62}, Resolution{288, 74}),
                         [](const auto& p) { return "dpi" + std::to_string(p.param.dpi); });

// The pressed picture registers with the product picture at every resolution: pressing changes only
// pixels whose source pixel (on the product picture's enlarged grid) changes at 96 ppi, so whatever
// the two pictures share stays put.
class PressedPictureAtResolution : public ::testing::TestWithParam<int> {};

struct Pressing {
    Surface before, after;
    TRect product;  // Image1, where the layout put it
};

Pressing PressTheProduct(Session& s) {
    Pressing p{s.Screen(), {}, s.form->Image1->BoundsRect()};
    s.MoveTo(p.product.Left + p.product.Width() / 2, p.product.Top + p.product.Height() / 2);
    p.before = s.Screen();
    s.Press();
    p.after = s.Screen();
    s.Release();
    return p;
}

TEST_P(PressedPictureAtResolution, PressingChangesOnlyWhatDiffersAt96) {
    static const Pressing at96 = [] {
        Session s(96, {1024, 768});
        return PressTheProduct(s);
    }();
    Session s(GetParam(), {3840, 2160});
    const Pressing scaled = PressTheProduct(s);
    const win::ScaleFactor f = s.form->ScaleFactor();
    int changed = 0, wrong = 0;
    for (int y = 0; y < scaled.after.Height(); ++y)
        for (int x = 0; x < scaled.after.Width(); ++x) {
            if (scaled.before.At(x, y) == scaled.after.At(x, y)) continue;
            ++changed;
            const int sx = at96.product.Left + win::SourceUnder(f, x - scaled.product.Left);
            const int sy = at96.product.Top + win::SourceUnder(f, y - scaled.product.Top);
            const bool inside = sx >= 0 && sy >= 0 && sx < at96.after.Width() && sy < at96.after.Height();
            wrong += !inside || at96.before.At(sx, sy) == at96.after.At(sx, sy);
        }
    EXPECT_GT(changed, 0);
    EXPECT_EQ(wrong, 0) << "of " << changed << " changed pixels";
}

INSTANTIATE_TEST_SUITE_P(Resolutions, PressedPictureAtResolution,
                         ::testing::Values(108, 120, 144, 168, 192, 240, 288),
                         [](const auto& p) { return "dpi" + std::to_string(p.param); });

// The 96-ppi window stays what it was: the stored layout unscaled.
TEST(LauncherAt96, IsTheStoredLayout) {
    Session s(96, {1024, 768});
    EXPECT_TRUE(s.form->ScaleFactor().Identity());
    EXPECT_EQ(s.form->HotSpot1->BoundsRect(), win::Bounds(226, 83, s.form->Label1->Width() + 40, 26));
    EXPECT_EQ(s.form->ImageList1->Width(), 20);
}

// A screen that claims a resolution the launcher cannot draw at is drawn at the nearest it can, 72 or
// 288 pixels per inch: the very same window, every caption whole.
TEST(LauncherAtAnUnusableResolution, IsTheNearestUsableOne) {
    const struct { int claimed, drawn; } cases[] = {{1, 72}, {7, 72}, {71, 72}, {289, 288}, {1000, 288}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.claimed) + " dpi");
        const Surface usable = Session(c.drawn, {3840, 2160}).Screen();
        const Surface claimed = Session(c.claimed, {3840, 2160}).Screen();
        EXPECT_EQ(claimed.Width(), usable.Width());
        EXPECT_EQ(claimed.Height(), usable.Height());
        EXPECT_TRUE(std::ranges::equal(claimed.Pixels(), usable.Pixels()));
    }
}

// A window that would not fit the work area takes the largest resolution at which it does.
TEST(LauncherOnASmallScreen, TakesTheLargestScaleThatFits) {
    const struct {
        int dpi;
        win::TSize screen;
        TRect workArea;
        int textHeight;  // of the resolution that fits
    } cases[] = {
        {288, {1920, 1080}, {0, 0, 1920, 1080}, 62},   // 288 would be 1958 wide: 240's strike fits
        {288, {1920, 1080}, {0, 27, 1920, 1080}, 62},  // a panel at the top
        {192, {1366, 768}, {0, 0, 1366, 740}, 49},     // 1296 x 608 and a frame 64 high fit
        {192, {1366, 768}, {0, 0, 1366, 660}, 43},     // they do not: 168's strike does
        {192, {800, 600}, {0, 0, 800, 600}, 28},
        {144, {640, 480}, {0, 0, 640, 480}, 24},  // never smaller than the stored window
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.dpi) + " dpi on " + std::to_string(c.screen.cx) + "x" +
                     std::to_string(c.screen.cy));
        Session s(c.dpi, c.screen, c.workArea);
        EXPECT_EQ(s.Screen().Width(), win::MulDiv(635, c.textHeight, 24));
        EXPECT_EQ(s.Screen().Height(), win::MulDiv(298, c.textHeight, 24));
        const TRect client = s.window->ClientOnScreen();
        if (c.textHeight > 24) {
            EXPECT_LE(client.Width(), c.workArea.Width());
            EXPECT_LE(client.Height(), c.workArea.Height());
        }
        EXPECT_GE(client.Left, 0);
        EXPECT_GE(client.Top, 0);
    }
}

// The application icon comes at 32x32 and at 64x64, each pixel of the first replicated.
TEST(LauncherIcon, OffersTwoSizes) {
    Session s(96, {1024, 768});
    const auto& icons = s.window->icons;
    ASSERT_EQ(icons.size(), 2u);
    EXPECT_EQ(icons[0].width, 32);
    EXPECT_EQ(icons[1].width, 64);
    EXPECT_EQ(icons[1].height, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            ASSERT_EQ(icons[1].argb[std::size_t(y) * 64 + x], icons[0].argb[std::size_t(y / 2) * 32 + x / 2]);
}

// Where the display shows no pointer that large, the hand takes the largest it does show.
TEST(LauncherCursor, KeepsToTheDisplaysLargestPointer) {
    Session s(288, {3840, 2160});
    s.Backend().SetMaxCursorSize({64, 64});
    controls::THotSpot* entry = s.form->HotSpot1;
    s.MoveTo(entry->Left() + 5, entry->Top() + 5);
    ASSERT_NE(s.window->cursor, nullptr);
    EXPECT_EQ(s.window->cursor->width, 64);
}

}  // namespace
