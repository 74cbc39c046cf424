// The launcher window driven by the keyboard, through the real path (headless keys, the window tree,
// the form's dialog keys, the entries): which entry is lit and focused after each sequence, which
// entries acted, whether the program ends; the pictures the pointer makes before any key; and what
// a key repaints.
#include <string>
#include <vector>

#include "LauncherFixture.h"
#include "win/Gdi.h"

namespace {

using controls::THotSpot;
using testing_support::LauncherTest;

constexpr win::Pixel kYellow = 0xFFFF00;
constexpr win::Pixel kFocusDot = 0x000005;  // the window colour RGB(255,255,250) inverted
constexpr win::TPoint kRest{400, 290};      // below every entry, beside the pictures

// One input step. Keys are virtual-key codes; Entry moves the pointer onto an entry (1 to 5), Rest off
// every entry; Focus and Unfocus are the window manager giving the keyboard to the window and taking
// it away.
struct Step {
    enum Kind { Key, Down, Up, ShiftKey, Entry, Rest, Focus, Unfocus } kind;
    win::UINT value = 0;
};
Step K(win::UINT vk) { return {Step::Key, vk}; }    // pressed and released
Step Dn(win::UINT vk) { return {Step::Down, vk}; }  // pressed (again: an auto-repeat)
Step Up(win::UINT vk) { return {Step::Up, vk}; }
Step ShiftK(win::UINT vk) { return {Step::ShiftKey, vk}; }
Step On(int entry) { return {Step::Entry, win::UINT(entry)}; }
const Step kRestStep{Step::Rest};
const Step kFocus{Step::Focus};
const Step kUnfocus{Step::Unfocus};

class LauncherKeysTest : public LauncherTest {
protected:
    void SetUp() override {
        LauncherTest::SetUp();
        entries = {form->HotSpot1, form->HotSpot2, form->HotSpot3, form->HotSpot4, form->HotSpot5};
        originals.clear();
        acted.clear();
        for (THotSpot* e : entries) {
            originals.push_back(e->OnClick);
            e->OnClick = vcl::TNotifyEvent::Bind<&LauncherKeysTest::Clicked>(this);
        }
        MoveTo(kRest.X, kRest.Y);
    }
    // Records which entry acted, then runs its own handler (an installer start, or Close).
    void Clicked(vcl::TObject* sender) {
        for (std::size_t i = 0; i < entries.size(); ++i)
            if (entries[i] == sender) {
                acted.push_back(int(i) + 1);
                originals[i](sender);
            }
    }
    void Run(const Step& s) {
        switch (s.kind) {
            case Step::Key:
                headless->Key(s.value);
                break;
            case Step::Down:
                headless->KeyDown(s.value);
                break;
            case Step::Up:
                headless->KeyUp(s.value);
                break;
            case Step::ShiftKey:
                headless->KeyDown(s.value, win::MK_SHIFT);
                headless->KeyUp(s.value, win::MK_SHIFT);
                break;
            case Step::Entry:
                return MoveOnto(int(s.value));
            case Step::Rest:
                return MoveTo(kRest.X, kRest.Y);
            case Step::Focus:
                headless->FocusKeyboard(window);
                break;
            case Step::Unfocus:
                headless->FocusKeyboard(nullptr);
                break;
        }
        Pump();
    }
    void MoveOnto(int entry) {
        win::TRect b = entries[std::size_t(entry - 1)]->BoundsRect();
        MoveTo(b.Left + 60, b.Top + 13);
    }
    // The entry (1 to 5) for which pred holds, 0 for none, -1 for more than one.
    template <typename Pred>
    int Which(Pred pred) const {
        int found = 0;
        for (std::size_t i = 0; i < entries.size(); ++i)
            if (pred(entries[i])) found = found ? -1 : int(i) + 1;
        return found;
    }
    int Count(const win::TRect& r, win::Pixel colour) const {
        int count = 0;
        for (int y = r.Top; y < r.Bottom; ++y)
            for (int x = r.Left; x < r.Right; ++x) count += At(x, y) == colour;
        return count;
    }
    // What the screen shows: the entry with a halo, the entry with focus dots (0, none; -1, several).
    int ShownLit() const {
        return Which([this](THotSpot* e) { return Count(e->BoundsRect(), kYellow) > 0; });
    }
    int ShownFocus() const {
        return Which([this](THotSpot* e) { return Count(e->BoundsRect(), kFocusDot) > 0; });
    }
    // The glyph-and-text band of an entry in the window's client coordinates, with the glyph's rows.
    static win::TRect Band(THotSpot* e) {
        const win::TRect text = e->TextRect(), b = e->BoundsRect();
        const int glyphTop = (e->Height() - 20) / 2;
        win::TRect band = win::Rect(b.Left, b.Top + std::min<int>(text.Top, glyphTop), b.Left + text.Right,
                                    b.Top + std::max<int>(text.Bottom, glyphTop + 21));
        win::IntersectRect(band, band, b);
        return band;
    }

    std::vector<THotSpot*> entries;
    std::vector<vcl::TNotifyEvent> originals;
    std::vector<int> acted;
};

struct KeyCase {
    const char* name;
    std::vector<Step> steps;
    int lit;      // the entry drawn lit and focused (0: none lit)
    int focused;  // the entry with the focus (0: none)
    bool cues;    // the focus rectangle shows
    std::vector<int> acted;
    bool ends;  // the program is told to end
};

void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

const KeyCase kKeyCases[] = {
    // The window as the window manager gives it the keyboard: the first entry has the focus, unseen.
    {"FocusAloneShowsNothing", {kFocus}, 0, 1, false, {}, false},
    {"NoWindowManagerFirstKeyFocuses", {K(win::VK_DOWN)}, 1, 1, true, {}, false},
    {"FirstDownShowsEntry1", {kFocus, K(win::VK_DOWN)}, 1, 1, true, {}, false},
    {"SecondDownMoves", {kFocus, K(win::VK_DOWN), K(win::VK_DOWN)}, 2, 2, true, {}, false},
    {"FirstUpShowsEntry1", {kFocus, K(win::VK_UP)}, 1, 1, true, {}, false},
    {"UpWrapsToExit", {kFocus, K(win::VK_UP), K(win::VK_UP)}, 5, 5, true, {}, false},
    {"DownWrapsToEntry1",
     {kFocus, K(win::VK_DOWN), K(win::VK_DOWN), K(win::VK_DOWN), K(win::VK_DOWN), K(win::VK_DOWN),
      K(win::VK_DOWN)},
     1,
     1,
     true,
     {},
     false},
    {"TabMoves", {kFocus, K(win::VK_TAB), K(win::VK_TAB), K(win::VK_TAB)}, 3, 3, true, {}, false},
    {"ShiftTabMovesBack", {kFocus, ShiftK(win::VK_TAB), ShiftK(win::VK_TAB)}, 5, 5, true, {}, false},
    {"EndGoesToExit", {kFocus, K(win::VK_END)}, 5, 5, true, {}, false},
    {"HomeAfterEnd", {kFocus, K(win::VK_END), K(win::VK_HOME)}, 1, 1, true, {}, false},
    {"DownFromEndWraps", {kFocus, K(win::VK_END), K(win::VK_DOWN)}, 1, 1, true, {}, false},
    {"EnterActsOnEntry1", {kFocus, K(win::VK_RETURN)}, 1, 1, true, {1}, false},
    {"EnterActsOnTheSelection",
     {kFocus, K(win::VK_DOWN), K(win::VK_DOWN), K(win::VK_DOWN), K(win::VK_RETURN)},
     3,
     3,
     true,
     {3},
     false},
    {"SpaceActsAtItsRelease",
     {kFocus, K(win::VK_TAB), K(win::VK_TAB), K(win::VK_SPACE)},
     2,
     2,
     true,
     {2},
     false},
    {"SpaceHeldActsNotYet", {kFocus, Dn(win::VK_SPACE)}, 1, 1, true, {}, false},
    {"DigitActsOnItsEntry", {kFocus, K('3')}, 3, 3, true, {3}, false},
    {"KeypadDigitActsOnItsEntry", {kFocus, K(win::VK_NUMPAD0 + 4)}, 4, 4, true, {4}, false},
    {"DigitsBeyondTheEntriesDoNothing", {kFocus, K('6'), K('0'), K(win::VK_NUMPAD0)}, 1, 1, true, {}, false},
    {"DigitFiveExits", {kFocus, K('5')}, 5, 5, true, {5}, true},
    {"EnterOnExitExits", {kFocus, K(win::VK_END), K(win::VK_RETURN)}, 5, 5, true, {5}, true},
    {"EscapeExits", {kFocus, K(win::VK_ESCAPE)}, 0, 1, false, {}, true},
    {"OtherKeysDoNothing", {kFocus, K('A'), K(win::VK_F1), K(win::VK_LEFT)}, 0, 1, false, {}, false},
    // Held keys: the display repeats the press.
    {"HeldEnterActsOnce",
     {kFocus, Dn(win::VK_RETURN), Dn(win::VK_RETURN), Dn(win::VK_RETURN), Up(win::VK_RETURN)},
     1,
     1,
     true,
     {1},
     false},
    {"EnterPressedTwiceActsTwice", {kFocus, K(win::VK_RETURN), K(win::VK_RETURN)}, 1, 1, true, {1, 1}, false},
    {"HeldDigitActsOnce", {kFocus, Dn('2'), Dn('2'), Up('2')}, 2, 2, true, {2}, false},
    {"HeldSpaceActsOnceAtTheRelease",
     {kFocus, Dn(win::VK_SPACE), Dn(win::VK_SPACE), Dn(win::VK_SPACE), Up(win::VK_SPACE)},
     1,
     1,
     true,
     {1},
     false},
    {"HeldDownKeepsMoving",
     {kFocus, Dn(win::VK_DOWN), Dn(win::VK_DOWN), Dn(win::VK_DOWN), Up(win::VK_DOWN)},
     3,
     3,
     true,
     {},
     false},
    // The keyboard taken away: a held Space acts not, and the selection comes back with the keyboard.
    {"SpaceCutOffByFocusLoss",
     {kFocus, K(win::VK_DOWN), Dn(win::VK_SPACE), kUnfocus, Up(win::VK_SPACE)},
     0,
     0,
     true,
     {},
     false},
    {"SelectionComesBackWithTheKeyboard",
     {kFocus, K(win::VK_DOWN), K(win::VK_DOWN), kUnfocus, kFocus},
     2,
     2,
     true,
     {},
     false},
    // Without the keyboard the window shows no selection, and the pointer lights entries as before.
    {"HoverWithoutTheKeyboard", {kFocus, K(win::VK_DOWN), kUnfocus, On(3)}, 3, 0, true, {}, false},
    {"HoverWithoutTheKeyboardEnds",
     {kFocus, K(win::VK_DOWN), kUnfocus, On(3), kRestStep},
     0,
     0,
     true,
     {},
     false},
    {"KeyboardBackUnderARestingPointer",
     {kFocus, K(win::VK_DOWN), kUnfocus, On(3), kFocus},
     1,
     1,
     true,
     {},
     false},
    {"KeyboardGoneLightsTheEntryUnderThePointer",
     {kFocus, On(3), K(win::VK_DOWN), K(win::VK_DOWN), kUnfocus},
     3,
     0,
     true,
     {},
     false},
    // The pointer and the keyboard share the lit entry.
    {"PointerSelectsUnseen", {kFocus, On(3)}, 3, 3, false, {}, false},
    {"FirstKeyForgetsWhereThePointerWas", {kFocus, On(2), kRestStep, K(win::VK_DOWN)}, 1, 1, true, {}, false},
    {"KeyShowsTheEntryUnderThePointer", {kFocus, On(3), K(win::VK_DOWN)}, 3, 3, true, {}, false},
    {"KeyMovesAwayFromTheRestingPointer",
     {kFocus, On(3), K(win::VK_DOWN), K(win::VK_DOWN)},
     4,
     4,
     true,
     {},
     false},
    {"EnterActsOnTheEntryUnderThePointer", {kFocus, On(2), K(win::VK_RETURN)}, 2, 2, true, {2}, false},
    {"PointerTakesTheSelectionAfterKeys",
     {kFocus, K(win::VK_DOWN), K(win::VK_DOWN), On(4)},
     4,
     4,
     true,
     {},
     false},
    {"SelectionStaysWhenThePointerLeaves",
     {kFocus, K(win::VK_DOWN), On(4), kRestStep},
     4,
     4,
     true,
     {},
     false},
    {"KeyAfterThePointerMovesOn",
     {kFocus, K(win::VK_DOWN), On(4), kRestStep, K(win::VK_DOWN)},
     5,
     5,
     true,
     {},
     false},
};

class KeySequence : public LauncherKeysTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(KeySequence, LightsFocusesAndActsAsTheTableSays) {
    const KeyCase& c = GetParam();
    for (const Step& s : c.steps) Run(s);
    EXPECT_EQ(Which([](THotSpot* e) { return e->Lit(); }), c.lit);
    EXPECT_EQ(ShownLit(), c.lit);
    EXPECT_EQ(Which([](THotSpot* e) { return e->Focused(); }), c.focused);
    EXPECT_EQ(form->FocusCuesShown(), c.cues);
    EXPECT_EQ(ShownFocus(), c.cues ? c.focused : 0);
    EXPECT_EQ(acted, c.acted);
    EXPECT_EQ(vcl::Application->Terminated(), c.ends);
    EXPECT_EQ(Which([](THotSpot* e) { return e->KeyPressed(); }),
              c.steps.back().kind == Step::Down && c.steps.back().value == win::VK_SPACE ? c.focused : 0);
}

INSTANTIATE_TEST_SUITE_P(Keys, KeySequence, ::testing::ValuesIn(kKeyCases),
                         [](const auto& test) { return std::string(test.param.name); });

// Space held shows the pressed look until its release: the caption one pixel right and down.
TEST_F(LauncherKeysTest, SpaceShowsThePressedLookUntilItsRelease) {
    Run(kFocus);
    Run(K(win::VK_DOWN));
    THotSpot* entry = form->HotSpot1;
    const win::Surface lit = window->screen;
    Run(Dn(win::VK_SPACE));
    const win::Surface pressed = window->screen;
    Run(Up(win::VK_SPACE));
    const win::TRect b = entry->BoundsRect();
    int same = 0, shifted = 0;
    for (int y = b.Top + 2; y < b.Bottom - 2; ++y)
        for (int x = b.Left + 32; x < b.Right - 2; ++x) {
            same += pressed.At(x, y) == lit.At(x, y);
            shifted += pressed.At(x + 1, y + 1) == lit.At(x, y);
        }
    EXPECT_LT(same, shifted);
    int back = 0;
    for (int y = b.Top; y < b.Bottom; ++y)
        for (int x = b.Left; x < b.Right; ++x) back += window->screen.At(x, y) != lit.At(x, y);
    EXPECT_EQ(back, 0);
}

// The pictures of every pointer state, before any key, are the same whether the window has the
// keyboard or not, show no focus dots and light only the entry under the pointer.
TEST_F(LauncherKeysTest, BeforeAnyKeyThePointerPicturesAreUnchanged) {
    struct State {
        const char* name;
        int entry;     // under the pointer, 0: at rest
        int button;    // held, 0: none
        bool picture;  // on the product picture instead
    };
    const State states[] = {{"rest", 0, 0, false},           {"entry1", 1, 0, false},
                            {"entry2", 2, 0, false},         {"entry3", 3, 0, false},
                            {"entry4", 4, 0, false},         {"exit", 5, 0, false},
                            {"entry3 pressed", 3, 1, false}, {"entry2 right pressed", 2, 3, false},
                            {"picture pressed", 0, 1, true}, {"rest again", 0, 0, false}};
    auto pictures = [&] {
        std::vector<win::Surface> shots;
        for (const State& s : states) {
            SCOPED_TRACE(s.name);
            if (s.picture)
                MoveTo(100, 180);
            else if (s.entry)
                MoveOnto(s.entry);
            else
                MoveTo(kRest.X, kRest.Y);
            if (s.button) {
                headless->Press(s.button);
                Pump();
            }
            shots.push_back(window->screen);
            EXPECT_EQ(ShownFocus(), 0);
            EXPECT_EQ(ShownLit(), s.picture ? 0 : s.entry);
            if (s.button) {
                MoveTo(kRest.X, kRest.Y);  // released off the entry: nothing acts
                headless->Release(s.button);
                headless->Advance(1000);  // no double click with the next press
                Pump();
            }
        }
        return shots;
    };
    const auto without = pictures();
    Run(kFocus);
    const auto with = pictures();
    Run(kUnfocus);
    const auto after = pictures();
    for (std::size_t i = 0; i < std::size(states); ++i) {
        SCOPED_TRACE(states[i].name);
        EXPECT_TRUE(
            std::equal(without[i].Pixels().begin(), without[i].Pixels().end(), with[i].Pixels().begin()));
        EXPECT_TRUE(
            std::equal(without[i].Pixels().begin(), without[i].Pixels().end(), after[i].Pixels().begin()));
    }
    EXPECT_TRUE(acted.empty());
}

// A key repaints no more than the bands of the entry that goes out and the entry that lights up.
TEST_F(LauncherKeysTest, AKeyRepaintsOnlyTheTwoEntriesBands) {
    struct Case {
        const char* name;
        std::vector<Step> before;
        Step key;
        std::vector<int> bands;  // the entries whose bands may change
    };
    const Case cases[] = {
        {"first key", {kFocus}, K(win::VK_DOWN), {1}},
        {"first key under the pointer", {kFocus, On(3)}, K(win::VK_DOWN), {3}},
        {"down", {kFocus, K(win::VK_DOWN)}, K(win::VK_DOWN), {1, 2}},
        {"up wrapping", {kFocus, K(win::VK_DOWN)}, K(win::VK_UP), {1, 5}},
        {"away from the pointer", {kFocus, On(3), K(win::VK_DOWN)}, K(win::VK_DOWN), {3, 4}},
        {"digit", {kFocus, K(win::VK_DOWN)}, K('4'), {1, 4}},
        {"space", {kFocus, K(win::VK_DOWN)}, Dn(win::VK_SPACE), {1}},
        {"repeat of enter", {kFocus, K(win::VK_DOWN), Dn(win::VK_RETURN)}, Dn(win::VK_RETURN), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        for (const Step& s : c.before) Run(s);
        window->presented.clear();
        Run(c.key);
        long outside = 0;
        for (const win::TRect& r : window->presented) {
            win::Region part(r);
            for (int e : c.bands) part.Subtract(Band(entries[std::size_t(e - 1)]));
            for (const win::TRect& p : part.Rects()) outside += long(p.Width()) * p.Height();
        }
        EXPECT_EQ(outside, 0);
        EXPECT_EQ(window->presented.empty(), c.bands.empty());
    }
}

// A key that comes on the heels of the pointer leaving an entry, before any idle processing, shows
// the selection where the pointer is now.
TEST_F(LauncherKeysTest, AKeyRightAfterThePointerLeftShowsTheFirstEntry) {
    Run(kFocus);
    Run(On(2));
    win::TRect c = window->ClientOnScreen();
    headless->MovePointer(c.Left + kRest.X, c.Top + kRest.Y);
    headless->Key(win::VK_DOWN);
    Pump();
    EXPECT_TRUE(form->HotSpot1->Focused());
    EXPECT_EQ(ShownLit(), 1);
    EXPECT_EQ(ShownFocus(), 1);
}

// Alt+F4 stays the window's close key, with or without the focus shown.
TEST_F(LauncherKeysTest, AltF4StillCloses) {
    Run(kFocus);
    Run(K(win::VK_DOWN));
    headless->Key(win::VK_F4, true);
    Pump();
    EXPECT_TRUE(vcl::Application->Terminated());
    EXPECT_TRUE(acted.empty());
}

}  // namespace
