// Basic OS types shared by every layer: integer widths, rectangles, points, colours, message words.
// TRect and TPoint are the platform's own rectangle and point (right and bottom exclusive).
#pragma once
#include <cstdint>

namespace win {

using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using UINT = std::uint32_t;
using LONG = std::int32_t;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using COLORREF = std::uint32_t;  // 0x00BBGGRR

struct TPoint {
    LONG X = 0;
    LONG Y = 0;
    friend bool operator==(const TPoint&, const TPoint&) = default;
};

struct TSize {
    LONG cx = 0;
    LONG cy = 0;
    friend bool operator==(const TSize&, const TSize&) = default;
};

struct TRect {
    LONG Left = 0;
    LONG Top = 0;
    LONG Right = 0;
    LONG Bottom = 0;
    LONG Width() const { return Right - Left; }
    LONG Height() const { return Bottom - Top; }
    friend bool operator==(const TRect&, const TRect&) = default;
};

using POINT = TPoint;
using RECT = TRect;
using SIZE = TSize;

inline TRect Rect(LONG left, LONG top, LONG right, LONG bottom) { return {left, top, right, bottom}; }
inline TRect Bounds(LONG left, LONG top, LONG width, LONG height) {
    return {left, top, left + width, top + height};
}

// The rectangle helpers of user32.
bool IsRectEmpty(const TRect& r);
void InflateRect(TRect& r, LONG dx, LONG dy);
void OffsetRect(TRect& r, LONG dx, LONG dy);
bool PtInRect(const TRect& r, TPoint p);
bool IntersectRect(TRect& dst, const TRect& a, const TRect& b);  // false (and dst empty) when disjoint
void UnionRect(TRect& dst, const TRect& a, const TRect& b);      // an empty operand is ignored

// a * b / c with a 64-bit intermediate, rounded to the nearest integer; halves round away from zero
// (so MulDiv(1, 3, 2) = 2 and MulDiv(-1, 3, 2) = -2). A zero divisor gives -1.
int MulDiv(int a, int b, int c);

// How much larger than at 96 pixels per inch a window is drawn: num / den, 1 / 1 at 96. Sizes and
// offsets scale by MulDiv; pictures are sampled at the centre of each pixel, so whole factors
// replicate pixels exactly.
struct ScaleFactor {
    int num = 1;
    int den = 1;
    bool Identity() const { return num == den; }
    bool Enlarges() const { return num > den; }
    int Apply(int v) const { return MulDiv(v, num, den); }
    // The source pixel under the centre of pixel i of the scaled picture.
    int SourceOf(int i) const { return int((2LL * i + 1) * den / (2LL * num)); }
    bool operator==(const ScaleFactor&) const = default;
};

constexpr COLORREF RGB(BYTE r, BYTE g, BYTE b) { return r | (g << 8) | (DWORD(b) << 16); }
constexpr BYTE GetRValue(COLORREF c) { return c & 0xFF; }
constexpr BYTE GetGValue(COLORREF c) { return (c >> 8) & 0xFF; }
constexpr BYTE GetBValue(COLORREF c) { return (c >> 16) & 0xFF; }

constexpr WORD LOWORD(std::uintptr_t v) { return WORD(v & 0xFFFF); }
constexpr WORD HIWORD(std::uintptr_t v) { return WORD((v >> 16) & 0xFFFF); }
constexpr LPARAM MAKELPARAM(int lo, int hi) { return LPARAM(DWORD(WORD(lo)) | (DWORD(WORD(hi)) << 16)); }
// Mouse messages carry signed 16-bit client coordinates.
constexpr TPoint PointFromLParam(LPARAM lp) { return {std::int16_t(LOWORD(lp)), std::int16_t(HIWORD(lp))}; }

}  // namespace win
