// Pixels into X: the surface's pixels in the visual's format (in place where they fit as they are,
// converted otherwise), pointer images as X cursors, window icons as _NET_WM_ICON data.
#pragma once
#include <cstdint>
#include <vector>

#include "win/backend/x11/X11Context.h"

namespace win::backend::x11 {

// The pixel format of the context's visual. A PseudoColor visual gets a colour cube allocated in its
// colormap, once; when no cube can be had (other clients took the cells), the nearest colours the
// colormap holds are used.
PixelFormat MakePixelFormat(const X11Context& cx);
void FreePixelFormat(X11Context& cx);

// Puts parts of a surface into a drawable of the context's depth, each at its own place. A surface
// whose words the visual takes as they are is read in place; any other is converted part by part
// into the scratch buffer, which keeps its storage from one presentation to the next.
class SurfaceUpload {
public:
    SurfaceUpload(const X11Context& cx, const Surface& surface, std::vector<std::uint32_t>& scratch);
    void Put(::Drawable target, GC gc, const TRect& part);

private:
    void Convert(const TRect& part, XImage& image);

    const X11Context& cx_;
    const Surface& surface_;
    std::vector<std::uint32_t>& scratch_;
    XImage whole_ = {};  // the surface in place, for a visual that takes it as it is
};

// The cursor for the image, made once per image; None for an image that is not well formed or that
// could not be made (the one failure throws std::runtime_error).
Cursor CursorFor(X11Context& cx, const CursorImage& image);

// Appends width, height, then the ARGB pixels, the _NET_WM_ICON layout of one size; nothing for an
// image that is not well formed.
void AppendIconProperty(const IconImage& icon, std::vector<long>& data);

}  // namespace win::backend::x11
