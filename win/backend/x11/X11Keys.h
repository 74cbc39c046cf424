// Keys to virtual-key codes: the few keys the launcher's platform names (Enter, Space, Escape, Tab,
// the cursor keys, Home, End), letters, digits of the main row and the keypad, function keys.
#pragma once
#include <cstdint>

#include "win/backend/x11/X11Xlib.h"

namespace win::backend::x11 {

// 0 for a key without a virtual-key code here.
std::uint32_t VirtualKeyFromKeysym(KeySym keysym);

}  // namespace win::backend::x11
