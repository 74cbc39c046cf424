// A program whose resources lack FONT "SANS" gets a clear exception from the mapper, every time.
#include <gtest/gtest.h>

#include <stdexcept>

#include "win/Font.h"

namespace win {
namespace {

TEST(FontMissing, MapFontThrows) {
    for (int attempt = 0; attempt < 2; ++attempt) EXPECT_THROW(MapFont(LOGFONT{}), std::runtime_error);
}

}  // namespace
}  // namespace win
