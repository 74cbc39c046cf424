// Region arithmetic on lists of disjoint rectangles. Regions here hold a handful of rectangles
// (a window's update area), so plain lists beat banded structures in both code and speed. Every
// operation works in place, with regions as scratch space, so none allocates while it stays small.
#include "win/Region.h"

#include <algorithm>

namespace win {

namespace {

// Calls out(piece) for the parts of r outside cut (up to four bands).
template <typename Out>
void ForEachDifference(const TRect& r, const TRect& cut, Out out) {
    TRect overlap;
    if (!IntersectRect(overlap, r, cut)) {
        out(r);
        return;
    }
    if (r.Top < overlap.Top) out({r.Left, r.Top, r.Right, overlap.Top});
    if (overlap.Bottom < r.Bottom) out({r.Left, overlap.Bottom, r.Right, r.Bottom});
    if (r.Left < overlap.Left) out({r.Left, overlap.Top, overlap.Left, overlap.Bottom});
    if (overlap.Right < r.Right) out({overlap.Right, overlap.Top, r.Right, overlap.Bottom});
}

}  // namespace

Region& Region::operator=(const Region& other) {
    if (this == &other) return *this;
    Clear();
    for (const TRect& r : other.Rects()) Push(r);
    return *this;
}

bool operator==(const Region& a, const Region& b) { return std::ranges::equal(a.Rects(), b.Rects()); }

void Region::Clear() {
    size_ = 0;
    spilled_ = false;
    heap_.clear();
}

void Region::Push(const TRect& r) {
    if (!spilled_ && size_ == kInline) {
        heap_.assign(inline_.begin(), inline_.end());
        spilled_ = true;
    }
    if (spilled_)
        heap_.push_back(r);
    else
        inline_[size_] = r;
    ++size_;
}

void Region::Remove(std::size_t i) {
    Data()[i] = Data()[size_ - 1];
    --size_;
    if (spilled_) heap_.pop_back();
}

TRect Region::Bounds() const {
    TRect b;
    for (const TRect& r : Rects()) UnionRect(b, b, r);
    return b;
}

bool Region::Contains(TPoint p) const {
    for (const TRect& r : Rects())
        if (PtInRect(r, p)) return true;
    return false;
}

// The parts of r that no rectangle here covers are added.
void Region::Add(const TRect& r) {
    if (IsRectEmpty(r)) return;
    Region pieces;
    pieces.Push(r);
    for (const TRect& have : Rects()) {
        Region rest;
        for (const TRect& p : pieces.Rects())
            ForEachDifference(p, have, [&](const TRect& d) { rest.Push(d); });
        pieces = rest;
        if (pieces.Empty()) return;
    }
    for (const TRect& p : pieces.Rects()) Push(p);
}

void Region::Add(const Region& other) {
    for (const TRect& r : other.Rects()) Add(r);
}

void Region::Subtract(const TRect& cut) {
    if (IsRectEmpty(cut)) return;
    Region out;
    for (const TRect& r : Rects()) ForEachDifference(r, cut, [&](const TRect& d) { out.Push(d); });
    *this = out;
}

void Region::Intersect(const TRect& clip) {
    for (std::size_t i = size_; i-- > 0;) {
        TRect part;
        if (IntersectRect(part, Data()[i], clip))
            Data()[i] = part;
        else
            Remove(i);
    }
}

void Region::Intersect(const Region& other) {
    Region out;
    for (const TRect& a : Rects())
        for (const TRect& b : other.Rects()) {
            TRect i;
            if (IntersectRect(i, a, b)) out.Push(i);
        }
    *this = out;
}

void Region::Offset(LONG dx, LONG dy) {
    for (std::size_t i = 0; i < size_; ++i) OffsetRect(Data()[i], dx, dy);
}

}  // namespace win
