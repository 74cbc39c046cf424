// Runs the built artgen and checks that it reproduces the committed artwork byte for byte, and that it
// reports a failure instead of writing a partial set when it cannot draw.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/unit/art/art_files.h"

namespace art_test {
namespace {

namespace fs = std::filesystem;

const char* const kFiles[] = {"banner.bmp",      "product.bmp",  "pressed.bmp",  "glyphs.bmp",
                              "glyphs-mask.bmp", "mainicon.ico", "handpoint.cur"};

fs::path FreshDirectory(const std::string& name) {
    const fs::path dir = fs::path(testing::TempDir()) / name;
    fs::remove_all(dir);
    return dir;
}

int RunArtgen(const std::string& arguments) {
    const std::string command = std::string("'") + ARTGEN_PATH + "' " + arguments;
    return std::system(command.c_str());
}

TEST(Artgen, ReproducesTheCommittedArtworkByteForByte) {
    const fs::path out = FreshDirectory("artgen_output");
    ASSERT_EQ(RunArtgen("'" + out.string() + "'"), 0);
    for (const char* file : kFiles) {
        SCOPED_TRACE(file);
        EXPECT_TRUE(ReadBytes((out / file).string()) == ReadBytes(ArtPath(file)))
            << "differs from resources/art";
    }
    fs::remove_all(out);
}

TEST(Artgen, FailsWhenTheWordmarkFaceIsMissing) {
    const fs::path out = FreshDirectory("artgen_no_face");
    EXPECT_NE(RunArtgen("'" + out.string() + "' /nonexistent/face.otf 2>/dev/null"), 0);
    fs::remove_all(out);
}

}  // namespace
}  // namespace art_test
