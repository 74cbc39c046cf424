// The PNG writer of the tools (xshot, render): what it writes reads back, through libpng, as exactly
// the pixels it was given, and it reports the files it cannot write.
#include <gtest/gtest.h>

#include <filesystem>

#include "ReadPng.h"
#include "common/Process.h"
#include "tools/png/WritePng.h"

namespace {

using Pixel = std::function<std::uint32_t(int, int)>;

struct Case {
    const char* name;
    int width, height;
    Pixel pixel;
};

// Flat runs (what the filter turns into zeros), every byte value, and a change at every pixel.
const Case kCases[] = {
    {"one_pixel", 1, 1, [](int, int) { return 0x123456u; }},
    {"flat_with_edges", 635, 298, [](int x, int y) { return (x < 20 || y > 250) ? 0x007300u : 0xFFFFFAu; }},
    {"every_byte", 256, 3, [](int x, int y) { return std::uint32_t(x) << (8 * y); }},
    {"noise", 97, 61,
     [](int x, int y) { return (std::uint32_t(x) * 2654435761u ^ std::uint32_t(y) * 40503u) & 0xFFFFFF; }},
};

class PngWriterTest : public ::testing::TestWithParam<Case> {
protected:
    e2e::TempDir dir_{"png-writer"};
};

TEST_P(PngWriterTest, ReadsBackAsTheSamePixels) {
    const Case& c = GetParam();
    const std::string path = dir_.Path() + "/picture.png";
    ASSERT_TRUE(tools::WritePng(path, c.width, c.height, c.pixel));
    auto picture = pngtest::ReadPng(path);
    ASSERT_TRUE(picture);
    ASSERT_EQ(picture->width, c.width);
    ASSERT_EQ(picture->height, c.height);
    int wrong = 0;
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x)
            wrong += picture->pixels[std::size_t(y) * c.width + x] != c.pixel(x, y);
    EXPECT_EQ(wrong, 0);
}

INSTANTIATE_TEST_SUITE_P(Pictures, PngWriterTest, ::testing::ValuesIn(kCases),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(PngWriter, FlatPicturesStaySmall) {
    e2e::TempDir dir{"png-writer"};
    const std::string path = dir.Path() + "/flat.png";
    ASSERT_TRUE(tools::WritePng(path, 635, 298, [](int, int) { return 0xFFFFFAu; }));
    EXPECT_LT(std::filesystem::file_size(path), 4096u);
}

TEST(PngWriter, ReportsWhatItCannotWrite) {
    e2e::TempDir dir{"png-writer"};
    const Pixel black = [](int, int) { return 0u; };
    EXPECT_FALSE(tools::WritePng(dir.Path() + "/no/such/folder.png", 4, 4, black));
    EXPECT_FALSE(tools::WritePng(dir.Path() + "/empty.png", 0, 4, black));
    EXPECT_TRUE(dir.Entries().empty());
}

}  // namespace
