// Helpers shared by the font tests: the logical fonts in use and a look at what was drawn.
#pragma once
#include <algorithm>

#include "win/Font.h"
#include "win/base/Surface.h"

namespace win::test {

constexpr Pixel kPaper = 0xFFFFFA;  // the launcher's cream
constexpr Pixel kInk = 0x007000;    // the launcher's dark green

// The launcher's window font: "MS Sans Serif", height -19, bold.
inline LOGFONT WindowFont() {
    LOGFONT f;
    f.lfHeight = -19;
    f.lfWeight = FW_BOLD;
    f.lfCharSet = ANSI_CHARSET;
    f.lfFaceName = "MS Sans Serif";
    return f;
}

// The smallest rectangle holding every pixel that differs from background (empty when none does).
inline TRect InkBounds(const Surface& s, Pixel background) {
    TRect box{s.Width(), s.Height(), 0, 0};
    for (int y = 0; y < s.Height(); ++y)
        for (int x = 0; x < s.Width(); ++x)
            if (s.At(x, y) != background)
                box = {std::min(box.Left, x), std::min(box.Top, y), std::max(box.Right, x + 1),
                       std::max(box.Bottom, y + 1)};
    return IsRectEmpty(box) ? TRect{} : box;
}

inline int CountPixels(const Surface& s, Pixel p) {
    int n = 0;
    for (Pixel q : s.Pixels()) n += q == p;
    return n;
}

}  // namespace win::test
