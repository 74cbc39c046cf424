// The window of examples/acme's launcher as the tests drive it on a real server: its title, the
// colour under its menu, where its rows are, and whether the screen shows its preview.
#pragma once
#include <cstdint>

#include "AppHarness.h"
#include "tests/unit/png/ReadPng.h"

namespace descriptiontest {

inline constexpr const char* kAcmeTitle = "Acme Tools Setup";
inline constexpr std::uint32_t kAcmeWindowColour = 0xF4F8FF;
inline constexpr int kAcmeMenuLeft = 226, kAcmeEntryHalfHeight = 13;
inline constexpr int kAcmeRowTops[] = {83, 126, 169};  // entry 1, entry 2, Exit
inline constexpr int kAcmeExitBottom = 169 + 26;

// A click in the middle of a row's caption: 0 and 1 the installers, 2 Exit.
inline void ClickAcmeRow(Display* display, apptest::Point origin, int row) {
    apptest::Click(display, origin.x + kAcmeMenuLeft + 60,
                   origin.y + kAcmeRowTops[row] + kAcmeEntryHalfHeight);
}

// Waits until the window at origin shows the picture exactly; the pixels that differ at the last look.
inline int PixelsDifferingFromPreview(Display* display, apptest::Point origin,
                                      const pngtest::Picture& picture) {
    apptest::MovePointer(display, 0, 0);  // off the window: nothing lit
    int differing = 0;
    apptest::WaitUntil([&] {
        const auto shown = apptest::ScreenPixels(display, origin.x, origin.y, picture.width, picture.height);
        differing = shown.size() == picture.pixels.size() ? 0 : int(picture.pixels.size());
        for (std::size_t i = 0; i < shown.size() && i < picture.pixels.size(); ++i)
            differing += shown[i] != picture.pixels[i];
        return differing == 0;
    });
    return differing;
}

}  // namespace descriptiontest
