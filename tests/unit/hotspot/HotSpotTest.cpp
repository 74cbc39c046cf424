// THotSpot on the headless backend. What is drawn is read back from the presented pixels; the input
// goes through the real backend, window system and idle processing.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "controls/HotSpot.h"
#include "vcl/Forms.h"
#include "win/Gdi.h"
#include "win/MessageBox.h"
#include "win/Window.h"
#include "win/backend/headless/Headless.h"

namespace {

using controls::THotSpot;
using win::Pixel;
using win::TRect;

constexpr vcl::TColor kBack = 0x00FAFFFF;    // RGB 255, 255, 250
constexpr vcl::TColor kInk = 0x00007000;     // RGB 0, 112, 0
constexpr vcl::TColor kGlyph0 = 0x000000C0;  // dark red
constexpr vcl::TColor kGlyph1 = 0x00C00000;  // dark blue
constexpr int kCorner = 3;                   // transparent top-left square of every glyph

Pixel Px(vcl::TColor c) { return win::PixelFromColorRef(static_cast<win::COLORREF>(c)); }

bool SameRect(const TRect& a, const TRect& b) {
    return a.Left == b.Left && a.Top == b.Top && a.Right == b.Right && a.Bottom == b.Bottom;
}
std::string Str(const TRect& r) {
    return "(" + std::to_string(r.Left) + "," + std::to_string(r.Top) + "," + std::to_string(r.Right) + "," +
           std::to_string(r.Bottom) + ")";
}

struct ClickRecorder {
    int clicks = 0;
    bool trackingInHandler = false;
    bool pressedInHandler = false;
    THotSpot* spot = nullptr;
    // Records the clicks of this entry from now on.
    void Watch(THotSpot* watched) {
        spot = watched;
        spot->OnClick = vcl::TNotifyEvent::Bind<&ClickRecorder::Clicked>(this);
    }
    void Clicked(vcl::TObject*) {
        ++clicks;
        trackingInHandler = spot->Tracking();
        pressedInHandler = spot->Pressed();
    }
};

class HotSpotTest : public ::testing::Test {
public:
    void SetUp() override {
        auto backend = std::make_unique<win::backend::HeadlessBackend>(win::TSize{1024, 768}, 96);
        headless = backend.get();
        platform.emplace(std::move(backend));
        form = new vcl::TForm(vcl::Application);
        form->SetBounds(0, 0, 400, 120);
        form->SetColor(kBack);
        form->Font().SetHeight(-19);
        form->Font().SetStyle(vcl::FontStyle(vcl::fsBold));
        form->Font().SetColor(kInk);
        form->Show();
        list = new vcl::TImageList(form);
        list->SetWidth(20);
        list->SetHeight(20);
        AddGlyph(kGlyph0);
        AddGlyph(kGlyph1);
        spot = MakeSpot(10, 26, "Install");
        Pump();
        window = static_cast<win::backend::HeadlessWindow*>(win::GetNativeWindow(form->Handle()));
        ASSERT_GE(window->screen.Width(), 310);
        ASSERT_GE(window->screen.Height(), 80);
    }
    void TearDown() override { platform.reset(); }

    void AddGlyph(vcl::TColor colour) {
        win::Surface image(20, 20, Px(colour));
        std::vector<std::uint8_t> mask(20 * 20, 0);
        for (int y = 0; y < kCorner; ++y)
            for (int x = 0; x < kCorner; ++x) mask[y * 20 + x] = 1;
        list->Add(image, mask);
    }
    THotSpot* MakeSpot(int top, int height, const std::string& caption) {
        auto* s = new THotSpot(form);
        s->SetParent(form);
        s->SetBounds(10, top, 300, height);
        s->SetImageList(list);
        s->SetCaption(caption);
        return s;
    }
    void Pump() { vcl::Application->ProcessMessages(); }
    // A fresh window whose entry has a second entry below it ("Other"), for input that moves between
    // two entries.
    THotSpot* StartAgainWithASecondSpot() {
        TearDown();
        SetUp();
        THotSpot* other = MakeSpot(50, 26, "Other");
        Pump();
        return other;
    }
    // Pointer moves in client coordinates of the form.
    void MoveTo(int x, int y) {
        TRect c = window->ClientOnScreen();
        headless->MovePointer(c.Left + x, c.Top + y);
        Pump();
    }
    void Press(int button) {
        headless->Press(button);
        Pump();
    }
    void Release(int button) {
        headless->Release(button);
        Pump();
    }

    // A presented pixel of the control, in its client coordinates.
    Pixel SpotAt(const THotSpot* s, int x, int y) const {
        return window->screen.At(s->Left() + x, s->Top() + y);
    }

    // The caption's extent in the control's font, measured on a scratch surface.
    win::TSize Extent(THotSpot* s, const std::string& text) {
        return vcl::TTextMeasurer(s->Font()).Extent(text);
    }

    // The expected look of the control: background, glyph through its mask, the text rectangle
    // grown by 2 filled again, halo copies, then the caption.
    win::Surface Expected(THotSpot* s, bool hot, bool pressed, vcl::TColor halo, const TRect& text) {
        win::Surface out(s->Width(), s->Height(), Px(kBack));
        int y = (s->Height() - 20) / 2;
        int gx = hot && pressed ? 1 : 0;
        int gy = hot && pressed ? y + 1 : y;
        Pixel g = Px(hot ? kGlyph1 : kGlyph0);
        for (int r = 0; r < 20; ++r)
            for (int c = 0; c < 20; ++c) {
                if (r < kCorner && c < kCorner) continue;
                int px = gx + c, py = gy + r;
                if (px >= 0 && py >= 0 && px < out.Width() && py < out.Height()) out.Set(px, py, g);
            }
        if (s->Caption().empty()) {
            out.Fill(out.Bounds(), Px(kBack));
            return out;
        }
        TRect fill{text.Left - 2, text.Top - 2, text.Right + 2, text.Bottom + 2};
        out.Fill(fill, Px(kBack));
        auto dc = win::CreateSurfaceDC(out);
        win::SelectObject(dc.get(), s->Font().Handle());
        win::SetBkMode(dc.get(), win::TRANSPARENT);
        int px = text.Left + (pressed ? 1 : 0), py = text.Top + (pressed ? 1 : 0);
        if (hot) {
            win::SetTextColor(dc.get(), static_cast<win::COLORREF>(halo));
            win::TextOut(dc.get(), px - 1, py - 1, s->Caption());
            win::TextOut(dc.get(), px + 1, py + 1, s->Caption());
        }
        win::SetTextColor(dc.get(), static_cast<win::COLORREF>(kInk));
        win::TextOut(dc.get(), px, py, s->Caption());
        return out;
    }
    // Counts the control's presented pixels that differ from expected.
    int Mismatches(const THotSpot* s, const win::Surface& expected, std::string* first = nullptr) const {
        int bad = 0;
        for (int y = 0; y < expected.Height(); ++y)
            for (int x = 0; x < expected.Width(); ++x) {
                int sx = s->Left() + x, sy = s->Top() + y;
                if (sx >= window->screen.Width() || sy >= window->screen.Height()) continue;
                if (window->screen.At(sx, sy) != expected.At(x, y)) {
                    if (!bad && first)
                        *first = "first at (" + std::to_string(x) + "," + std::to_string(y) + ")";
                    ++bad;
                }
            }
        return bad;
    }
    // The text rectangle as it should be for a caption measured independently.
    TRect TextRectFor(THotSpot* s, bool withList, int margin) {
        win::TSize e = Extent(s, s->Caption());
        int g = withList ? 20 + margin : 0;
        int t = (s->Height() - e.cy) / 2;
        return {g, t, g + e.cx + 2, t + e.cy + 2};
    }
    TRect Band(THotSpot* s) {
        TRect t = TextRectFor(s, true, 10);
        t.Left = 0;
        if (t.Bottom > s->Height()) t.Bottom = s->Height();  // an update region never leaves the client area
        if (t.Top < 0) t.Top = 0;
        return t;
    }
    TRect UpdateRect(THotSpot* s) {
        TRect r{0, 0, 0, 0};
        win::GetUpdateRect(s->Handle(), r);
        return r;
    }
    bool Invalid(THotSpot* s) {
        TRect r{0, 0, 0, 0};
        return win::GetUpdateRect(s->Handle(), r) && !win::IsRectEmpty(r);
    }
    void SendButton(THotSpot* s, win::UINT msg, win::WPARAM keys, int x, int y) {
        win::SendMessage(s->Handle(), msg, keys, win::MAKELPARAM(x, y));
    }

    std::optional<vcl::Platform> platform;
    win::backend::HeadlessBackend* headless = nullptr;
    win::backend::HeadlessWindow* window = nullptr;
    vcl::TForm* form = nullptr;
    vcl::TImageList* list = nullptr;
    THotSpot* spot = nullptr;  // at (10, 10), 300 x 26, caption "Install", the list, index 0
};

// Form client points: inside the hot spot, and on the bare form below it.
constexpr int kInX = 120, kInY = 20;
constexpr int kOutX = 120, kOutY = 90;

// ----- painting -----

struct PaintCase {
    const char* name;
    int margin;
    bool hot;
    bool pressed;
};

TEST_F(HotSpotTest, PaintsEachStateAsExpected) {
    const PaintCase cases[] = {
        {"normal", 10, false, false},
        {"pressed, not hot", 10, false, true},
        {"hot", 10, true, false},
        {"hot and pressed", 10, true, true},
        {"hot, margin 0: the fill overpaints the glyph's right columns", 0, true, false},
    };
    for (const PaintCase& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        spot->SetTextMargin(c.margin);
        Pump();
        if (c.hot && c.pressed) {
            MoveTo(kInX, kInY);
            Press(1);
        } else if (c.hot) {
            MoveTo(kInX, kInY);
        } else if (c.pressed) {
            // Held inside, the press keeps the pointer's control lit; only a leave sent to it meanwhile
            // shows this state.
            MoveTo(kInX, kInY);
            Press(3);
            spot->Perform(vcl::CM_MOUSELEAVE, 0, 0);
            Pump();
        }
        ASSERT_EQ(spot->Hot(), c.hot);
        ASSERT_EQ(spot->Pressed(), c.pressed);
        std::string where;
        EXPECT_EQ(
            Mismatches(spot,
                       Expected(spot, c.hot, c.pressed, vcl::clYellow, TextRectFor(spot, true, c.margin)),
                       &where),
            0)
            << where;
    }
}

TEST_F(HotSpotTest, HotStateShowsHaloAndNextGlyph) {
    // Guards the model above against a trivially matching picture.
    MoveTo(kInX, kInY);
    TRect t = TextRectFor(spot, true, 10);
    bool yellow = false, ink = false;
    for (int y = t.Top - 1; y < t.Bottom; ++y)
        for (int x = t.Left - 1; x < t.Right; ++x) {
            yellow |= SpotAt(spot, x, y) == Px(vcl::clYellow);
            ink |= SpotAt(spot, x, y) == Px(kInk);
        }
    EXPECT_TRUE(yellow);
    EXPECT_TRUE(ink);
    EXPECT_EQ(SpotAt(spot, 10, 13), Px(kGlyph1));
    EXPECT_EQ(SpotAt(spot, 0, 3), Px(kBack));  // transparent corner
}

TEST_F(HotSpotTest, EmptyCaptionPaintsOnlyBackground) {
    for (bool hot : {false, true}) {
        SCOPED_TRACE(hot ? "hot" : "normal");
        spot->SetCaption("");
        if (hot) MoveTo(kInX, kInY);
        Pump();
        ASSERT_EQ(spot->Hot(), hot);
        EXPECT_EQ(Mismatches(spot, win::Surface(spot->Width(), spot->Height(), Px(kBack))), 0);
    }
}

TEST_F(HotSpotTest, GlyphTallerThanControlIsCentredTowardZero) {
    // 20 high in 19: y = 0, so rows 0..2 of column 0 are the transparent corner and row 3 is glyph.
    spot->SetHeight(19);
    Pump();
    EXPECT_EQ(SpotAt(spot, 0, kCorner - 1), Px(kBack));
    EXPECT_EQ(SpotAt(spot, 0, kCorner), Px(kGlyph0));
}

// ----- text rectangle -----

// ----- text rectangle -----

TEST_F(HotSpotTest, TextRectangleTable) {
    struct Case {
        const char* name;
        std::string caption;
        bool list;
        int margin;
        int height;
    };
    const Case cases[] = {
        {"caption and list", "Install", true, 10, 26},
        {"caption, no list", "Install", false, 10, 26},
        {"caption, list, margin 4", "Install", true, 4, 26},
        {"caption in a short control", "Exit", true, 10, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        spot->SetImageList(c.list ? list : nullptr);
        spot->SetTextMargin(c.margin);
        spot->SetHeight(c.height);
        spot->SetCaption(c.caption);
        TRect want = TextRectFor(spot, c.list, c.margin);
        EXPECT_TRUE(SameRect(spot->TextRect(), want)) << Str(spot->TextRect()) << " want " << Str(want);
    }
    // An empty caption leaves the whole client rectangle.
    struct Empty {
        bool list;
        int width, height;
    };
    for (const Empty& e : {Empty{true, 300, 26}, Empty{false, 300, 26}, Empty{true, 150, 19}}) {
        SCOPED_TRACE(std::string("empty caption ") + (e.list ? "with list " : "without list ") +
                     std::to_string(e.width));
        spot->SetImageList(e.list ? list : nullptr);
        spot->SetBounds(10, 10, e.width, e.height);
        spot->SetCaption("");
        EXPECT_TRUE(SameRect(spot->TextRect(), TRect{0, 0, e.width, e.height})) << Str(spot->TextRect());
    }
}

// Looks for a font whose text cell is 25 pixels high; failing that, any cell taller than 20 by an odd
// number of pixels (the least such), where truncating toward zero and rounding down differ.
bool FindTallCell(THotSpot* s, int* height, vcl::TFontStyles* style, int* cell) {
    int fallback = 0;
    for (vcl::TFontStyles st : {vcl::TFontStyles(0), vcl::FontStyle(vcl::fsBold)})
        for (int h = 1; h <= 60; ++h) {
            s->Font().SetStyle(st);
            s->Font().SetHeight(h);
            win::TEXTMETRIC tm;
            win::GetTextMetrics(vcl::TTextMeasurer(s->Font()).Handle(), tm);
            bool usable = tm.tmHeight > 20 && (tm.tmHeight - 20) % 2 == 1;
            if (tm.tmHeight == 25 || (usable && (!fallback || tm.tmHeight < *cell))) {
                *height = h;
                *style = st;
                *cell = tm.tmHeight;
                fallback = 1;
                if (tm.tmHeight == 25) return true;
            }
        }
    return fallback != 0;
}

TEST_F(HotSpotTest, TallCaptionIsCentredTowardZero) {
    spot->SetParentFont(false);
    int h = 0, cell = 0;
    vcl::TFontStyles style = 0;
    ASSERT_TRUE(FindTallCell(spot, &h, &style, &cell));
    spot->Font().SetStyle(style);
    spot->Font().SetHeight(h);
    spot->SetHeight(20);
    int expectedTop = -((cell - 20) / 2);  // 25 high: -2, not -3
    EXPECT_EQ(spot->TextRect().Top, expectedTop) << "cell " << cell;
    EXPECT_EQ(spot->TextRect().Bottom, expectedTop + cell + 2) << "cell " << cell;
}

TEST_F(HotSpotTest, TextRectangleDoesNotDependOnWidth) {
    TRect wide = spot->TextRect();
    for (int width : {60, 150, 390}) {
        spot->SetWidth(width);
        EXPECT_TRUE(SameRect(spot->TextRect(), wide)) << width << ": " << Str(spot->TextRect());
    }
}

// ----- invalidation -----

TEST_F(HotSpotTest, HoverAndPressInvalidateTheGlyphAndTextBand) {
    struct Case {
        const char* name;
        void (*act)(HotSpotTest*, THotSpot*);
    };
    const Case cases[] = {
        {"enter", [](HotSpotTest*, THotSpot* s) { s->Perform(vcl::CM_MOUSEENTER, 0, 0); }},
        {"leave", [](HotSpotTest*, THotSpot* s) { s->Perform(vcl::CM_MOUSELEAVE, 0, 0); }},
        {"left press",
         [](HotSpotTest* t, THotSpot* s) { t->SendButton(s, win::WM_LBUTTONDOWN, win::MK_LBUTTON, 5, 5); }},
        {"left release", [](HotSpotTest* t, THotSpot* s) { t->SendButton(s, win::WM_LBUTTONUP, 0, 5, 5); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Pump();
        ASSERT_FALSE(Invalid(spot));
        c.act(this, spot);
        TRect r = UpdateRect(spot);
        EXPECT_TRUE(SameRect(r, Band(spot))) << Str(r) << " want " << Str(Band(spot));
    }
}

TEST_F(HotSpotTest, WritesOfCurrentValues) {
    struct Case {
        const char* name;
        void (*write)(THotSpot*);
        bool wholeControl;  // else nothing
    };
    const Case cases[] = {
        {"TextMargin", [](THotSpot* s) { s->SetTextMargin(s->TextMargin()); }, false},
        {"Caption", [](THotSpot* s) { s->SetCaption(s->Caption()); }, false},
        {"ImageIndex", [](THotSpot* s) { s->SetImageIndex(s->ImageIndex()); }, true},
        {"ImageList", [](THotSpot* s) { s->SetImageList(s->ImageList()); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Pump();
        ASSERT_FALSE(Invalid(spot));
        long before = win::Counters().drawTextCalls;
        c.write(spot);
        if (c.wholeControl) {
            EXPECT_TRUE(SameRect(UpdateRect(spot), TRect{0, 0, 300, 26})) << Str(UpdateRect(spot));
        } else {
            EXPECT_FALSE(Invalid(spot)) << Str(UpdateRect(spot));
            EXPECT_EQ(win::Counters().drawTextCalls, before);
        }
    }
}

TEST_F(HotSpotTest, HighlightColorShowsOnlyAtTheNextPaint) {
    MoveTo(kInX, kInY);
    ASSERT_TRUE(spot->Hot());
    TRect text = TextRectFor(spot, true, 10);
    win::Surface yellow = Expected(spot, true, false, vcl::clYellow, text);
    spot->SetHighlightColor(vcl::clRed);
    EXPECT_FALSE(Invalid(spot));
    Pump();
    EXPECT_EQ(Mismatches(spot, yellow), 0);
    spot->Invalidate();
    Pump();
    EXPECT_EQ(Mismatches(spot, Expected(spot, true, false, vcl::clRed, text)), 0);
}

TEST_F(HotSpotTest, CaptionIsMeasuredOnlyOnRelayout) {
    struct Case {
        const char* name;
        void (*act)(HotSpotTest*);
        long calls;
    };
    const Case cases[] = {
        {"repaint",
         [](HotSpotTest* t) {
             t->spot->Invalidate();
             t->Pump();
         },
         0},
        {"hover", [](HotSpotTest* t) { t->MoveTo(kInX, kInY); }, 0},
        {"leave", [](HotSpotTest* t) { t->MoveTo(kOutX, kOutY); }, 0},
        {"image index",
         [](HotSpotTest* t) {
             t->spot->SetImageIndex(0);
             t->Pump();
         },
         0},
        {"press",
         [](HotSpotTest* t) {
             t->MoveTo(kInX, kInY);
             t->Press(1);
         },
         1},
        {"move inside while pressed", [](HotSpotTest* t) { t->MoveTo(kInX + 30, kInY + 1); }, 0},
        {"move off while pressed", [](HotSpotTest* t) { t->MoveTo(kOutX, kOutY); }, 1},
        {"move outside while pressed outside", [](HotSpotTest* t) { t->MoveTo(kOutX + 30, kOutY); }, 0},
        {"move back", [](HotSpotTest* t) { t->MoveTo(kInX, kInY); }, 1},
        {"release", [](HotSpotTest* t) { t->Release(1); }, 1},
        {"margin",
         [](HotSpotTest* t) {
             t->spot->SetTextMargin(12);
             t->Pump();
         },
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        long before = win::Counters().drawTextCalls;
        c.act(this);
        EXPECT_EQ(win::Counters().drawTextCalls - before, c.calls);
    }
}

// ----- mouse -----

// The steps of a sequence. Away: off the window onto the desktop. Hide/Show: the program hides and
// shows its window. Unmap/Map: another client takes it off the screen and puts it back. Grab/Ungrab:
// another client holds the pointer. Unseen: a release that reaches no window of ours. B: onto the
// second hot spot, which every sequence has below the first.
struct Step {
    enum Kind { Move, Press, Release, Wait, Hide, Show, Unmap, Map, Grab, Ungrab, Unseen } kind;
    int a = 0, b = 0;
};
Step In() { return {Step::Move, kInX, kInY}; }
Step In2() { return {Step::Move, kInX + 40, kInY + 2}; }
Step Out() { return {Step::Move, kOutX, kOutY}; }
Step Out2() { return {Step::Move, kOutX + 40, kOutY}; }
Step Away() { return {Step::Move, 700, 500}; }
Step OnB() { return {Step::Move, kInX, 60}; }
Step Down(int b) { return {Step::Press, b}; }
Step Up(int b) { return {Step::Release, b}; }
Step Unseen(int b) { return {Step::Unseen, b}; }
constexpr Step kHide{Step::Hide}, kShow{Step::Show}, kUnmap{Step::Unmap}, kMap{Step::Map}, kGrab{Step::Grab},
    kUngrab{Step::Ungrab};

void Play(HotSpotTest& t, const Step& s) {
    switch (s.kind) {
        case Step::Move:
            return t.MoveTo(s.a, s.b);
        case Step::Press:
            return t.Press(s.a);
        case Step::Release:
            return t.Release(s.a);
        case Step::Wait:
            return t.headless->Advance(s.a);
        case Step::Hide:
            t.form->Hide();
            break;
        case Step::Show:
            t.form->Show();
            break;
        case Step::Unmap:
            t.headless->UnmapByOther(t.window);
            break;
        case Step::Map:
            t.headless->MapByOther(t.window);
            break;
        case Step::Grab:
            t.headless->GrabByOther();
            break;
        case Step::Ungrab:
            t.headless->UngrabByOther();
            break;
        case Step::Unseen:
            t.headless->ReleaseUnseen(s.a);
            break;
    }
    t.Pump();
}

// Each step is followed by the processing of its input and the idle run after it; the strings give
// the state after each step, and at the end both hot spots must be drawn in the state they report.
TEST_F(HotSpotTest, ClickSequences) {
    struct Case {
        const char* name;
        std::vector<Step> steps;
        const char* hot;      // Hot() after each step
        const char* pressed;  // Pressed() after each step
        const char* clicks;   // OnClick count after each step
        bool otherHotAtEnd;
    };
    const Case cases[] = {
        {"click", {In(), Down(1), Up(1)}, "111", "010", "001", false},
        {"quick double click", {In(), Down(1), Up(1), Down(1), Up(1)}, "11111", "01010", "00111", false},
        {"drag off, release outside",
         {In(), Down(1), Out(), Out2(), Up(1)},
         "11000",
         "01000",
         "00000",
         false},
        {"drag off and back, release inside",
         {In(), Down(1), Out(), In2(), Up(1)},
         "11011",
         "01010",
         "00001",
         false},
        {"right click inside", {In(), Down(3), Up(3)}, "111", "010", "000", false},
        {"leave the window from a lit entry", {In(), Away()}, "10", "00", "00", false},
        {"shown under a resting pointer, then left",
         {kHide, In(), kShow, Away()},
         "0010",
         "0000",
         "0000",
         false},
        {"right press released away", {In(), Down(3), Out(), Up(3)}, "1100", "0100", "0000", false},
        {"middle press released off the window",
         {In(), Down(2), Away(), Up(2)},
         "1100",
         "0100",
         "0000",
         false},
        {"left press on A released on B", {In(), Down(1), OnB(), Up(1)}, "1100", "0100", "0000", true},
        {"press cut off by an unmap",
         {In(), Down(1), kUnmap, Up(1), kMap, Down(1), Up(1)},
         "1100111",
         "0100010",
         "0000001",
         false},
        {"press cut off by another client's grab",
         {In(), Down(1), kGrab, Up(1), kUngrab, Down(1), Up(1)},
         "1100111",
         "0100010",
         "0000001",
         false},
        {"release that never arrives",
         {In(), Down(1), Unseen(1), Down(1), Up(1)},
         "11111",
         "01110",
         "00001",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        THotSpot* other = StartAgainWithASecondSpot();
        ClickRecorder rec, otherRec;
        rec.Watch(spot);
        otherRec.Watch(other);
        std::string hot, pressed, clicks;
        for (const Step& s : c.steps) {
            Play(*this, s);
            hot += spot->Hot() ? '1' : '0';
            pressed += spot->Pressed() ? '1' : '0';
            clicks += static_cast<char>('0' + rec.clicks);
        }
        EXPECT_EQ(hot, c.hot);
        EXPECT_EQ(pressed, c.pressed);
        EXPECT_EQ(clicks, c.clicks);
        EXPECT_EQ(other->Hot(), c.otherHotAtEnd);
        EXPECT_EQ(otherRec.clicks, 0);
        if (rec.clicks) {
            EXPECT_TRUE(rec.trackingInHandler);
            EXPECT_TRUE(rec.pressedInHandler);
        }
        for (THotSpot* s : {spot, other}) {
            std::string where;
            win::Surface drawn = Expected(s, s->Hot(), s->Pressed(), vcl::clYellow, TextRectFor(s, true, 10));
            EXPECT_EQ(Mismatches(s, drawn, &where), 0) << s->Caption() << " not drawn as it is: " << where;
        }
        EXPECT_EQ(win::GetCapture(), nullptr);
    }
}

// Moved where no configure event told (reparented, or its frame moved by another client), the window
// still lights and clicks the entry under the pointer: pointer events say where their window is.
TEST_F(HotSpotTest, InputFollowsAWindowMovedWithoutAConfigureEvent) {
    ClickRecorder rec;
    rec.Watch(spot);
    window->outerX += 300;  // behind the program's back
    window->outerY += 200;
    MoveTo(kInX, kInY);
    EXPECT_TRUE(spot->Hot());
    Press(1);
    Release(1);
    EXPECT_EQ(rec.clicks, 1);
    MoveTo(kOutX, kOutY);
    EXPECT_FALSE(spot->Hot());
}

// A left click on another entry while a right or middle button is held on one is a click of its own:
// the held entry's press ends, the other entry raises OnClick; the last release leaves nothing pressed.
TEST_F(HotSpotTest, LeftClickOnAnotherEntryWhileAnotherButtonIsHeld) {
    for (int held : {3, 2}) {
        SCOPED_TRACE(held == 3 ? "right held" : "middle held");
        THotSpot* other = StartAgainWithASecondSpot();
        ClickRecorder rec, otherRec;
        rec.Watch(spot);
        otherRec.Watch(other);
        for (const Step& s : {In(), Down(held), OnB(), Down(1)}) Play(*this, s);
        EXPECT_FALSE(spot->Pressed());
        EXPECT_TRUE(other->Pressed());
        Play(*this, Up(1));
        EXPECT_EQ(otherRec.clicks, 1);
        EXPECT_EQ(rec.clicks, 0);
        Play(*this, Up(held));
        EXPECT_FALSE(spot->Pressed());
        EXPECT_FALSE(other->Pressed());
        EXPECT_EQ(win::GetCapture(), nullptr);
    }
}

// A handler that raises shows the "Setup" box; the entry still ends its press and works afterwards.
TEST_F(HotSpotTest, AnOnClickThatRaisesStillEndsThePress) {
    struct Raiser {
        int calls = 0;
        void Clicked(vcl::TObject*) {
            if (++calls == 1) throw vcl::EInvalidOperation("No installer here");
        }
    } raiser;
    std::vector<std::string> boxes;
    win::SetMessageBoxHook([&](win::HWND, std::string_view text, std::string_view caption, win::UINT) {
        boxes.push_back(std::string(caption) + ": " + std::string(text));
        return win::IDOK;
    });
    vcl::Application->SetTitle("Setup");
    spot->OnClick = vcl::TNotifyEvent::Bind<&Raiser::Clicked>(&raiser);
    MoveTo(kInX, kInY);
    Press(1);
    Release(1);
    EXPECT_EQ(boxes, (std::vector<std::string>{"Setup: No installer here."}));
    EXPECT_FALSE(spot->Tracking());
    EXPECT_FALSE(spot->Pressed());
    EXPECT_EQ(Mismatches(spot, Expected(spot, true, false, vcl::clYellow, TextRectFor(spot, true, 10))), 0);
    headless->Advance(1000);
    Press(1);
    Release(1);
    EXPECT_EQ(raiser.calls, 2);
    EXPECT_EQ(boxes.size(), 1u);
    win::SetMessageBoxHook({});
}

// With a caption lower than the glyph the band still takes in the glyph's rows: a hover change
// leaves no rows of the previous glyph on screen.
TEST_F(HotSpotTest, HoverWithSmallFontRepaintsTheWholeGlyph) {
    form->Font().SetHeight(-8);
    Pump();
    MoveTo(kInX, kInY);
    ASSERT_TRUE(spot->Hot());
    int stale = 0;
    for (int y = 0; y < spot->Height(); ++y)
        for (int x = 0; x < 20; ++x) stale += SpotAt(spot, x, y) == Px(kGlyph0);
    EXPECT_EQ(stale, 0);
}

// ----- lifetime and defaults -----

TEST_F(HotSpotTest, DestroyedListIsForgotten) {
    MoveTo(kInX, kInY);
    delete list;
    list = nullptr;
    EXPECT_EQ(spot->ImageList(), nullptr);
    spot->Invalidate();
    Pump();
    for (int y = 0; y < spot->Height(); ++y)
        for (int x = 0; x < 20; ++x) {
            Pixel p = SpotAt(spot, x, y);
            ASSERT_NE(p, Px(kGlyph0)) << x << "," << y;
            ASSERT_NE(p, Px(kGlyph1)) << x << "," << y;
        }
}

TEST_F(HotSpotTest, NewHotSpotDefaults) {
    THotSpot s(nullptr);
    EXPECT_EQ(s.Width(), 80);
    EXPECT_EQ(s.Height(), 28);
    EXPECT_FALSE(s.Hot());
    EXPECT_FALSE(s.Tracking());
    EXPECT_FALSE(s.Pressed());
    EXPECT_EQ(s.TextMargin(), 10);
    EXPECT_EQ(s.HighlightColor(), vcl::clYellow);
    EXPECT_EQ(static_cast<std::uint32_t>(s.HighlightColor()), 0x0000FFFFu);
    EXPECT_EQ(s.ImageList(), nullptr);
    EXPECT_EQ(s.ImageIndex(), 0);
    EXPECT_TRUE(SameRect(s.TextRect(), TRect{0, 0, 0, 0}));
}

// ----- the keyboard -----

// The focus rectangle as the platform draws it: every other pixel of the outline inverted, in a
// checkerboard fixed to the window's surface.
// The focus rectangle's dots: every other pixel of its outline from its corner, in the window colour
// inverted, drawn under the caption and its halo (only window-coloured pixels take them).
void AddFocusDots(win::Surface& look, const TRect& r) {
    constexpr win::Pixel kBackPixel = 0xFFFFFA, kDotPixel = kBackPixel ^ 0xFFFFFF;
    auto dot = [&](int x, int y) {
        if (((x - r.Left + y - r.Top) & 1) == 0 && look.At(x, y) == kBackPixel) look.Set(x, y, kDotPixel);
    };
    for (int x = r.Left; x < r.Right; ++x) {
        dot(x, r.Top);
        dot(x, r.Bottom - 1);
    }
    for (int y = r.Top + 1; y < r.Bottom - 1; ++y) {
        dot(r.Left, y);
        dot(r.Right - 1, y);
    }
}

// Selected from the keyboard, an entry looks hot (pressed while Space is held) with the focus
// rectangle round its caption; the entry the selection leaves looks as it did before any key.
TEST_F(HotSpotTest, KeyboardSelectionPaintsTheHotLookAndTheFocusRectangle) {
    THotSpot* second = MakeSpot(50, 26, "Exit");
    Pump();
    auto focusLook = [&](THotSpot* s, bool pressed) {
        const TRect t = TextRectFor(s, true, 10);
        win::Surface look = Expected(s, true, pressed, vcl::clYellow, t);
        AddFocusDots(look, {t.Left - 2, t.Top, t.Right, std::min<int>(t.Bottom - 2, s->Height())});
        return look;
    };
    auto plainLook = [&](THotSpot* s) {
        return Expected(s, false, false, vcl::clYellow, TextRectFor(s, true, 10));
    };
    MoveTo(kOutX, kOutY);
    headless->Key(win::VK_TAB);  // the first key shows the focus on the first entry
    Pump();
    std::string where;
    EXPECT_EQ(Mismatches(spot, focusLook(spot, false), &where), 0) << where;
    EXPECT_EQ(Mismatches(second, plainLook(second), &where), 0) << where;
    headless->KeyDown(win::VK_SPACE);
    Pump();
    EXPECT_EQ(Mismatches(spot, focusLook(spot, true), &where), 0) << where;
    headless->KeyUp(win::VK_SPACE);
    headless->Key(win::VK_TAB);
    Pump();
    EXPECT_EQ(Mismatches(spot, plainLook(spot), &where), 0) << where;
    EXPECT_EQ(Mismatches(second, focusLook(second, false), &where), 0) << where;
}

// An entry without a caption is no stop of the keyboard: the selection passes over it.
TEST_F(HotSpotTest, AnEntryWithoutCaptionIsPassedOver) {
    THotSpot* blank = MakeSpot(40, 26, "");
    THotSpot* last = MakeSpot(70, 26, "Exit");
    Pump();
    EXPECT_FALSE(blank->CanFocus());
    headless->Key(win::VK_TAB);
    headless->Key(win::VK_TAB);
    Pump();
    EXPECT_TRUE(last->Focused());
    headless->Key(win::VK_TAB);
    Pump();
    EXPECT_TRUE(spot->Focused());
    MoveTo(20, 50);  // onto the blank entry: it lights as before, but takes no selection
    EXPECT_TRUE(blank->Hot());
    EXPECT_TRUE(spot->Focused());
}

// Space presses as the left button does: OnClick at the release, once however long it is held; a
// focus lost meanwhile ends the press without a click.
TEST_F(HotSpotTest, SpaceClicksAtItsReleaseAndNotWhenTheFocusGoes) {
    ClickRecorder recorder;
    recorder.Watch(spot);
    headless->FocusKeyboard(window);
    for (int i = 0; i < 3; ++i) headless->KeyDown(win::VK_SPACE);
    Pump();
    EXPECT_TRUE(spot->KeyPressed());
    EXPECT_EQ(recorder.clicks, 0);
    headless->KeyUp(win::VK_SPACE);
    Pump();
    EXPECT_EQ(recorder.clicks, 1);
    EXPECT_FALSE(spot->KeyPressed());
    headless->KeyDown(win::VK_SPACE);
    headless->FocusKeyboard(nullptr);
    Pump();
    EXPECT_FALSE(spot->KeyPressed());
    headless->FocusKeyboard(window);
    headless->KeyUp(win::VK_SPACE);
    Pump();
    EXPECT_EQ(recorder.clicks, 1);
}

}  // namespace
