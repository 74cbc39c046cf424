// Input messages to events (see Win32Input.h).
#include "win/backend/win32/Win32Input.h"

#include "win/base/Codes.h"

namespace win::backend::win32 {
namespace {

constexpr std::uint32_t kButtonBits = MK_LBUTTON | MK_MBUTTON | MK_RBUTTON;
constexpr std::uint32_t kModifierBits = MK_SHIFT | MK_CONTROL;
constexpr std::intptr_t kAltContextBit = std::intptr_t(1) << 29;  // key messages: Alt is held

// Only 1, 2 and 3 are meaningful: any number other than 1 or 2 gives the right button's bit.
// Translate passes nothing else.
constexpr std::uint32_t ButtonBit(int button) {
    return button == 1 ? MK_LBUTTON : button == 2 ? MK_MBUTTON : MK_RBUTTON;
}

// The enum has a fixed underlying type, so a number it does not name is still a valid value and
// falls to the default case of the switches below.
InputMessage Kind(const NativeMessage& m) { return InputMessage(m.message); }

// Mouse messages carry signed 16-bit client coordinates in lParam, the buttons and keys held after
// the message in wParam.
Event PointerEvent(EventKind kind, const NativeMessage& m) {
    Event e;
    e.kind = kind;
    // The cast restores the sign: 0xFFFF reads as -1, not 65535. With the pointer captured,
    // positions left of or above the client area are negative, and a client origin of 100 then
    // gives screen position 99.
    e.x = std::int16_t(m.lParam & 0xFFFF);
    e.y = std::int16_t((m.lParam >> 16) & 0xFFFF);
    e.screenX = m.clientOrigin.X + e.x;
    e.screenY = m.clientOrigin.Y + e.y;
    e.time = m.time;
    e.modifiers = std::uint32_t(m.wParam) & kModifierBits;
    e.buttons = std::uint32_t(m.wParam) & kButtonBits;
    return e;
}

Event Plain(EventKind kind, std::uint32_t time) {
    Event e;
    e.kind = kind;
    e.time = time;
    return e;
}

}  // namespace

// The cases are those that PointerState::Translate and TranslateKeyOrFocus handle between them, so
// a message added to either belongs here too.
bool IsInputMessage(std::uint32_t m) {
    switch (InputMessage(m)) {
        case InputMessage::SetFocus:
        case InputMessage::KillFocus:
        case InputMessage::KeyDown:
        case InputMessage::KeyUp:
        case InputMessage::SysKeyDown:
        case InputMessage::SysKeyUp:
        case InputMessage::MouseMove:
        case InputMessage::LButtonDown:
        case InputMessage::LButtonUp:
        case InputMessage::RButtonDown:
        case InputMessage::RButtonUp:
        case InputMessage::MButtonDown:
        case InputMessage::MButtonUp:
        case InputMessage::CaptureChanged:
        case InputMessage::MouseLeave:
            return true;
    }
    return false;
}

std::uint32_t ReportedKey(std::uintptr_t vk) {
    // The arrows' codes are consecutive (left, up, right, down), so one range covers them.
    const bool named = vk == VK_RETURN || vk == VK_SPACE || vk == VK_ESCAPE || vk == VK_TAB ||
                       vk == VK_HOME || vk == VK_END || (vk >= VK_LEFT && vk <= VK_DOWN);
    const bool letterOrDigit = (vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9');
    const bool keypadDigit = vk >= VK_NUMPAD0 && vk <= VK_NUMPAD0 + 9;
    const bool function = vk >= VK_F1 && vk < VK_F1 + 12;
    return named || letterOrDigit || keypadDigit || function ? std::uint32_t(vk) : 0;
}

PointerState::Result PointerState::Translate(const NativeMessage& m, bool capturedElsewhere) {
    switch (Kind(m)) {
        case InputMessage::MouseMove:
            return Pointer(m);
        case InputMessage::MouseLeave:
            // Windows drops the tracking request once it has reported the leave, so the next
            // motion has to ask again.
            tracking_ = false;
            return {PointerEvent(EventKind::Leave, m)};
        case InputMessage::LButtonDown:
            return Button(m, 1, true);
        case InputMessage::LButtonUp:
            return Button(m, 1, false);
        case InputMessage::MButtonDown:
            return Button(m, 2, true);
        case InputMessage::MButtonUp:
            return Button(m, 2, false);
        case InputMessage::RButtonDown:
            return Button(m, 3, true);
        case InputMessage::RButtonUp:
            return Button(m, 3, false);
        case InputMessage::CaptureChanged:
            return CaptureLost(capturedElsewhere);
        default:
            return {};
    }
}

PointerState::Result PointerState::Pointer(const NativeMessage& m) {
    Result r{PointerEvent(EventKind::Motion, m)};
    // Asks only on the first motion since the last leave; later motions find the request still
    // standing.
    r.trackLeave = !tracking_;
    tracking_ = true;
    return r;
}

// The event carries the buttons held just before it, as the X11 backend's do: wParam tells them after.
PointerState::Result PointerState::Button(const NativeMessage& m, int button, bool down) {
    const std::uint32_t bit = ButtonBit(button);
    if (!down && !(held_ & bit)) return {};  // pressed elsewhere, or the press was already lost
    Result r{PointerEvent(down ? EventKind::ButtonDown : EventKind::ButtonUp, m)};
    r.event->button = button;
    // With left held, pressing right arrives with both bits set and is reported with left alone;
    // releasing right arrives with left alone and is reported with both.
    r.event->buttons = down ? r.event->buttons & ~bit : r.event->buttons | bit;
    // The capture changes hands only between no button and some button: left down takes it, right
    // down and left up keep it, right up gives it back.
    const std::uint32_t before = held_;
    held_ = down ? held_ | bit : held_ & ~bit;
    if (before == 0 && held_ != 0) r.capture = Capture::Take;
    if (before != 0 && held_ == 0) r.capture = Capture::Give;
    return r;
}

PointerState::Result PointerState::CaptureLost(bool capturedElsewhere) {
    // Giving the capture back also raises CaptureChanged, but Button has cleared held_ by then, so
    // an ordinary last release is not reported as a lost pointer.
    if (held_ == 0 || !capturedElsewhere) return {};
    // Forgets every button at once: Button then drops their late releases, and the next press
    // counts as a first one and takes the capture again.
    held_ = 0;
    return {Plain(EventKind::PointerLost, 0)};
}

std::optional<Event> TranslateKeyOrFocus(const NativeMessage& m) {
    switch (Kind(m)) {
        case InputMessage::SetFocus:
            return Plain(EventKind::FocusGained, m.time);
        case InputMessage::KillFocus:
            return Plain(EventKind::FocusLost, m.time);
        case InputMessage::KeyDown:
        case InputMessage::SysKeyDown:
        case InputMessage::KeyUp:
        case InputMessage::SysKeyUp:
            break;
        default:
            return std::nullopt;
    }
    const std::uint32_t key = ReportedKey(m.wParam);
    if (key == 0) return std::nullopt;
    // The Sys variants become the same two kinds as the plain ones; Alt reaches the event only
    // through its alt field.
    const bool down = Kind(m) == InputMessage::KeyDown || Kind(m) == InputMessage::SysKeyDown;
    Event e = Plain(down ? EventKind::KeyDown : EventKind::KeyUp, m.time);
    e.key = key;
    e.modifiers = m.keyModifiers & kModifierBits;
    // The bit decides, not the message's kind: F10 pressed alone also comes as SysKeyDown, with
    // this bit clear.
    e.alt = (m.lParam & kAltContextBit) != 0;
    return e;
}

}  // namespace win::backend::win32
