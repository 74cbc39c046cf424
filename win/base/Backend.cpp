// The installed backend.
#include "win/base/Backend.h"

#include <algorithm>
#include <stdexcept>

namespace win::backend {

namespace {
std::unique_ptr<Backend>& Slot() {
    static std::unique_ptr<Backend> backend;
    return backend;
}
}  // namespace

Backend& Current() {
    if (!Slot()) throw std::logic_error("no display backend installed");
    return *Slot();
}

bool Installed() { return Slot() != nullptr; }

void Install(std::unique_ptr<Backend> backend) { Slot() = std::move(backend); }

std::unique_ptr<Backend> Uninstall() { return std::move(Slot()); }

// The rectangles do not overlap and none has the frame's own colour: the surface holds the frame when
// each rectangle has its colour and the pixels of the frame's colour are all the others.
bool HoldsCodedFrame(const Surface& surface, const CodedFrame& frame) {
    if (surface.Width() != frame.width || surface.Height() != frame.height) return false;
    std::size_t covered = 0;
    for (const FrameColour& colour : frame.colours)
        for (const FrameRect& r : colour.rects) {
            for (int y = r.y; y < r.y + r.height; ++y) {
                const Pixel* row = surface.Row(y) + r.x;
                if (!std::all_of(row, row + r.width, [&](Pixel p) { return p == colour.colour; }))
                    return false;
            }
            covered += std::size_t(r.width) * r.height;
        }
    const auto pixels = surface.Pixels();
    return std::size_t(std::count(pixels.begin(), pixels.end(), frame.background)) + covered == pixels.size();
}

void DrawCodedFrame(const CodedFrame& frame, Surface& surface) {
    surface.Resize(frame.width, frame.height, frame.background);
    for (const FrameColour& colour : frame.colours)
        for (const FrameRect& r : colour.rects)
            surface.Fill(Bounds(r.x, r.y, r.width, r.height), colour.colour);
}

}  // namespace win::backend
