// How the window procedure's input messages become the window tree's events. Pure, so that the
// rules are tested on any system: the message numbers and words are Win32's (named here in our own
// terms), the result the backend-neutral Event of win/base; the backend fills in the window.
#pragma once
#include <cstdint>
#include <optional>

#include "win/base/Backend.h"

namespace win::backend::win32 {

// The window messages the backend reads as input, with Win32's numbers.
enum class InputMessage : std::uint32_t {
    SetFocus = 0x0007,
    KillFocus = 0x0008,
    KeyDown = 0x0100,
    KeyUp = 0x0101,
    SysKeyDown = 0x0104,  // a key pressed while Alt is held (Alt+F4 among them)
    SysKeyUp = 0x0105,
    MouseMove = 0x0200,
    LButtonDown = 0x0201,
    LButtonUp = 0x0202,
    RButtonDown = 0x0204,
    RButtonUp = 0x0205,
    MButtonDown = 0x0207,
    MButtonUp = 0x0208,
    CaptureChanged = 0x0215,
    MouseLeave = 0x02A3,
};

// One of the messages above.
bool IsInputMessage(std::uint32_t message);

struct NativeMessage {
    std::uint32_t message = 0;
    std::uintptr_t wParam = 0;
    std::intptr_t lParam = 0;
    std::uint32_t time = 0;          // the message's time in milliseconds
    TPoint clientOrigin;             // the client area's top-left corner on the screen
    std::uint32_t keyModifiers = 0;  // keys: MK_SHIFT and MK_CONTROL as held (the words do not say)
};

// The key codes the window tree is given, the same the X11 backend reports: letters, digits, the
// keypad's digits, F1 to F12, Return, Space, Escape, Tab, Home, End and the arrows; 0 for any other.
std::uint32_t ReportedKey(std::uintptr_t virtualKey);

// The pointer's state between messages: which buttons the window holds the pointer for, and whether
// it has asked to hear of the pointer leaving. The first press takes the capture and the last
// release gives it back; a capture taken away while a button is held (another window, a system
// menu, a dialog of the system's) ends the press without its release.
class PointerState {
public:
    enum class Capture { Keep, Take, Give };
    struct Result {
        std::optional<Event> event;
        Capture capture = Capture::Keep;
        bool trackLeave = false;  // ask to be told when the pointer leaves (TrackMouseEvent)
    };
    // capturedElsewhere: for CaptureChanged, the capture went to another window (lParam).
    Result Translate(const NativeMessage& m, bool capturedElsewhere = true);
    std::uint32_t Held() const { return held_; }

private:
    Result Pointer(const NativeMessage& m);
    Result Button(const NativeMessage& m, int button, bool down);
    Result CaptureLost(bool capturedElsewhere);

    std::uint32_t held_ = 0;  // MK_LBUTTON, MK_MBUTTON, MK_RBUTTON pressed within the window
    bool tracking_ = false;
};

// The event for a key or focus message, or nothing for a key the window tree is not given.
std::optional<Event> TranslateKeyOrFocus(const NativeMessage& m);

}  // namespace win::backend::win32
