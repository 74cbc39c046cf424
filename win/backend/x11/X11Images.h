// Pixels into X: an XImage over a surface's memory, pointer images as X cursors, window icons as
// _NET_WM_ICON data.
#pragma once
#include <vector>

#include "win/backend/x11/X11Context.h"

namespace win::backend::x11 {

// A ZPixmap image that reads the surface's words in place; valid while the surface is unchanged in size.
XImage SurfaceImage(const X11Context& cx, const Surface& surface);

// The cursor for the image, made once per image; None for an image that is not well formed.
Cursor CursorFor(X11Context& cx, const CursorImage& image);

// Width, height, then the ARGB pixels: the _NET_WM_ICON layout. Empty for an image that is not well formed.
std::vector<long> IconProperty(const IconImage& icon);

}  // namespace win::backend::x11
