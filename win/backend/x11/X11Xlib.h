// The Xlib headers as the backend's sources include them. X.h names an event type "Expose", as our
// EventKind does, so the backend's own headers come first and the macro is replaced by a constant.
#pragma once
#include "win/base/Backend.h"

#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xresource.h>
#include <X11/Xutil.h>

namespace win::backend::x11 {
constexpr int kExposeEventType = Expose;
}
#undef Expose
