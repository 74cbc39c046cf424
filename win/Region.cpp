// Region arithmetic on lists of disjoint rectangles. Regions here hold a handful of rectangles
// (a window's update area), so plain lists beat banded structures in both code and speed.
#include "win/Region.h"

namespace win {

namespace {

// Appends the parts of r outside cut (up to four bands) to out.
void AppendDifference(const TRect& r, const TRect& cut, std::vector<TRect>& out) {
    TRect overlap;
    if (!IntersectRect(overlap, r, cut)) {
        out.push_back(r);
        return;
    }
    if (r.Top < overlap.Top) out.push_back({r.Left, r.Top, r.Right, overlap.Top});
    if (overlap.Bottom < r.Bottom) out.push_back({r.Left, overlap.Bottom, r.Right, r.Bottom});
    if (r.Left < overlap.Left) out.push_back({r.Left, overlap.Top, overlap.Left, overlap.Bottom});
    if (overlap.Right < r.Right) out.push_back({overlap.Right, overlap.Top, r.Right, overlap.Bottom});
}

}  // namespace

TRect Region::Bounds() const {
    TRect b;
    for (const TRect& r : rects_) UnionRect(b, b, r);
    return b;
}

bool Region::Contains(TPoint p) const {
    for (const TRect& r : rects_)
        if (PtInRect(r, p)) return true;
    return false;
}

void Region::Add(const TRect& r) {
    if (IsRectEmpty(r)) return;
    std::vector<TRect> pieces{r};
    for (const TRect& have : rects_) {
        std::vector<TRect> rest;
        for (const TRect& p : pieces) AppendDifference(p, have, rest);
        pieces.swap(rest);
        if (pieces.empty()) return;
    }
    rects_.insert(rects_.end(), pieces.begin(), pieces.end());
}

void Region::Add(const Region& other) {
    for (const TRect& r : other.rects_) Add(r);
}

void Region::Subtract(const TRect& cut) {
    if (IsRectEmpty(cut)) return;
    std::vector<TRect> out;
    for (const TRect& r : rects_) AppendDifference(r, cut, out);
    rects_.swap(out);
}

void Region::Intersect(const TRect& clip) {
    std::vector<TRect> out;
    for (const TRect& r : rects_) {
        TRect i;
        if (IntersectRect(i, r, clip)) out.push_back(i);
    }
    rects_.swap(out);
}

void Region::Intersect(const Region& other) {
    std::vector<TRect> out;
    for (const TRect& a : rects_)
        for (const TRect& b : other.rects_) {
            TRect i;
            if (IntersectRect(i, a, b)) out.push_back(i);
        }
    rects_.swap(out);
}

void Region::Offset(LONG dx, LONG dy) {
    for (TRect& r : rects_) OffsetRect(r, dx, dy);
}

}  // namespace win
