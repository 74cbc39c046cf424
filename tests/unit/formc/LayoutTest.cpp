// The launcher's layout, as tools/launcherc makes it from resources/launcher.ini, compiled against stand-in
// art of the real files' formats and sizes: the stream's size and content, its round trips through the text
// form, and the formc command line.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>

#include "formats/ImageListStream.h"
#include "tests/unit/formc/StandIns.h"
#include "tools/formc/TextForm.h"

namespace {

namespace fs = std::filesystem;
using formats::FormObject;

const fs::path kLayoutText = fs::path(SETUP_BINARY_DIR) / "resources/launcher/Form1.txt";

class Layout : public ::testing::Test {
protected:
    // Runs once before the first test of the suite, so the art is written a single time and
    // shared. Tests may add files to the directory but must leave the art as it is.
    static void SetUpTestSuite() {
        base_ = new fs::path(formc_test::ScratchDir("layout"));
        formc_test::WriteStandInArt(*base_);
    }
    static void TearDownTestSuite() {
        fs::remove_all(*base_);
        delete base_;
    }

    // Parses afresh on each call, so a test owns its tree. The first name is the one shown in
    // messages; file references resolve against base_.
    static formc::ParsedForm Parse() {
        return formc::ParseTextForm(formc_test::ReadText(kLayoutText), {"Form1.txt", *base_});
    }
    // The result refers into object, so the caller must keep the form in a variable while using
    // it. The first property of that name wins, and a missing one throws, which fails the test.
    static const formats::FormValue& Property(const FormObject& object, const std::string& name) {
        for (const formats::FormProperty& p : object.properties)
            if (p.name == name) return p.value;
        throw std::runtime_error("no property " + name);
    }
    static std::vector<std::string> PropertyNames(const FormObject& object) {
        std::vector<std::string> names;
        for (const formats::FormProperty& p : object.properties) names.push_back(p.name);
        return names;
    }

    // Null until SetUpTestSuite has run and dangling after TearDownTestSuite, so only the tests in
    // between may use it.
    static fs::path* base_;
};
fs::path* Layout::base_ = nullptr;

TEST_F(Layout, CompilesToTheResourceSize) {
    EXPECT_EQ(formats::WriteFormStream(Parse().root).size(), 158088u);
}

TEST_F(Layout, HoldsTheWindowAndSixteenComponentsInStoredOrder) {
    const FormObject root = Parse().root;
    EXPECT_EQ(root.className, "TForm1");
    EXPECT_EQ(root.name, "Form1");
    EXPECT_EQ(PropertyNames(root), (std::vector<std::string>{
                                       "Left", "Top", "BorderStyle", "Caption", "ClientHeight", "ClientWidth",
                                       "Color", "Font.Charset", "Font.Color", "Font.Height", "Font.Name",
                                       "Font.Style", "Position", "OnCreate", "PixelsPerInch", "TextHeight"}));
    // Below the top byte the channels run blue, green, red: 0xFAFFFF means red 0xFF, green 0xFF,
    // blue 0xFA.
    EXPECT_EQ(Property(root, "Color").integer, 0x02FAFFFF);
    EXPECT_EQ(Property(root, "Font.Color").integer, 0x02007000);
    std::vector<std::string> components;
    // Joining name and class lets one comparison check both, along with the order and the number
    // of children.
    for (const FormObject& child : root.children) components.push_back(child.name + ":" + child.className);
    EXPECT_EQ(components,
              (std::vector<std::string>{"Image2:TImage", "Image1:TImage", "Label1:TLabel", "Label2:TLabel",
                                        "Label3:TLabel", "Label4:TLabel", "Label5:TLabel", "Image3:TImage",
                                        "HotSpot6:THotSpot", "HotSpot7:THotSpot", "HotSpot4:THotSpot",
                                        "HotSpot3:THotSpot", "HotSpot2:THotSpot", "HotSpot1:THotSpot",
                                        "HotSpot5:THotSpot", "ImageList1:TImageList"}));
    // Index 1 is Image1 and index 15 is ImageList1 in the order checked above.
    EXPECT_EQ(PropertyNames(root.children[1]),
              (std::vector<std::string>{"Left", "Top", "Width", "Height", "Hint", "ParentShowHint",
                                        "Picture.Data", "ShowHint", "OnMouseDown", "OnMouseUp"}));
    EXPECT_EQ(PropertyNames(root.children[15]),
              (std::vector<std::string>{"AllocBy", "Height", "Width", "Left", "Top", "Bitmap"}));
}

TEST_F(Layout, PictureDataIsClassNameCountAndTheFile) {
    const formc::ParsedForm form = Parse();
    const formats::FormValue& data = Property(form.root.children[0], "Picture.Data");
    const std::vector<std::uint8_t> file = formc_test::ReadBytes(*base_ / "art/banner.bmp");
    ASSERT_EQ(file.size(), 58678u);
    // The 12 extra bytes are a length byte, the seven letters of TBitmap and a four-byte size.
    ASSERT_EQ(data.bytes.size(), 12 + file.size());
    EXPECT_EQ(std::string(data.bytes.begin(), data.bytes.begin() + 8), "\7TBitmap");
    // The size is stored lowest byte first and counts the BMP file alone, without the 12 bytes
    // before it.
    EXPECT_EQ(data.bytes[8] | data.bytes[9] << 8 | data.bytes[10] << 16 | data.bytes[11] << 24, 58678);
    EXPECT_TRUE(std::equal(file.begin(), file.end(), data.bytes.begin() + 12));
}

TEST_F(Layout, ImageListHoldsBothGlyphsWithTheirMasks) {
    const formc::ParsedForm form = Parse();
    const formats::FormValue& bitmap = Property(form.root.children[15], "Bitmap");
    ASSERT_EQ(bitmap.bytes.size(), 10224u);
    const formats::ImageListData list = formats::ImageList_Read(bitmap.bytes);
    EXPECT_EQ(list.capacity, 8);
    EXPECT_EQ(list.grow, 8);
    EXPECT_EQ(list.cx, 20);
    EXPECT_EQ(list.cy, 20);
    EXPECT_EQ(list.bkColor, formats::CLR_NONE);
    EXPECT_EQ(list.flags, 0x00FF);
    ASSERT_EQ(list.images.size(), 2u);
    for (int i = 0; i < 2; ++i)
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x) {
                const std::size_t at = std::size_t(y) * 20 + x;
                // The picture and the mask come from separate art files, so this checks that they
                // were combined: an undrawn pixel has mask 1 and black colour.
                const bool drawn = formc_test::GlyphDrawn(i, x, y);
                ASSERT_EQ(list.images[i].mask[at], drawn ? 0 : 1) << i << " " << x << "," << y;
                // Offset 1 in each group of three picks the green channel. ASSERT stops at the
                // first wrong pixel instead of reporting hundreds.
                ASSERT_EQ(list.images[i].rgb[3 * at + 1], drawn ? formc_test::GlyphChannel(i, x, y, 1) : 0);
            }
}

TEST_F(Layout, RoundTripsThroughTheTextForm) {
    const formc::ParsedForm form = Parse();
    EXPECT_EQ(form.filesRead.size(), 5u);
    const std::string dumped = formc::WriteTextForm(form.root);
    // The base directory does not exist, so this parse succeeds only if the dump carries the
    // picture data itself and names no files.
    const formc::ParsedForm again = formc::ParseTextForm(dumped, {"dump.txt", "/nonexistent"});
    EXPECT_TRUE(again.filesRead.empty());
    EXPECT_EQ(formats::WriteFormStream(again.root), formats::WriteFormStream(form.root));
    // Dumping the reparsed form must give the same text again, so repeated dumps do not drift.
    EXPECT_EQ(formc::WriteTextForm(again.root), dumped);
}

#ifdef FORMC_EXE
// Returns the tool's exit code, or -1 if it did not exit normally, which no expected code equals.
// The command passes through the shell unquoted, so paths and arguments must be free of spaces and
// shell characters. Each run replaces the errors file.
int RunFormc(const std::string& arguments, const fs::path& errors) {
    const int status =
        std::system((std::string(FORMC_EXE) + " " + arguments + " 2>" + errors.string()).c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(Layout, CommandLineCompilesDumpsAndReports) {
    const fs::path out = *base_ / "TFORM1", text = *base_ / "dump.txt", errors = *base_ / "errors.txt";
    ASSERT_EQ(RunFormc("compile " + kLayoutText.string() + " " + out.string() + " --base " + base_->string() +
                           " --depfile " + (*base_ / "TFORM1.d").string(),
                       errors),
              0)
        << formc_test::ReadText(errors);
    EXPECT_EQ(fs::file_size(out), 158088u);
    // The dependency file has to name the art that was read, so that a build can notice a changed
    // picture.
    EXPECT_NE(formc_test::ReadText(*base_ / "TFORM1.d").find("art/glyphs-mask.bmp"), std::string::npos);
    ASSERT_EQ(RunFormc("dump " + out.string() + " " + text.string(), errors), 0);
    // The tool's dump starts from the binary stream and the expected text from the parsed layout,
    // so this also shows that the stream loses nothing the text form shows.
    EXPECT_EQ(formc_test::ReadText(text), formc::WriteTextForm(Parse().root));

    // The first line is a valid object header; the stray character opens the second line, hence
    // position 2:1 in the message.
    formc_test::WriteBytes(*base_ / "bad.txt",
                           {'o', 'b', 'j', 'e', 'c', 't', ' ', 'A', ':', ' ', 'T', '\n', '@'});
    EXPECT_EQ(RunFormc("compile " + (*base_ / "bad.txt").string() + " " + (*base_ / "bad").string(), errors),
              1);
    EXPECT_NE(formc_test::ReadText(errors).find("bad.txt:2:1: unexpected character '@'"), std::string::npos)
        << formc_test::ReadText(errors);
    EXPECT_FALSE(fs::exists(*base_ / "bad")) << "no output after an error";
    // An unknown command gives 2, distinct from the 1 of a failed compile.
    EXPECT_EQ(RunFormc("frobnicate", errors), 2);
}
#endif

}  // namespace
