// The launcher's first frame as the headless display draws it, for the Windows launcher's pixels to be
// compared with. Its own file: the window tree's headers and Xlib's macros do not meet.
#pragma once
#include <cstdint>
#include <vector>

namespace wintest {

struct Frame {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;  // 0x00RRGGBB, row by row
};

// At the resolution, on a screen of the given size; made once per resolution.
const Frame& HeadlessFirstFrame(int dpi, int screenWidth, int screenHeight);

}  // namespace wintest
