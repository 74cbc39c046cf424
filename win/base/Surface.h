// A 32-bit pixel surface: what one top-level window's client area looks like. Device contexts draw
// into it and the backend presents it. Pixels are 0x00RRGGBB (the X server's TrueColor order).
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

#include <utility>

#include "win/base/Types.h"

namespace win {

using Pixel = std::uint32_t;

constexpr Pixel PixelFromColorRef(COLORREF c) {
    return (Pixel(GetRValue(c)) << 16) | (Pixel(GetGValue(c)) << 8) | GetBValue(c);
}
constexpr COLORREF ColorRefFromPixel(Pixel p) { return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF); }

class Surface {
public:
    Surface() = default;
    Surface(int width, int height, Pixel fill = 0) { Resize(width, height, fill); }
    Surface(const Surface& other);
    Surface& operator=(const Surface& other);
    Surface(Surface&& other) noexcept { Swap(other); }
    Surface& operator=(Surface&& other) noexcept {
        Surface(std::move(other)).Swap(*this);
        return *this;
    }
    ~Surface() { Release(); }

    void Resize(int width, int height, Pixel fill = 0);
    int Width() const { return width_; }
    int Height() const { return height_; }
    TRect Bounds() const { return {0, 0, width_, height_}; }

    Pixel At(int x, int y) const { return pixels_[Index(x, y)]; }
    void Set(int x, int y, Pixel p) { pixels_[Index(x, y)] = p; }
    Pixel* Row(int y) { return pixels_ + static_cast<std::size_t>(y) * width_; }
    const Pixel* Row(int y) const { return pixels_ + static_cast<std::size_t>(y) * width_; }
    std::span<const Pixel> Pixels() const { return {pixels_, Count()}; }

    // Fills r clipped to the surface.
    void Fill(const TRect& r, Pixel p);
    // Faults in the pages of a window-sized surface in one call, before drawing would take them one
    // fault at a time; once. A new surface holds only the mapping, so that showing a window before
    // it paints costs nothing of them.
    void TakePages();

    friend bool operator==(const Surface& a, const Surface& b);

private:
    std::size_t Index(int x, int y) const { return static_cast<std::size_t>(y) * width_ + x; }
    std::size_t Count() const { return static_cast<std::size_t>(width_) * height_; }
    void Allocate(std::size_t count);
    void Release();
    void Swap(Surface& other) noexcept;

    int width_ = 0;
    int height_ = 0;
    Pixel* pixels_ = nullptr;  // zeroed when allocated; mapped pages for a window-sized surface
    bool mapped_ = false;
    bool pagesTaken_ = true;
};

}  // namespace win
