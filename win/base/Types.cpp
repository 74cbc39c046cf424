// Rectangle helpers and MulDiv.
#include "win/base/Types.h"

#include <algorithm>
#include <cstdlib>

namespace win {

// Inverted rectangles count as empty too, which IntersectRect relies on: disjoint inputs give it a
// Right at or below Left.
bool IsRectEmpty(const TRect& r) { return r.Right <= r.Left || r.Bottom <= r.Top; }

// Negative amounts shrink the rectangle and may invert it; nothing is clamped here.
void InflateRect(TRect& r, LONG dx, LONG dy) {
    r.Left -= dx;
    r.Top -= dy;
    r.Right += dx;
    r.Bottom += dy;
}

void OffsetRect(TRect& r, LONG dx, LONG dy) {
    r.Left += dx;
    r.Right += dx;
    r.Top += dy;
    r.Bottom += dy;
}

bool PtInRect(const TRect& r, TPoint p) {
    return p.X >= r.Left && p.X < r.Right && p.Y >= r.Top && p.Y < r.Bottom;
}

bool IntersectRect(TRect& dst, const TRect& a, const TRect& b) {
    // Built in a local so that dst may be the same object as a or b.
    TRect r{std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right),
            std::min(a.Bottom, b.Bottom)};
    if (IsRectEmpty(r)) {
        dst = {};
        return false;
    }
    dst = r;
    return true;
}

void UnionRect(TRect& dst, const TRect& a, const TRect& b) {
    if (IsRectEmpty(a)) {
        // When both are empty the result is all zeros, even if b was inverted or had a position.
        dst = IsRectEmpty(b) ? TRect{} : b;
        return;
    }
    if (IsRectEmpty(b)) {
        dst = a;
        return;
    }
    dst = {std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right),
           std::max(a.Bottom, b.Bottom)};
}

int MulDiv(int a, int b, int c) {
    if (c == 0) return -1;
    long long product = static_cast<long long>(a) * b;
    long long quotient = product / c;
    long long remainder = product % c;
    // Division truncates toward zero, so the remainder's size decides the rounding: for MulDiv(-1,
    // 3, 2), -3 / 2 gives -1 remainder -1, and 2 >= 2 steps it to -2.
    if (2 * std::llabs(remainder) >= std::llabs(static_cast<long long>(c)))
        quotient += ((product < 0) != (c < 0)) ? -1 : 1;
    return static_cast<int>(quotient);
}

}  // namespace win
