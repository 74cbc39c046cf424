// The hand-pointer cursor shown over the menu entries: a white hand with a black outline, its index
// finger pointing straight up; the active point is the fingertip.
#pragma once

#include "tools/artgen/bmp_encode.h"

namespace artgen {

struct CursorImage {
    Grid<bool> white;        // XOR bits: white where set, black elsewhere
    Grid<bool> transparent;  // AND bits
    Hotspot hotspot;
};

CursorImage PaintHandCursor();

}  // namespace artgen
