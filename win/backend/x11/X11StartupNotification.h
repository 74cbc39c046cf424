// Startup notification (the freedesktop protocol): a desktop that starts a program with
// DESKTOP_STARTUP_ID shows it as starting (a busy cursor, a taskbar entry) until the program says its
// window is up. The first window mapped completes that sequence; the identifier is taken out of the
// environment, so that programs started later (the installers) do not inherit it and end or claim
// a sequence that is not theirs.
#pragma once
#include "win/backend/x11/X11Context.h"

namespace win::backend::x11 {

// Called just before a window is mapped, in the same batch of requests. Once, when
// DESKTOP_STARTUP_ID is set: marks the window with _NET_STARTUP_ID and broadcasts the sequence's
// "remove" message; every later call does nothing.
void CompleteStartupNotification(const X11Context& cx, ::Window window);

}  // namespace win::backend::x11
