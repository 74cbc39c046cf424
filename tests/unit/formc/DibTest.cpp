// BMP reading and writing: round trips at every supported depth, row order, and the strictness of
// the reader on truncated and corrupted files.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <functional>

#include "formats/Dib.h"

namespace {

using formats::Dib;
using formats::DibError;

// Builds small bitmaps, writes them to BMP bytes and reads them back, then patches those bytes at
// fixed header offsets to see what the readers refuse. Patterned supplies a consistent Dib for a
// given size and depth, with pixels held top row first and without padding. WriteDib turns it into
// a file, and ReadDib must give back an equal Dib, while ReadDibInPlace gives a view that points
// into the file's own bytes. Refusals are expected as DibError from the readers and the writer
// alike.
Dib Patterned(int width, int height, std::uint16_t bitCount) {
    Dib dib{width, height, bitCount, {}, {}, 2835, 2835, 0};
    // An 8-bit picture gets 200 colours rather than 256, so indices 200 to 255 are invalid and the
    // table takes 800 bytes.
    const int entries = bitCount == 24 ? 0 : bitCount == 1 ? 2 : 200;
    // Channels wrap at 256: entry 100 becomes 100, 44, 155, because 3 * 100 = 300 keeps only its
    // low byte.
    for (int i = 0; i < entries; ++i)
        dib.palette.push_back({std::uint8_t(i), std::uint8_t(3 * i), std::uint8_t(255 - i), 0});
    const std::size_t count = std::size_t(width) * height * formats::DibPixelSize(bitCount);
    // Indices stay below entries, as the writer demands. With 200 entries, byte 30 gets (210 + 10)
    // % 200 = 20.
    for (std::size_t i = 0; i < count; ++i)
        dib.pixels.push_back(std::uint8_t(entries ? (i * 7 + i / 3) % entries : i * 13 + 5));
    return dib;
}

// Stores v lowest byte first over four existing bytes; the caller must make sure that at + 4 does
// not pass the end.
void PutDword(std::vector<std::uint8_t>& file, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) file[at + i] = std::uint8_t(v >> (8 * i));
}

struct RoundTripCase {
    int width, height;
    std::uint16_t bitCount;
    std::size_t fileSize;
};

// The expected sizes add 54 bytes of headers, 4 bytes per colour and rows padded to a multiple of
// 4. For 33 pixels at 1 bit, a row needs 5 bytes and takes 8; for 197 pixels at 8 bits it takes
// 200, and 226 rows make 45200.
TEST(Dib, RoundTripsEveryDepthWithRowPadding) {
    const RoundTripCase cases[] = {
        {1, 1, 1, 54 + 8 + 4},       {33, 3, 1, 54 + 8 + 3 * 8},      {80, 40, 1, 542},
        {3, 2, 8, 54 + 800 + 2 * 4}, {197, 226, 8, 54 + 800 + 45200}, {5, 3, 24, 54 + 3 * 16},
        {80, 40, 24, 9654},
    };
    for (const RoundTripCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + "x" +
                     std::to_string(c.bitCount));
        const Dib dib = Patterned(c.width, c.height, c.bitCount);
        const std::vector<std::uint8_t> file = formats::WriteDib(dib);
        EXPECT_EQ(file.size(), c.fileSize);
        EXPECT_EQ(formats::ReadDib(file), dib);
    }
}

TEST(Dib, StoresRowsBottomUpInBgrOrder) {
    Dib dib{1, 2, 24, {}, {10, 20, 30, 40, 50, 60}, 0, 0, 0};  // top pixel RGB(10,20,30)
    const std::vector<std::uint8_t> file = formats::WriteDib(dib);
    const std::vector<std::uint8_t> rows(file.begin() + 54, file.end());
    // The bottom pixel RGB(40,50,60) comes first as 60, 50, 40, and one zero pads the 3-byte row
    // to 4.
    EXPECT_EQ(rows, (std::vector<std::uint8_t>{60, 50, 40, 0, 30, 20, 10, 0}));
}

// The file of an 8-bit dib with its rows stored top-down (a negative height).
std::vector<std::uint8_t> TopDownFile(const Dib& dib) {
    const std::vector<std::uint8_t> file = formats::WriteDib(dib);
    // The pixels start after the headers and the colour table, at 54 + 4 * 200 = 854 for the 8-bit
    // pictures used here.
    const std::size_t stride = formats::DibRowStride(dib.width, 8), offset = 54 + 4 * dib.palette.size();
    std::vector<std::uint8_t> flipped(file.begin(), file.begin() + offset);
    // WriteDib stores the bottom row first, so walking its rows from last to first puts the top
    // row at the front.
    for (int row = dib.height - 1; row >= 0; --row)
        flipped.insert(flipped.end(), file.begin() + offset + row * stride,
                       file.begin() + offset + (row + 1) * stride);
    // The height field sits at byte 22. A height of 5 is stored as 0xFFFFFFFB, which is -5 when
    // read as signed.
    PutDword(flipped, 22, std::uint32_t(-dib.height));
    return flipped;
}

TEST(Dib, ReadsTopDownFilesIntoTheSameRows) {
    const Dib dib = Patterned(7, 5, 8);
    EXPECT_EQ(formats::ReadDib(TopDownFile(dib)), dib);
}

// Read in place, an 8-bit file shows the same rows from its own bytes, in either row order.
TEST(Dib, InPlaceViewShowsTheRowsOfTheFile) {
    const Dib dib = Patterned(7, 5, 8);
    for (const std::vector<std::uint8_t>& file : {formats::WriteDib(dib), TopDownFile(dib)}) {
        // The view refers to bytes of file, so file has to outlive it.
        auto view = formats::ReadDibInPlace(file);
        ASSERT_TRUE(view);
        EXPECT_EQ(view->width, 7);
        EXPECT_EQ(view->height, 5);
        EXPECT_EQ(view->palette, dib.palette);
        for (int y = 0; y < 5; ++y) {
            // In a bottom-up file the top row lies last in memory, so stepping down the picture
            // must move backwards through the bytes; in a top-down file it moves forwards.
            const std::uint8_t* row = view->top + y * view->rowStep;
            // This has to be an ASSERT: it stops the test before the comparison below could read
            // outside the file.
            ASSERT_TRUE(row >= file.data() && row + 7 <= file.data() + file.size()) << y;
            EXPECT_TRUE(std::equal(row, row + 7, dib.pixels.begin() + y * 7)) << y;
        }
    }
    // Depths other than 8 bits give an empty result here, not an exception, so a caller can fall
    // back on ReadDib.
    EXPECT_FALSE(formats::ReadDibInPlace(formats::WriteDib(Patterned(5, 3, 24))));
    EXPECT_FALSE(formats::ReadDibInPlace(formats::WriteDib(Patterned(33, 3, 1))));
}

TEST(Dib, EveryTruncationIsAnError) {
    const std::vector<std::uint8_t> file = formats::WriteDib(Patterned(9, 4, 8));
    for (std::size_t n = 0; n < file.size(); ++n) {
        std::vector<std::uint8_t> cut(file.begin(), file.begin() + n);
        EXPECT_THROW(formats::ReadDib(cut), DibError) << n << " bytes";
        // The size field fills bytes 2 to 5, so a cut shorter than 6 bytes has no room for the
        // patch.
        if (n >= 6) {  // the same cut with a file size that agrees, so the later checks must catch it
            PutDword(cut, 2, std::uint32_t(n));
            EXPECT_THROW(formats::ReadDib(cut), DibError) << n << " bytes, size patched";
            EXPECT_THROW(formats::ReadDibInPlace(cut), DibError) << n << " bytes, size patched, in place";
        }
    }
}

// One named way to spoil a good file; apply changes the copy it is given in place.
struct Corruption {
    const char* what;
    std::function<void(std::vector<std::uint8_t>&)> apply;
};

TEST(Dib, CorruptHeadersAreErrors) {
    // Each entry breaks one header field of a 9x4 8-bit file. With 200 colours the table ends at
    // 854, so a pixel offset of 54 falls on its start. Cutting the colour count to 2 leaves the
    // pixels alone, and the second pixel, index 7, then points past the table. INT_MIN is tried
    // because its negation does not fit an int.
    const Corruption cases[] = {
        {"signature", [](auto& f) { f[0] = 'X'; }},
        {"file size", [](auto& f) { PutDword(f, 2, std::uint32_t(f.size() + 1)); }},
        {"core header", [](auto& f) { PutDword(f, 14, 12); }},
        {"zero width", [](auto& f) { PutDword(f, 18, 0); }},
        {"negative width", [](auto& f) { PutDword(f, 18, std::uint32_t(-4)); }},
        {"huge width", [](auto& f) { PutDword(f, 18, 100000); }},
        {"zero height", [](auto& f) { PutDword(f, 22, 0); }},
        {"minimum height", [](auto& f) { PutDword(f, 22, std::uint32_t(INT_MIN)); }},
        {"huge height", [](auto& f) { PutDword(f, 22, 0x7FFFFFFF); }},
        {"two planes", [](auto& f) { f[26] = 2; }},
        {"4 bpp", [](auto& f) { f[28] = 4; }},
        {"32 bpp", [](auto& f) { f[28] = 32; }},
        {"RLE", [](auto& f) { PutDword(f, 30, 1); }},
        {"image size", [](auto& f) { PutDword(f, 34, 1); }},
        {"too many colours", [](auto& f) { PutDword(f, 46, 257); }},
        {"pixels before the table", [](auto& f) { PutDword(f, 10, 54); }},
        {"pixels past the end", [](auto& f) { PutDword(f, 10, std::uint32_t(f.size() - 3)); }},
        {"offset overflow", [](auto& f) { PutDword(f, 10, 0xFFFFFFF0); }},
        {"index past the table", [](auto& f) { PutDword(f, 46, 2); }},  // pixels use entries up to 199
    };
    const std::vector<std::uint8_t> file = formats::WriteDib(Patterned(9, 4, 8));
    for (const Corruption& c : cases) {
        // A fresh copy per case keeps the damage from adding up, so a refusal belongs to the named
        // field.
        std::vector<std::uint8_t> bad = file;
        c.apply(bad);
        EXPECT_THROW(formats::ReadDib(bad), DibError) << c.what;
        EXPECT_THROW(formats::ReadDibInPlace(bad), DibError) << c.what << ", in place";
    }
}

TEST(Dib, ErrorsSayWhatIsWrong) {
    std::vector<std::uint8_t> file = formats::WriteDib(Patterned(4, 4, 24));
    // Sixteen colours would need 64 bytes between the headers and the pixels, but the pixels of
    // this 24-bit file begin right at 54.
    PutDword(file, 46, 16);
    try {
        formats::ReadDib(file);
        FAIL() << "no error";
    } catch (const DibError& e) {
        EXPECT_NE(std::strstr(e.what(), "colour table"), nullptr) << e.what();
    }
}

TEST(Dib, WriterRefusesInconsistentBitmaps) {
    Dib shortPixels = Patterned(4, 4, 24);
    shortPixels.pixels.pop_back();
    Dib badIndex = Patterned(4, 4, 1);
    // A 1-bit picture has two colours, so 1 is the highest valid index.
    badIndex.pixels[3] = 2;
    Dib noPalette = Patterned(4, 4, 8);
    noPalette.palette.clear();
    Dib tooWide = Patterned(1, 1, 24);
    tooWide.width = formats::kMaxDibDimension + 1;
    for (const Dib* dib : {&shortPixels, &badIndex, &noPalette, &tooWide})
        EXPECT_THROW(formats::WriteDib(*dib), DibError);
}

}  // namespace
