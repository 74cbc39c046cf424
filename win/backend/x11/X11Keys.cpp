// Keysyms to virtual-key codes (see X11Keys.h).
#include "win/backend/x11/X11Keys.h"

#include <X11/keysym.h>

#include "win/Messages.h"

namespace win::backend::x11 {
namespace {

struct NamedKey {
    KeySym keysym;
    std::uint32_t virtualKey;
};

constexpr NamedKey kNamedKeys[] = {
    {XK_Return, VK_RETURN}, {XK_KP_Enter, VK_RETURN}, {XK_space, VK_SPACE},      {XK_KP_Space, VK_SPACE},
    {XK_Escape, VK_ESCAPE}, {XK_Tab, VK_TAB},         {XK_ISO_Left_Tab, VK_TAB},
};

}  // namespace

std::uint32_t VirtualKeyFromKeysym(KeySym keysym) {
    for (const NamedKey& key : kNamedKeys)
        if (key.keysym == keysym) return key.virtualKey;
    if (keysym >= XK_a && keysym <= XK_z) return static_cast<std::uint32_t>('A' + (keysym - XK_a));
    if (keysym >= XK_A && keysym <= XK_Z) return static_cast<std::uint32_t>(keysym);
    if (keysym >= XK_0 && keysym <= XK_9) return static_cast<std::uint32_t>(keysym);
    if (keysym >= XK_F1 && keysym <= XK_F12) return static_cast<std::uint32_t>(VK_F1 + (keysym - XK_F1));
    return 0;
}

}  // namespace win::backend::x11
