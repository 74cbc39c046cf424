// Message boxes: a small modal window with the stop icon, a wrapped text and an OK button, running its
// own message loop until the user dismisses it. The class library reports exceptions through it and
// the entry point its start-up failure. Tests can replace the box with a hook.
#pragma once
#include <functional>
#include <string_view>

#include "win/Messages.h"

namespace win {

// Types (the ones this platform honours; the button set is always OK).
constexpr UINT MB_OK = 0x0000;
constexpr UINT MB_ICONHAND = 0x0010;
constexpr UINT MB_ICONSTOP = MB_ICONHAND;
constexpr UINT MB_ICONERROR = MB_ICONHAND;
constexpr UINT MB_TASKMODAL = 0x2000;

// Results.
constexpr int IDOK = 1;

// Shows the box and returns once it is dismissed (Enter, Space, Escape, a click on OK, or a close
// request). Owned by owner's top-level window unless MB_TASKMODAL is given or owner is nullptr.
// Every other top-level window is disabled while it is up. Without a display backend the text goes to
// stderr as "caption: text" instead.
int MessageBox(HWND owner, std::string_view text, std::string_view caption, UINT type);

// When set, MessageBox calls the hook instead of showing anything and returns its result. An empty
// function switches it off.
using MessageBoxHook =
    std::function<int(HWND owner, std::string_view text, std::string_view caption, UINT type)>;
void SetMessageBoxHook(MessageBoxHook hook);

}  // namespace win
