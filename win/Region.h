// A region: a set of disjoint rectangles. Update regions, clip regions and dirty areas are regions.
#pragma once
#include <vector>

#include "win/Types.h"

namespace win {

class Region {
public:
    Region() = default;
    explicit Region(const TRect& r) { Add(r); }

    bool Empty() const { return rects_.empty(); }
    const std::vector<TRect>& Rects() const { return rects_; }
    TRect Bounds() const;
    bool Contains(TPoint p) const;

    void Clear() { rects_.clear(); }
    void Add(const TRect& r);       // union
    void Add(const Region& other);  // union
    void Subtract(const TRect& r);
    void Intersect(const TRect& r);
    void Intersect(const Region& other);
    void Offset(LONG dx, LONG dy);

    friend bool operator==(const Region&, const Region&) = default;

private:
    std::vector<TRect> rects_;
};

}  // namespace win
