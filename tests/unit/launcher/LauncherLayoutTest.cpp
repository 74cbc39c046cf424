// The loaded launcher window: its components, its window properties, the completed menu entries and
// the layout on a screen of another resolution.
#include <string>
#include <vector>

#include "LauncherFixture.h"

namespace {

using launcher::TForm1;
using testing_support::LauncherTest;

// The height of "0" in a font, as the platform measures text.
int TextHeightOfZero(vcl::TFont& font) { return vcl::TTextMeasurer(font).Extent("0").cy; }

// One row of the stored order. The position in the table matters as much as the contents, since
// row i is compared with component i of the form.
struct StoredComponent {
    const char* name;
    const char* className;
};

// Creation order is stored order.
const StoredComponent kStoredOrder[] = {
    {"Image2", "TImage"},         {"Image1", "TImage"},     {"Label1", "TLabel"},
    {"Label2", "TLabel"},         {"Label3", "TLabel"},     {"Label4", "TLabel"},
    {"Label5", "TLabel"},         {"Image3", "TImage"},     {"HotSpot6", "THotSpot"},
    {"HotSpot7", "THotSpot"},     {"HotSpot4", "THotSpot"}, {"HotSpot3", "THotSpot"},
    {"HotSpot2", "THotSpot"},     {"HotSpot1", "THotSpot"}, {"HotSpot5", "THotSpot"},
    {"ImageList1", "TImageList"},
};

TEST_F(LauncherTest, ComponentsAreCreatedInStoredOrderOwnedAndParentedByTheWindow) {
    // This has to stop the test on a mismatch, because the loop uses the component index on the
    // table too, and one component too many would read past its end.
    ASSERT_EQ(form->ComponentCount(), int(std::size(kStoredOrder)));
    for (int i = 0; i < form->ComponentCount(); ++i) {
        SCOPED_TRACE(kStoredOrder[i].name);
        vcl::TComponent* c = form->Components(i);
        EXPECT_EQ(c->Name(), kStoredOrder[i].name);
        EXPECT_STREQ(c->ClassName(), kStoredOrder[i].className);
        EXPECT_EQ(c->Owner(), form);
        // A component that is no control has no parent to compare. The other branch lets only the
        // image list escape the parent check, so a control class that failed to load as one is
        // still noticed.
        if (auto* control = dynamic_cast<vcl::TControl*>(c))
            EXPECT_EQ(control->Parent(), form);
        else
            EXPECT_STREQ(c->ClassName(), "TImageList");
    }
}

// Compares pointers, so two fields that hold each other's component fail here even though both
// components exist.
TEST_F(LauncherTest, FieldsReferToTheComponentsOfTheirNames) {
    const std::vector<std::pair<vcl::TComponent*, const char*>> fields = {
        {form->HotSpot1, "HotSpot1"}, {form->HotSpot2, "HotSpot2"},     {form->HotSpot3, "HotSpot3"},
        {form->HotSpot4, "HotSpot4"}, {form->ImageList1, "ImageList1"}, {form->Label1, "Label1"},
        {form->Label2, "Label2"},     {form->Label3, "Label3"},         {form->Label4, "Label4"},
        {form->Image1, "Image1"},     {form->Image2, "Image2"},         {form->HotSpot5, "HotSpot5"},
        {form->Label5, "Label5"},     {form->Image3, "Image3"}};
    for (const auto& [field, name] : fields) EXPECT_EQ(field, form->FindComponent(name)) << name;
}

// Place and size in the order win::Bounds takes them, not the edges of a rectangle.
struct StoredBounds {
    const char* name;
    int left, top, width, height;
};

// The label sizes hold for the window font at 96 pixels per inch. Another font or caption changes
// their width and height but not their left and top. The height of 24 is also the base of the
// scaling in ScaledLauncherTest.
TEST_F(LauncherTest, ImagesKeepTheirStoredBoundsAndLabelsMeasureTheirCaptions) {
    // Labels keep their stored place and take the size of their caption in the window font.
    const StoredBounds expected[] = {
        {"Image2", 0, 0, 625, 90},     {"Image1", 13, 83, 201, 202},  {"Image3", 14, 69, 201, 224},
        {"Label1", 226, 83, 353, 24},  {"Label2", 226, 126, 296, 24}, {"Label3", 226, 169, 199, 24},
        {"Label4", 226, 211, 305, 24}, {"Label5", 226, 254, 36, 24},
    };
    for (const auto& e : expected) {
        SCOPED_TRACE(e.name);
        auto* c = dynamic_cast<vcl::TControl*>(form->FindComponent(e.name));
        // The cast gives null both for a missing name and for a component that is no control, so
        // the test ends here before the pointer is used.
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->Left(), e.left);
        EXPECT_EQ(c->Top(), e.top);
        EXPECT_EQ(c->Width(), e.width);
        EXPECT_EQ(c->Height(), e.height);
    }
    // Image3 lies almost exactly over Image1 (14, 69 against 13, 83), so just one of the two shows
    // at the start.
    EXPECT_FALSE(form->Image3->Visible());
    EXPECT_TRUE(form->Image1->Visible());
    EXPECT_TRUE(form->Image2->Visible());
}

TEST_F(LauncherTest, UnnamedHotSpotsHaveZeroSizeAndAreReachableOnlyThroughTheComponentList) {
    const StoredBounds expected[] = {{"HotSpot6", 368, 0, 0, 0}, {"HotSpot7", 152, 56, 0, 0}};
    // The same fourteen fields as in FieldsReferToTheComponentsOfTheirNames. A component field
    // added to the form belongs in both lists.
    const std::vector<vcl::TComponent*> fields = {
        form->HotSpot1, form->HotSpot2, form->HotSpot3, form->HotSpot4, form->ImageList1,
        form->Label1,   form->Label2,   form->Label3,   form->Label4,   form->Image1,
        form->Image2,   form->HotSpot5, form->Label5,   form->Image3};
    for (const auto& e : expected) {
        SCOPED_TRACE(e.name);
        auto* spot = dynamic_cast<controls::THotSpot*>(form->FindComponent(e.name));
        ASSERT_NE(spot, nullptr);
        EXPECT_EQ(spot->BoundsRect(), win::Bounds(e.left, e.top, e.width, e.height));
        EXPECT_TRUE(spot->Caption().empty());
        EXPECT_EQ(spot->ImageList(), nullptr);
        EXPECT_FALSE(spot->OnClick);
        for (vcl::TComponent* field : fields) EXPECT_NE(field, spot);
    }
}

TEST_F(LauncherTest, WindowTakesItsStoredProperties) {
    EXPECT_EQ(form->Caption(), "Stratalon Setup Launcher");
    EXPECT_EQ(window->title, "Stratalon Setup Launcher");
    EXPECT_EQ(form->ClientWidth(), 635);
    EXPECT_EQ(form->ClientHeight(), 298);
    EXPECT_EQ(window->screen.Width(), 635);
    EXPECT_EQ(window->screen.Height(), 298);
    // The colour bytes run blue, green, red from the high end, so FA FF FF is RGB(255, 255, 250),
    // the ground whose inversion the keyboard tests count as focus dots.
    EXPECT_EQ(form->Color(), vcl::TColor(0x02FAFFFF));
    EXPECT_EQ(form->Font().Height(), -19);
    EXPECT_EQ(form->Font().Style(), vcl::FontStyle(vcl::fsBold));
    EXPECT_EQ(form->Font().Name(), "MS Sans Serif");
    EXPECT_EQ(form->Font().Color(), vcl::TColor(0x02007000));
    EXPECT_EQ(form->BorderStyle(), vcl::bsDialog);
    EXPECT_FALSE(form->AutoScroll());
}

TEST_F(LauncherTest, FirstShowCentresTheWindowOnTheScreenAndKeepsThePlaceAfterwards) {
    // The position property still reads as designed, so the centring does not show in it and has
    // to be checked on the native window.
    EXPECT_EQ(form->Position(), vcl::poDesigned);
    int outerWidth = window->screen.Width() + window->frame.left + window->frame.right;
    int outerHeight = window->screen.Height() + window->frame.top + window->frame.bottom;
    // The frame counts towards the centred size. The division drops a half pixel: with an outer
    // width of 641, 383 pixels are left over and the window starts at 191, with 192 to its right.
    EXPECT_EQ(window->outerX, (1024 - outerWidth) / 2);
    EXPECT_EQ(window->outerY, (768 - outerHeight) / 2);

    int x = window->outerX, y = window->outerY;
    form->Hide();
    Pump();
    form->Show();
    Pump();
    EXPECT_EQ(window->outerX, x);
    EXPECT_EQ(window->outerY, y);
}

struct EntryBinding {
    const char* entry;
    const char* label;
    // Takes the form as an argument because the table is built before any form exists, while an
    // event can only be bound to a living object.
    vcl::TNotifyEvent (*handler)(TForm1*);
};

// With the method as a template argument, each handler becomes a plain function of its own, whose
// address fits the pointer in the table.
template <auto Method>
vcl::TNotifyEvent Handler(TForm1* f) {
    return vcl::TNotifyEvent::Bind<Method>(f);
}

const EntryBinding kBindings[] = {
    {"HotSpot1", "Label1", &Handler<&TForm1::HotSpot1Click>},
    {"HotSpot2", "Label2", &Handler<&TForm1::HotSpot2Click>},
    {"HotSpot3", "Label3", &Handler<&TForm1::HotSpot3Click>},
    {"HotSpot4", "Label4", &Handler<&TForm1::HotSpot4Click>},
    {"HotSpot5", "Label5", &Handler<&TForm1::HotSpot5Click>},
};

TEST_F(LauncherTest, EachEntryLiesOverItsLabelWithItsCaptionGlyphsAndHandler) {
    for (const auto& b : kBindings) {
        SCOPED_TRACE(b.entry);
        auto* entry = dynamic_cast<controls::THotSpot*>(form->FindComponent(b.entry));
        auto* label = dynamic_cast<vcl::TLabel*>(form->FindComponent(b.label));
        ASSERT_NE(entry, nullptr);
        ASSERT_NE(label, nullptr);
        // The entry is wider than its label by 40 and 26 high whatever the label's height: Label1
        // with 353 by 24 gives 393 by 26. The labels lie at least 42 rows apart, so the entries
        // never overlap.
        EXPECT_EQ(entry->BoundsRect(), win::Bounds(label->Left(), label->Top(), label->Width() + 40, 26));
        EXPECT_EQ(entry->Caption(), label->Caption());
        // Two empty captions would pass the comparison above.
        EXPECT_FALSE(entry->Caption().empty());
        EXPECT_EQ(entry->ImageList(), form->ImageList1);
        EXPECT_EQ(entry->ImageIndex(), 0);
        EXPECT_EQ(entry->HighlightColor(), vcl::clYellow);
        EXPECT_EQ(entry->OnClick, b.handler(form));
        // What the layout stores for the entry stays.
        EXPECT_EQ(entry->Cursor(), vcl::crHandPoint);
        EXPECT_EQ(entry->TextMargin(), 10);
    }
}

// ----- a screen of 120 pixels per inch -----

class ScaledLauncherTest : public LauncherTest {
protected:
    // Set in the constructor because SetUp hands the resolution to the backend, and the form is
    // loaded right after that.
    ScaledLauncherTest() { dpi = 120; }
    // Scales by text height, not by resolution, and rounds to the nearest pixel. 24 is the height
    // of "0" at 96 pixels per inch. Before SetUp has measured textHeight the result is 0.
    int Scale(int v) const { return win::MulDiv(v, textHeight, 24); }
    // Scales both edges and takes the difference, which can be a pixel off the scaled size. With a
    // text height of 30, start 13 and extent 201 give 268 - 16 = 252, while Scale(201) is 251.
    int ScaledExtent(int start, int extent) const { return Scale(start + extent) - Scale(start); }
    void SetUp() override {
        LauncherTest::SetUp();
        // Measured after the form is loaded, since its font has to have grown to the new
        // resolution first.
        textHeight = TextHeightOfZero(form->Font());
    }
    int textHeight = 0;
};

// 19 * 120 / 96 is 23.75, rounded to 24; the sign marks a character height without the internal
// leading.
TEST_F(ScaledLauncherTest, FontGrowsByTheResolution) { EXPECT_EQ(form->Font().Height(), -24); }

TEST_F(ScaledLauncherTest, LayoutScalesByTheTextHeightOfZero) {
    // Puts the measured height into the test report, which tells which of the two branches below
    // ran.
    RecordProperty("TextHeightOfZero", textHeight);
    if (textHeight == 24) {
        // The text height did not change: nothing moves.
        EXPECT_EQ(window->screen.Width(), 635);
        EXPECT_EQ(window->screen.Height(), 298);
        EXPECT_EQ(form->Image1->BoundsRect(), win::Bounds(13, 83, 201, 202));
        // The label's width is read from the form, not taken from the 96 pixel table, as the
        // larger font may widen the caption even when its height stays.
        EXPECT_EQ(form->HotSpot1->BoundsRect(), win::Bounds(226, 83, form->Label1->Width() + 40, 26));
        return;
    }
    EXPECT_EQ(form->ClientWidth(), Scale(635));
    EXPECT_EQ(form->ClientHeight(), Scale(298));
    EXPECT_EQ(window->screen.Width(), Scale(635));
    EXPECT_EQ(window->screen.Height(), Scale(298));
    EXPECT_EQ(form->Image1->BoundsRect(),
              win::Bounds(Scale(13), Scale(83), ScaledExtent(13, 201), ScaledExtent(83, 202)));
    // An entry takes its label's scaled place, its measured width plus 40 and a height of 26, both
    // scaled with the layout, so that the taller caption keeps its room.
    EXPECT_EQ(form->Label1->Left(), Scale(226));
    EXPECT_EQ(form->Label1->Top(), Scale(83));
    // The label's width is already measured in the larger font and is not scaled again; only the
    // added 40 and the height of 26 are. With a text height of 30 they become 50 and 33.
    EXPECT_EQ(form->HotSpot1->BoundsRect(),
              win::Bounds(Scale(226), Scale(83), form->Label1->Width() + Scale(40), Scale(26)));
    EXPECT_EQ(form->HotSpot5->BoundsRect(),
              win::Bounds(Scale(226), Scale(254), form->Label5->Width() + Scale(40), Scale(26)));
    // The unnamed hot spots scale too and keep their zero size.
    auto* spot7 = dynamic_cast<vcl::TControl*>(form->FindComponent("HotSpot7"));
    EXPECT_EQ(spot7->BoundsRect(), win::Bounds(Scale(152), Scale(56), 0, 0));
}

}  // namespace
