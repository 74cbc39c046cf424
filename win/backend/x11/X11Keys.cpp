// Keysyms to virtual-key codes (see X11Keys.h).
#include "win/backend/x11/X11Keys.h"

#include <X11/keysym.h>

#include "win/base/Codes.h"

namespace win::backend::x11 {
namespace {

struct NamedKey {
    KeySym keysym;
    std::uint32_t virtualKey;
};

// The keypad's keys are its digits while Num Lock is on and its cursor keys while it is off; the
// keysym looked up with the modifiers says which.
constexpr NamedKey kNamedKeys[] = {
    {XK_Return, VK_RETURN}, {XK_KP_Enter, VK_RETURN}, {XK_space, VK_SPACE},      {XK_KP_Space, VK_SPACE},
    {XK_Escape, VK_ESCAPE}, {XK_Tab, VK_TAB},         {XK_ISO_Left_Tab, VK_TAB}, {XK_KP_Tab, VK_TAB},
    {XK_Home, VK_HOME},     {XK_KP_Home, VK_HOME},    {XK_End, VK_END},          {XK_KP_End, VK_END},
    {XK_Up, VK_UP},         {XK_KP_Up, VK_UP},        {XK_Down, VK_DOWN},        {XK_KP_Down, VK_DOWN},
    {XK_Left, VK_LEFT},     {XK_KP_Left, VK_LEFT},    {XK_Right, VK_RIGHT},      {XK_KP_Right, VK_RIGHT},
};

}  // namespace

std::uint32_t VirtualKeyFromKeysym(KeySym keysym) {
    for (const NamedKey& key : kNamedKeys)
        if (key.keysym == keysym) return key.virtualKey;
    if (keysym >= XK_a && keysym <= XK_z) return static_cast<std::uint32_t>('A' + (keysym - XK_a));
    if (keysym >= XK_A && keysym <= XK_Z) return static_cast<std::uint32_t>(keysym);
    if (keysym >= XK_0 && keysym <= XK_9) return static_cast<std::uint32_t>(keysym);
    if (keysym >= XK_KP_0 && keysym <= XK_KP_9)
        return static_cast<std::uint32_t>(VK_NUMPAD0 + (keysym - XK_KP_0));
    if (keysym >= XK_F1 && keysym <= XK_F12) return static_cast<std::uint32_t>(VK_F1 + (keysym - XK_F1));
    return 0;
}

}  // namespace win::backend::x11
