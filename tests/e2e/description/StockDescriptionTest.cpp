// The stock description, resources/launcher.ini, makes the landed launcher: the layout stream byte for
// byte (its size and SHA-256), the committed icon, the four installers and the titles. And a picture
// reaches the layout the same whichever file kind and depth it comes in.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>

#include "DescriptionSupport.h"
#include "tools/png/WritePng.h"

namespace descriptiontest {
namespace {

// The size is checked beside the digest so that a stream of another length shows as two readable
// numbers. Both constants describe one stream, so a wanted change to the stock layout has to
// update them together.
constexpr std::uintmax_t kLandedStreamSize = 158088;
constexpr const char* kLandedStreamSha256 =
    "19ec38ae87b5786f3ad81323b566ee56a535d302557c0f45a975b7700cc101de";
const fs::path kStock = fs::path(SETUP_SOURCE_DIR) / "resources/launcher.ini";

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The tool prints 64 hex digits and then the file's name; only the digits are kept. On failure the
// text returned cannot equal a digest, so the caller's comparison fails and shows the tool's
// output.
std::string Sha256(const fs::path& file) {
    const mediumtest::Result r = mediumtest::RunCommand({"sha256sum", file.string()});
    return r.code == 0 ? r.output.substr(0, 64) : "sha256sum failed: " + r.output;
}

class StockDescription : public ::testing::Test {
protected:
    // Both steps run once for the suite, in this order, because the form compiler reads the
    // Form1.txt that the generator writes into out_. Their results are only stored here; SetUp
    // judges them.
    static void SetUpTestSuite() {
        scratch_ = new e2e::TempDir("stock-description");
        out_ = fs::path(scratch_->Path()) / "made";
        generated_ = new mediumtest::Result(
            mediumtest::RunCommand({LAUNCHERC, "generate", kStock.string(), out_.string()}));
        compiled_ = new mediumtest::Result(mediumtest::RunCommand(
            {FORMC, "compile", (out_ / "Form1.txt").string(), (out_ / "TFORM1").string()}));
    }
    static void TearDownTestSuite() {
        delete generated_;
        delete compiled_;
        delete scratch_;
    }
    // A fatal failure here keeps the test's body from running, so the tests can read files in out_
    // without checking that they were made. The generator is judged first, since its failure also
    // breaks the compile step.
    void SetUp() override {
        ASSERT_EQ(generated_->code, 0) << generated_->output;
        ASSERT_EQ(compiled_->code, 0) << compiled_->output;
    }
    static inline e2e::TempDir* scratch_ = nullptr;
    static inline mediumtest::Result *generated_ = nullptr, *compiled_ = nullptr;
    static inline fs::path out_;
};

TEST_F(StockDescription, ReproducesTheLandedLayoutStream) {
    EXPECT_EQ(fs::file_size(out_ / "TFORM1"), kLandedStreamSize);
    EXPECT_EQ(Sha256(out_ / "TFORM1"), kLandedStreamSha256);
}

TEST_F(StockDescription, TheBuildEmbedsTheSameStream) {
    // A tree configured with another description rightly embeds another stream. The paths are
    // compared as written, so the stock file under a different spelling also skips.
    if (fs::path(SETUP_LAUNCHER_INI) != kStock)
        GTEST_SKIP() << "this tree is built from " << SETUP_LAUNCHER_INI;
    EXPECT_EQ(Sha256(fs::path(SETUP_BINARY_DIR) / "resources/TFORM1"), kLandedStreamSha256);
}

TEST_F(StockDescription, KeepsTheCommittedIconInstallersAndTitles) {
    EXPECT_EQ(ReadAll(out_ / "mainicon.ico"),
              ReadAll(fs::path(SETUP_SOURCE_DIR) / "resources/art/mainicon.ico"));
    EXPECT_EQ(ReadAll(out_ / "medium.txt"),
              "label STRATALON\ninstaller Stratalon50\\setup.exe\ninstaller Win32client\\setup.exe\n"
              "installer Ferrolinker11\\setup.exe\ninstaller adobe\\setup.exe\n");
    const std::string header = ReadAll(out_ / "Description.h");
    EXPECT_NE(header.find("kTaskbarTitle = \"Setup\";"), std::string::npos) << header;
    EXPECT_NE(header.find("kHighlightColor = 0x0000FFFF;"), std::string::npos) << header;
    // The header is C++ source, so each backslash of a path is doubled in it and doubled again in
    // this literal; medium.txt above holds single ones.
    EXPECT_NE(header.find("kInstallerCommands{\"Stratalon50\\\\setup.exe\", \"Win32client\\\\setup.exe\", "
                          "\"Ferrolinker11\\\\setup.exe\", \"adobe\\\\setup.exe\"}"),
              std::string::npos)
        << header;
}

// --- The same picture in every kind of file --------------------------------------------------------

constexpr int kW = 37, kH = 23;  // an odd width: rows are padded in every BMP depth
constexpr std::uint32_t kWindowColour = 0xF4F8FF;
// A picture of six colours (one of them the window colour) in bands and a diagonal.
std::uint32_t PixelAt(int x, int y) {
    static constexpr std::uint32_t kColours[] = {kWindowColour, 0x1A3C8C, 0xFFBE28,
                                                 0x5A96E6,      0xC82828, 0x101010};
    // Columns 0 to 36 give bands 0 to 5, so all six colours occur. On the diagonal, adding 5
    // modulo 6 picks the preceding band's colour: (0,0) gets 0x101010 and (7,7) the window colour.
    return kColours[(x / 7 + (x == y ? 5 : 0)) % 6];
}

void Put16(std::string& out, unsigned v) { out += {char(v), char(v >> 8)}; }
void Put32(std::string& out, std::uint32_t v) {
    out += {char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
}

// An uncompressed BMP, rows bottom-up: of 24 or 32 bits, or of 4 or 8 bits over a table of the six
// colours in another order than the launcher's (entry 1 is not the window colour).
std::string Bmp(int bits) {
    static constexpr std::uint32_t kTable[] = {0x101010, 0x1A3C8C, kWindowColour,
                                               0xFFBE28, 0x5A96E6, 0xC82828};
    // Rows are rounded up to whole 4-byte units: 37 pixels take 19 bytes in 20 at 4 bits, 37 in 40
    // at 8 bits, 111 in 112 at 24 bits, and exactly 148 at 32 bits.
    const int stride = (kW * bits + 31) / 32 * 4;
    const int entries = bits <= 8 ? 1 << bits : 0;
    std::string out = "BM";
    Put32(out, std::uint32_t(54 + 4 * entries + stride * kH));
    Put32(out, 0);
    // Pixels start after the 54 bytes of headers and the table: at 118 for 4 bits, 1078 for 8, and
    // 54 for 24 and 32, which have no table.
    Put32(out, std::uint32_t(54 + 4 * entries));
    for (std::uint32_t v : {40u, std::uint32_t(kW), std::uint32_t(kH)}) Put32(out, v);
    Put16(out, 1);
    Put16(out, unsigned(bits));
    // Of the six fields that end the header, the first is the compression, where 0 means none, and
    // the fifth the number of table entries.
    for (int i = 0; i < 6; ++i) Put32(out, i == 4 ? std::uint32_t(entries) : 0);
    for (int i = 0; i < entries; ++i) Put32(out, i < 6 ? kTable[i] : 0);
    // Every colour PixelAt returns must be in kTable: a missing one would give 6, an unused black
    // entry.
    auto index = [](std::uint32_t c) {
        return int(std::find(std::begin(kTable), std::end(kTable), c) - std::begin(kTable));
    };
    for (int y = kH - 1; y >= 0; --y) {
        std::string row;
        for (int x = 0; x < kW; ++x) {
            const std::uint32_t c = PixelAt(x, y);
            // Two pixels share a byte, the left one in the high half. The last column, 36, is
            // even, so its low half stays zero.
            if (bits == 4 && x % 2 == 0)
                row += char(index(c) << 4);
            else if (bits == 4)
                row.back() = char(row.back() | index(c));
            else if (bits == 8)
                row += char(index(c));
            else
                row += bits == 24 ? std::string{char(c), char(c >> 8), char(c >> 16)}
                                  : std::string{char(c), char(c >> 8), char(c >> 16), '\0'};
        }
        out += row + std::string(std::size_t(stride) - row.size(), '\0');
    }
    return out;
}

TEST(PictureConversion, EveryFileKindGivesTheSameLayoutPicture) {
    Scratch scratch;
    ASSERT_TRUE(tools::WritePng((scratch.dir / "p.png").string(), kW, kH, PixelAt));
    for (int bits : {4, 8, 24, 32}) scratch.Write("p" + std::to_string(bits) + ".bmp", Bmp(bits));
    std::vector<std::string> made;
    for (const char* picture : {"p.png", "p4.bmp", "p8.bmp", "p24.bmp", "p32.bmp"}) {
        scratch.Write("d.ini",
                      Replaced(kValid, "Picture = product.png", std::string("Picture = ") + picture));
        const mediumtest::Result result = scratch.Launcherc({"generate", "d.ini", "out"});
        ASSERT_EQ(result.code, 0) << picture << "\n" << result.output;
        // Read before the next round, which generates into the same folder.
        made.push_back(ReadAll(scratch.dir / "out/art/product.bmp"));
    }
    for (std::size_t i = 1; i < made.size(); ++i) EXPECT_EQ(made[0], made[i]) << "picture " << i;
    // 8 bits over 256 entries; entry 1 the window colour; the five colours of the picture's own after it.
    const std::string& bmp = made[0];
    // 54 + 1024 + 23 rows of 40 bytes is 1998. A fatal check, because the lines below index into
    // the bytes.
    ASSERT_EQ(bmp.size(), 54u + 1024 + 40 * kH);
    EXPECT_EQ(bmp[28], 8);
    EXPECT_EQ(bmp.substr(54 + 4, 3), "\xFF\xF8\xF4");  // blue, green, red
    // Rows are stored bottom-up, so the picture's top row is the last one, at byte 1958. The cast
    // keeps an index above 127 from turning negative.
    const int pixelAt00 = static_cast<unsigned char>(bmp[54 + 1024 + 40 * (kH - 1)]);
    EXPECT_EQ(pixelAt00, 2) << "the diagonal's colour is the picture's first own colour";
}

}  // namespace
}  // namespace descriptiontest
