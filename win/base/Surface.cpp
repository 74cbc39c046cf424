// Surface storage and filling.
#include "win/base/Surface.h"

#ifndef _WIN32
#include <sys/mman.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace win {
namespace {

// From this size on the pixels get pages of their own, faulted in with one call before the first
// drawing (TakePages): taking a window's few hundred pages one fault at a time costs more than
// drawing into them. (Windows has no such call; the heap's pages serve there.)
#ifdef _WIN32
constexpr std::size_t kMappedBytes = SIZE_MAX;
void* Map(std::size_t) { return nullptr; }
void Populate(void*, std::size_t) {}
void Unmap(void*, std::size_t) {}
#else
#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23  // Linux 5.14; older kernels refuse it, and drawing faults the pages in
#endif
constexpr std::size_t kMappedBytes = 64 * 1024;
void* Map(std::size_t bytes) {
    void* pages = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return pages == MAP_FAILED ? nullptr : pages;
}
void Populate(void* pages, std::size_t bytes) { madvise(pages, bytes, MADV_POPULATE_WRITE); }
void Unmap(void* pages, std::size_t bytes) { munmap(pages, bytes); }
#endif

}  // namespace

Surface::Surface(const Surface& other) {
    Allocate(other.Count());
    width_ = other.width_;
    height_ = other.height_;
    if (Count()) std::memcpy(pixels_, other.pixels_, Count() * sizeof(Pixel));
}

Surface& Surface::operator=(const Surface& other) {
    if (this != &other) Surface(other).Swap(*this);
    return *this;
}

// The new storage is made before the old goes: when it cannot be had, the surface is as it was.
void Surface::Resize(int width, int height, Pixel fill) {
    const int w = width > 0 ? width : 0, h = height > 0 ? height : 0;
    Surface resized;
    resized.Allocate(static_cast<std::size_t>(w) * h);
    resized.width_ = w;
    resized.height_ = h;
    Swap(resized);
    if (fill != 0) std::fill(pixels_, pixels_ + Count(), fill);  // fresh storage is zero already
}

void Surface::Allocate(std::size_t count) {
    if (count == 0) return;
    const std::size_t bytes = count * sizeof(Pixel);
    if (bytes >= kMappedBytes) {
        void* pages = Map(bytes);
        if (!pages) throw std::bad_alloc();
        pixels_ = static_cast<Pixel*>(pages);
        mapped_ = true;
        pagesTaken_ = false;
        return;
    }
    pixels_ = static_cast<Pixel*>(std::calloc(count, sizeof(Pixel)));
    if (!pixels_) throw std::bad_alloc();
}

void Surface::Release() {
    if (pixels_ && mapped_)
        Unmap(pixels_, Count() * sizeof(Pixel));
    else
        std::free(pixels_);
    pixels_ = nullptr;
    mapped_ = false;
    pagesTaken_ = true;
    width_ = height_ = 0;
}

void Surface::TakePages() {
    if (pagesTaken_) return;
    pagesTaken_ = true;
    Populate(pixels_, Count() * sizeof(Pixel));
}

void Surface::Swap(Surface& other) noexcept {
    std::swap(width_, other.width_);
    std::swap(height_, other.height_);
    std::swap(pixels_, other.pixels_);
    std::swap(mapped_, other.mapped_);
    std::swap(pagesTaken_, other.pagesTaken_);
}

bool operator==(const Surface& a, const Surface& b) {
    return a.width_ == b.width_ && a.height_ == b.height_ && std::ranges::equal(a.Pixels(), b.Pixels());
}

void Surface::Fill(const TRect& r, Pixel p) {
    TRect c;
    if (!IntersectRect(c, r, Bounds())) return;
    for (int y = c.Top; y < c.Bottom; ++y) std::fill(Row(y) + c.Left, Row(y) + c.Right, p);
}

}  // namespace win
