// Surface filling.
#include "win/Surface.h"

#include <algorithm>

namespace win {

void Surface::Fill(const TRect& r, Pixel p) {
    TRect c;
    // Row checks no bounds, so this clip is what keeps the writes inside pixels_.
    if (!IntersectRect(c, r, Bounds())) return;
    for (int y = c.Top; y < c.Bottom; ++y) std::fill(Row(y) + c.Left, Row(y) + c.Right, p);
}

}  // namespace win
