// The picture decoders on hostile files: every size, offset and count of a header is checked against
// the file before it is used, and the size of a picture is known before any pixel is decoded.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "TestPictures.h"
#include "formats/Dib.h"
#include "tools/artgen/bmp_encode.h"
#include "tools/launcherc/Pictures.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

void Put32(Bytes& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.at(at + std::size_t(i)) = std::uint8_t(v >> (8 * i));
}

// A valid 24-bit BMP of 4x3 pixels, changed by the case.
Bytes Bmp() { return artgen::EncodeRgbBmp(artgen::RgbImage(4, 3, {10, 90, 100})); }

std::string Refusal(const Bytes& file) {
    try {
        launcherc::MakeLayoutPicture(launcherc::PictureFromBytes(file), colourtest::kWindow);
    } catch (const launcherc::PictureError& e) {
        return e.what();
    }
    return "accepted";
}

struct BmpCase {
    const char* name;
    std::size_t at;  // the 32-bit field changed
    std::uint32_t value;
    const char* refusal;
};

const BmpCase kBmpCases[] = {
    {"header size wrapping the table's offset", 14, 0xFFFFFFFF,
     "is a BMP with a header of 4294967295 bytes (at most 124)"},
    {"OS/2 header", 14, 12, "is a BMP of an old kind (OS/2); save it as a Windows BMP or PNG"},
    {"width of the sign bit", 18, 0x80000000, "has an unusable size (-2147483648x3)"},
    {"most negative height", 22, 0x80000000, "has an unusable size (4x0)"},
    {"4096x4096 in 90 bytes", 18, 4096, "is a truncated BMP"},
    {"pixels past the end", 10, 0xFFFFFFF0, "is a truncated BMP"},
    {"no bits per pixel", 28, 0, "is a BMP of 0 bits per pixel"},
    {"run-length compressed", 30, 1, "is a compressed BMP; save it uncompressed or as PNG"},
};

TEST(Decoders, HostileBmpHeadersAreRefusedWithTheirReason) {
    for (const BmpCase& c : kBmpCases) {
        Bytes file = Bmp();
        Put32(file, c.at, c.value);
        if (c.at == 18 && c.value == 4096) Put32(file, 22, 4096);
        EXPECT_EQ(Refusal(file), c.refusal) << c.name;
    }
    EXPECT_EQ(Refusal(Bmp()), "accepted");
}

TEST(Decoders, AnEightBitTableTooShortForItsPixelsIsRefused) {
    Bytes file = artgen::EncodePaletteBmp({{}, artgen::IndexedImage(4, 2, 9)});
    Put32(file, 46, 4);  // 4 colours used, pixels of entry 9
    EXPECT_EQ(Refusal(file), "is a BMP whose pixels name colours its table lacks");
}

// An 8-bit BMP that keeps the artwork's colour rule goes in as it is only when the launcher's own
// reader takes it: one whose file header gives the wrong size is encoded afresh.
TEST(Decoders, APaletteBmpIsKeptOnlyWhenTheLauncherReadsIt) {
    artgen::PalettePicture picture{{}, artgen::IndexedImage(5, 3, 2)};
    picture.palette.entries[0] = {255, 255, 255};
    picture.palette.entries[1] = colourtest::kWindow;
    picture.palette.entries[2] = {10, 90, 100};
    const Bytes file = artgen::EncodePaletteBmp(picture);
    const auto kept = launcherc::MakeLayoutPicture(launcherc::PictureFromBytes(file), colourtest::kWindow);
    EXPECT_EQ(kept.bmp, file);
    Bytes wrongSize = file;
    Put32(wrongSize, 2, std::uint32_t(file.size() + 100));
    const auto made =
        launcherc::MakeLayoutPicture(launcherc::PictureFromBytes(wrongSize), colourtest::kWindow);
    EXPECT_EQ(made.bmp, file) << "the same picture, its header right";
    EXPECT_NO_THROW(formats::ReadDib(made.bmp));
}

// The size comes from the header alone: a PNG that claims 4096x4096 and holds no pixel data is measured,
// not decoded.
TEST(Decoders, APngIsMeasuredFromItsHeader) {
    const unsigned char png[] = {
        0x89, 'P', 'N', 'G', 13,  10,  26,  10,  // signature
        0,    0,   0,   13,  'I', 'H', 'D', 'R', 0,    0,    16,   0,    0,
        0,    16,  0,   8,   2,   0,   0,   0,   0x7D, 0xC1, 0xB3, 0x40,  // its CRC
        0,    0,   0,   0,   'I', 'D', 'A', 'T', 0x35, 0xAF, 0x06, 0x1E,  // no pixels
        0,    0,   0,   0,   'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};
    const launcherc::PictureSource source =
        launcherc::PictureFromBytes(Bytes(std::begin(png), std::end(png)));
    EXPECT_EQ(source.size.width, 4096);
    EXPECT_EQ(source.size.height, 4096);
}

TEST(Decoders, AnIconTheLauncherCannotLoadIsRefused) {
    Bytes garbage = {0, 0, 1, 0, 1, 0};
    for (int i = 0; i < 40; ++i) garbage.push_back(std::uint8_t(0xA5 ^ i));
    try {
        launcherc::IconFromBytes(garbage);
        ADD_FAILURE() << "accepted";
    } catch (const launcherc::PictureError& e) {
        EXPECT_STREQ(e.what(),
                     "is an ICO file whose first image the launcher cannot read (4 or 8 bits per pixel, at "
                     "most 256x256, with its mask)");
    }
    const Bytes stock = launcherc::ReadIcon(SETUP_SOURCE_DIR "/resources/art/mainicon.ico");
    EXPECT_EQ(stock.size(), 1046u);
}

}  // namespace
