// Reading a layout that cannot be honoured: a missing layout resource, a damaged copy of the launcher's
// own layout, and small streams that name what the program does not know.
#include <string>
#include <vector>

#include "LauncherFixture.h"
#include "formats/FormStream.h"
#include "vcl/Reader.h"
#include "win/Resources.h"

namespace {

using formats::FormObject;
using formats::FormProperty;
using formats::FormValue;
using testing_support::HeadlessApp;

// A form class with no layout resource of its own.
class TScratchForm : public vcl::TForm {
public:
    using TForm::TForm;
    // The local static gives the class one TClassInfo with a stable address, built on first call.
    // It carries only a name and a parent link, so it adds no methods or fields of its own that a
    // stream could bind to.
    static const vcl::TClassInfo& Class() {
        static const vcl::TClassInfo info{.name = "TScratchForm", .parent = &vcl::TForm::Class()};
        return info;
    }
    // Without this override the object would report the inherited class information, and the name
    // expected in the missing resource's message would not be TScratchForm.
    const vcl::TClassInfo& ClassInfo() const override { return Class(); }
};

// Returns a view of the resource, not a copy, so callers that need to change bytes copy them
// first. A missing resource throws std::runtime_error, which ReadError does not catch, so it
// cannot pass for a read error.
std::span<const std::uint8_t> LauncherLayout() {
    auto data = win::FindResource("RCDATA", "TFORM1");
    if (!data) throw std::runtime_error("no layout resource");
    return *data;
}

// The message of the EReadError that reading `stream` into `root` raises; fails when none is raised.
template <typename Root>
std::string ReadError(Root& root, std::span<const std::uint8_t> stream) {
    // Only EReadError is caught. Another exception type leaves the helper and fails the test by
    // itself.
    try {
        vcl::ReadRootComponent(root, stream);
    } catch (const vcl::EReadError& e) {
        return e.Message();
    }
    ADD_FAILURE() << "no EReadError";
    // ADD_FAILURE does not stop the test, so a value is still needed. The empty string also fails
    // the callers' own checks: it is empty, and a search in it for a non-empty text gives npos.
    return {};
}

using LayoutStreamTest = HeadlessApp;

TEST_F(LayoutStreamTest, FormWithoutLayoutResourceIsNotCreated) {
    TScratchForm* ref = nullptr;
    try {
        // CreateForm takes the variable by reference, so the checks after the catch can tell
        // whether a failed creation left a pointer in it or registered the form as the main form.
        vcl::Application->CreateForm(ref);
        FAIL() << "created without a layout";
    } catch (const vcl::EResNotFound& e) {
        EXPECT_EQ(e.Message(), "Resource TScratchForm not found");
    }
    EXPECT_EQ(ref, nullptr);
    EXPECT_EQ(vcl::Application->MainForm(), nullptr);
}

TEST_F(LayoutStreamTest, WholeLauncherLayoutReadsIntoAFreshWindow) {
    // The control case for the damaged copies below.
    launcher::TForm1 f(nullptr);
    vcl::ReadRootComponent(f, LauncherLayout());
    EXPECT_EQ(f.ComponentCount(), 16);
    EXPECT_EQ(f.Caption(), "Stratalon Setup Launcher");
}

// Pictures of the program's own layout resource are drawn from it in place; read from a copy of the
// layout they get pixels of their own. Both must show the same.
TEST_F(LayoutStreamTest, PicturesReadInPlaceShowWhatCopiesShow) {
    const auto layout = LauncherLayout();
    // The vector owns separate storage with equal bytes, so the two reads differ only in where the
    // layout lies. The two assertions below confirm that difference before anything is compared.
    const std::vector<std::uint8_t> copy(layout.begin(), layout.end());
    ASSERT_TRUE(win::IsResourceData(layout));
    ASSERT_FALSE(win::IsResourceData(copy));
    launcher::TForm1 inPlace(nullptr), copied(nullptr);
    vcl::ReadRootComponent(inPlace, layout);
    vcl::ReadRootComponent(copied, copy);
    // The loop runs over pointers to members, so one expression picks the same image field from
    // both forms.
    for (auto image : {&launcher::TForm1::Image1, &launcher::TForm1::Image2, &launcher::TForm1::Image3}) {
        auto* a = dynamic_cast<vcl::TBitmap*>((inPlace.*image)->Picture().Graphic());
        auto* b = dynamic_cast<vcl::TBitmap*>((copied.*image)->Picture().Graphic());
        // dynamic_cast gives null both for a missing graphic and for one that is not a bitmap.
        // Stopping here keeps the comparison below from dereferencing null.
        ASSERT_TRUE(a && b);
        EXPECT_TRUE(a->ToSurface() == b->ToSurface()) << (inPlace.*image)->Name();
    }
}

TEST_F(LayoutStreamTest, TruncatedLauncherLayoutIsAReadErrorAndBuildsNothing) {
    const auto layout = LauncherLayout();
    // Pins the size that the cuts below depend on: first(length) needs a length no greater than
    // the size. Half of 158088 is 79044, and the last cut, 158087, lacks just the final byte.
    ASSERT_EQ(layout.size(), 158088u);
    for (std::size_t length : {std::size_t(0), std::size_t(3), std::size_t(4), std::size_t(12),
                               std::size_t(200), layout.size() / 2, layout.size() - 1}) {
        SCOPED_TRACE(length);
        // A new form for each length, so the component count below reflects this read alone.
        launcher::TForm1 f(nullptr);
        EXPECT_FALSE(ReadError(f, layout.first(length)).empty());
        EXPECT_EQ(f.ComponentCount(), 0);
    }
}

TEST_F(LayoutStreamTest, LauncherLayoutWithTrailingBytesIsAReadError) {
    const auto layout = LauncherLayout();
    std::vector<std::uint8_t> longer(layout.begin(), layout.end());
    // The layout before this byte is complete, so the error can come only from what follows its
    // end. The count of 0 below shows that the components described before the fault do not remain
    // on the form either.
    longer.push_back(0);
    launcher::TForm1 f(nullptr);
    EXPECT_FALSE(ReadError(f, longer).empty());
    EXPECT_EQ(f.ComponentCount(), 0);
}

TEST_F(LayoutStreamTest, UnreadableImageListDataIsAReadErrorWithThePlatformMessage) {
    // The layout is parsed into a tree, changed there and written out again. The shortened bitmap
    // is thus a properly stored value of 40 bytes inside a whole stream, and the failure comes
    // from its content, not from a stream that ends early.
    FormObject root = formats::ReadFormStream(LauncherLayout());
    bool cut = false;
    for (FormObject& child : root.children)
        if (child.name == "ImageList1")
            for (FormProperty& p : child.properties)
                if (p.name == "Bitmap") {
                    p.value.bytes.resize(40);
                    cut = true;
                }
    // If the image list or its property were renamed, the loop would change nothing and an intact
    // layout would be read. This stops the test with that cause.
    ASSERT_TRUE(cut);
    launcher::TForm1 f(nullptr);
    EXPECT_NE(ReadError(f, formats::WriteFormStream(root)).find("Failed to read ImageList data from stream"),
              std::string::npos);
}

// ----- small streams -----

FormObject Label(std::string name, std::vector<FormProperty> properties = {}) {
    FormObject o;
    o.className = "TLabel";
    o.name = std::move(name);
    o.properties = std::move(properties);
    return o;
}

// The class name matches TScratchForm's class information. Children default to none, so a case
// about a property of the form itself passes only the first list.
FormObject ScratchRoot(std::vector<FormProperty> properties, std::vector<FormObject> children = {}) {
    FormObject o;
    o.className = "TScratchForm";
    o.name = "Scratch";
    o.properties = std::move(properties);
    o.children = std::move(children);
    return o;
}

TEST_F(LayoutStreamTest, SmallStreamReadsIntoAScratchForm) {
    // The control case for the faulty streams below: the same shape, all of it known.
    TScratchForm f(nullptr);
    vcl::ReadRootComponent(
        f, formats::WriteFormStream(ScratchRoot(
               {{"Caption", FormValue::String("Scratch")}, {"BorderStyle", FormValue::Ident("bsDialog")}},
               {Label("Label1", {{"Caption", FormValue::String("Hello")}})})));
    EXPECT_EQ(f.Caption(), "Scratch");
    EXPECT_EQ(f.BorderStyle(), vcl::bsDialog);
    ASSERT_EQ(f.ComponentCount(), 1);
    EXPECT_EQ(f.Components(0)->Name(), "Label1");
    // The cast is unchecked. It relies on Label having written the class TLabel, and index 0 is
    // valid because of the count asserted above.
    EXPECT_EQ(static_cast<vcl::TLabel*>(f.Components(0))->Caption(), "Hello");
}

struct FaultyStream {
    const char* name;
    FormObject root;
    // Searched for as a substring, so it may be a bare name or a longer phrase. The pointer is not
    // owned; the cases pass string literals, which outlive the tests.
    const char* named;  // what the message must name
};

// GoogleTest finds this overload through the parameter's namespace and prints the case's name in
// its output instead of the raw bytes of the struct.
void PrintTo(const FaultyStream& s, std::ostream* os) { *os << s.name; }

class UnknownNames : public HeadlessApp, public ::testing::WithParamInterface<FaultyStream> {};

TEST_P(UnknownNames, AreReadErrorsThatNameThem) {
    TScratchForm f(nullptr);
    std::string message = ReadError(f, formats::WriteFormStream(GetParam().root));
    EXPECT_NE(message.find(GetParam().named), std::string::npos) << message;
}

// Each case holds one unknown name in an otherwise readable stream. For "Font.Weight" the message
// is searched for "Weight" alone, the part that fails after Font is found. The closing lambda
// turns the case names into test names, so they must be unique and hold only letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Streams, UnknownNames,
    ::testing::Values(
        FaultyStream{"Class", ScratchRoot({}, {[] {
                                              FormObject o;
                                              o.className = "TNoSuchWidget";
                                              o.name = "Widget1";
                                              return o;
                                          }()}),
                     "TNoSuchWidget"},
        FaultyStream{"WindowProperty", ScratchRoot({{"Colour", FormValue::Integer(1)}}), "Colour"},
        FaultyStream{"ComponentProperty",
                     ScratchRoot({}, {Label("Label1", {{"Shade", FormValue::Integer(1)}})}), "Shade"},
        FaultyStream{"NestedProperty", ScratchRoot({{"Font.Weight", FormValue::Integer(700)}}), "Weight"},
        FaultyStream{"Method", ScratchRoot({{"OnCreate", FormValue::Ident("NoSuchHandler")}}),
                     "NoSuchHandler"},
        FaultyStream{"ComponentMethod",
                     ScratchRoot({}, {Label("Label1", {{"OnClick", FormValue::Ident("Label1Click")}})}),
                     "Label1Click"},
        FaultyStream{"Identifier", ScratchRoot({{"BorderStyle", FormValue::Ident("bsNoSuchBorder")}}),
                     "bsNoSuchBorder"}),
    [](const auto& test) { return std::string(test.param.name); });

// ----- binding by name -----

FormObject Component(const char* className, std::string name, std::vector<FormProperty> properties) {
    // Label fills in the name and properties; its class name is then replaced.
    FormObject o = Label(std::move(name), std::move(properties));
    o.className = className;
    return o;
}

FormObject LauncherRoot(std::vector<FormProperty> properties, std::vector<FormObject> children) {
    FormObject o = ScratchRoot(std::move(properties), std::move(children));
    // The root now names the launcher's own form class, whose published methods and component
    // fields the streams below refer to. Both lists must be passed, as this helper has no
    // defaults.
    o.className = "TForm1";
    o.name = "Form1";
    return o;
}

// Any published method binds to any event of its type, whatever the component and the event.
TEST_F(LayoutStreamTest, PublishedMethodsBindToEveryEventOfTheirType) {
    using launcher::TForm1;
    using vcl::TMouseEvent;
    using vcl::TNotifyEvent;
    // The bindings are deliberately crossed: OnMouseDown gets a MouseUp method, and HotSpot2 gets
    // HotSpot4's click method. A reader that chose methods by the component's or event's name
    // would fail the comparisons.
    TForm1 f(nullptr);
    vcl::ReadRootComponent(
        f, formats::WriteFormStream(LauncherRoot(
               {{"OnCreate", FormValue::Ident("HotSpot5Click")}},
               {Component("TLabel", "Label1",
                          {{"OnClick", FormValue::Ident("FormCreate")},
                           {"OnMouseDown", FormValue::Ident("Image1MouseUp")},
                           {"OnMouseUp", FormValue::Ident("Image1MouseDown")}}),
                Component("THotSpot", "HotSpot2", {{"OnClick", FormValue::Ident("HotSpot4Click")}}),
                Component("TImage", "Image3", {{"OnClick", FormValue::Ident("HotSpot1Click")}})})));
    // Reading sets these fields by matching component names. A field left null would be
    // dereferenced below, so the test stops here instead.
    ASSERT_TRUE(f.Label1 && f.HotSpot2 && f.Image3);
    // Comparing with a freshly bound event checks both the method and the target object without
    // running a handler.
    EXPECT_TRUE(f.OnCreate == TNotifyEvent::Bind<&TForm1::HotSpot5Click>(&f));
    EXPECT_TRUE(f.Label1->OnClick == TNotifyEvent::Bind<&TForm1::FormCreate>(&f));
    EXPECT_TRUE(f.Label1->OnMouseDown == TMouseEvent::Bind<&TForm1::Image1MouseUp>(&f));
    EXPECT_TRUE(f.Label1->OnMouseUp == TMouseEvent::Bind<&TForm1::Image1MouseDown>(&f));
    EXPECT_TRUE(f.HotSpot2->OnClick == TNotifyEvent::Bind<&TForm1::HotSpot4Click>(&f));
    EXPECT_TRUE(f.Image3->OnClick == TNotifyEvent::Bind<&TForm1::HotSpot1Click>(&f));
}

// A suite of its own, because parameters belong to a fixture class: sharing UnknownNames would run
// both sets of streams through both tests.
class WrongBindings : public HeadlessApp, public ::testing::WithParamInterface<FaultyStream> {};

TEST_P(WrongBindings, AreReadErrorsThatSayWhy) {
    launcher::TForm1 f(nullptr);
    std::string message = ReadError(f, formats::WriteFormStream(GetParam().root));
    EXPECT_NE(message.find(GetParam().named), std::string::npos) << message;
}

// The names here do exist on TForm1, so lookup succeeds and the type check is what fails. In the
// last case Label1 precedes HotSpot1 and is a real component, but a label cannot serve as an
// ImageList.
INSTANTIATE_TEST_SUITE_P(
    Streams, WrongBindings,
    ::testing::Values(
        FaultyStream{"MouseMethodOnClick",
                     LauncherRoot({}, {Label("Label1", {{"OnClick", FormValue::Ident("Image1MouseDown")}})}),
                     "Method Image1MouseDown is not a TNotifyEvent"},
        FaultyStream{"NotifyMethodOnMouseUp",
                     LauncherRoot({}, {Label("Label1", {{"OnMouseUp", FormValue::Ident("HotSpot1Click")}})}),
                     "Method HotSpot1Click is not a TMouseEvent"},
        FaultyStream{"MouseMethodOnCreate",
                     LauncherRoot({{"OnCreate", FormValue::Ident("Image1MouseUp")}}, {}),
                     "Method Image1MouseUp is not a TNotifyEvent"},
        FaultyStream{"FieldOfAnotherClass", LauncherRoot({}, {Label("HotSpot1")}),
                     "Invalid class for field HotSpot1"},
        FaultyStream{
            "ReferenceToAComponentOfAnotherClass",
            LauncherRoot({}, {Label("Label1"), Component("THotSpot", "HotSpot1",
                                                         {{"ImageList", FormValue::Ident("Label1")}})}),
            "Invalid property value for ImageList"}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
