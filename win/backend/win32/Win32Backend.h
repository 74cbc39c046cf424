// The Win32 backend: one top-level window per native window, presenting the surface with
// SetDIBitsToDevice when the window paints, input from the window procedure translated by
// Win32Input into the base's events. Built only for Windows (the windows preset).
#pragma once
#include <memory>

#include "win/base/Backend.h"

namespace win::backend {

// The backend for this process's desktop. Throws std::runtime_error when its window class cannot be
// registered. Native windows must be destroyed before their backend.
std::unique_ptr<Backend> CreateWin32Backend();

}  // namespace win::backend
