// A region: a set of disjoint rectangles. Update regions, clip regions and dirty areas are regions.
// The few rectangles a window's region holds live inside the object, so that region arithmetic on
// the paint path allocates nothing; larger regions spill to the heap.
#pragma once
#include <array>
#include <span>
#include <vector>

#include "win/base/Types.h"

namespace win {

class Region {
public:
    Region() = default;
    explicit Region(const TRect& r) { Add(r); }
    Region(const Region& other) { *this = other; }
    Region& operator=(const Region& other);

    bool Empty() const { return size_ == 0; }
    std::span<const TRect> Rects() const { return {Data(), size_}; }
    TRect Bounds() const;
    bool Contains(TPoint p) const;

    void Clear();
    void Add(const TRect& r);       // union
    void Add(const Region& other);  // union
    void Subtract(const TRect& r);
    void Intersect(const TRect& r);
    void Intersect(const Region& other);
    void Offset(LONG dx, LONG dy);

    friend bool operator==(const Region& a, const Region& b);

private:
    static constexpr std::size_t kInline = 8;
    const TRect* Data() const { return spilled_ ? heap_.data() : inline_.data(); }
    TRect* Data() { return spilled_ ? heap_.data() : inline_.data(); }
    void Push(const TRect& r);
    void Remove(std::size_t i);  // moves the last rectangle into slot i

    std::array<TRect, kInline> inline_{};
    std::vector<TRect> heap_;
    std::size_t size_ = 0;
    bool spilled_ = false;
};

}  // namespace win
