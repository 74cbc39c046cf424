// X error handling: the few errors the backend provokes are expected and dropped, every other one is
// reported on stderr with its request; losing the connection ends the program at once with code 1.
#pragma once
#include "win/backend/x11/X11Xlib.h"

namespace win::backend::x11 {

// Installs the process-wide handlers, and the exit handler of this connection where Xlib has one.
void InstallErrorHandlers(Display* display);

}  // namespace win::backend::x11
