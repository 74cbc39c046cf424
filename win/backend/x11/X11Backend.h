// The X11 backend: one top-level X window per native window, input from the X server's events.
// Its events carry the virtual-key codes and modifier bits of win/Messages.h (VK_RETURN, MK_SHIFT, ...).
#pragma once
#include <memory>
#include <string>

#include "win/base/Backend.h"

namespace win::backend {

// Connects to the X server (an empty name means $DISPLAY). Throws std::runtime_error
// `cannot open display "NAME"` when no connection can be made, and one naming the display when its
// screen has no 24-bit TrueColor visual. Native windows must be destroyed before their backend.
std::unique_ptr<Backend> CreateX11Backend(const std::string& displayName);

}  // namespace win::backend
