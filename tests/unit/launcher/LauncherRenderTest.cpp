/*
 * Prints one window pixel and one entry's bounds and visibility; no printed value fails the test.
 */
#include <cstdio>

#include "LauncherFixture.h"

namespace {

using testing_support::LauncherTest;

TEST_F(LauncherTest, DebugPaint) {
    // Padded to six hex digits, so blue, 0x0000FF, prints as 0000FF.
    std::printf("exit pixel %06X\n", At(250, 260));
    std::printf("hs5 %d %d %d %d visible %d\n", form->HotSpot5->Left(), form->HotSpot5->Top(), form->HotSpot5->Width(), form->HotSpot5->Height(), win::IsWindowVisible(form->HotSpot5->Handle()));
}

}  // namespace
