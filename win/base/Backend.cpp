// The installed backend.
#include "win/base/Backend.h"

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

void DrawCodedFrame(const CodedFrame& frame, Surface& surface) {
    surface.Resize(frame.width, frame.height, frame.background);
    for (const FrameColour& colour : frame.colours)
        for (const FrameRect& r : colour.rects) surface.Fill(Bounds(r.x, r.y, r.width, r.height), colour.colour);
}

}  // namespace win::backend
