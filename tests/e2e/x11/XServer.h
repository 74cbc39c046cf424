// Test harness for the X11 backend: a private Xvfb (and openbox, when a test needs a window manager)
// started for the tests and ended with them, plus what the tests read back from the server through
// their own connection: windows by name, properties, pixels, geometry. The server and the reads are
// the shared ones of common/; the backend's event helpers are this folder's own.
#pragma once
#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "win/backend/x11/X11Backend.h"
#include "win/base/Backend.h"
#include "win/base/Surface.h"

// After the backend's interface: Xlib's macros (None, Bool, Expose) would break it.
#include "common/XQuery.h"
#include "common/XTestServer.h"
#undef Expose  // X.h's event type; the tests mean EventKind::Expose

namespace x11test {

using namespace std::chrono_literals;

using ServerOptions = e2e::XTestServerOptions;
using XServer = e2e::XTestServer;

// What the backend's tests name.
using win::Surface;
using win::TRect;
using win::backend::Backend;
using win::backend::CreateX11Backend;
using win::backend::Event;
using win::backend::EventKind;
using win::backend::NativeWindow;
using win::backend::ShowMode;
using win::backend::WindowParams;

using e2e::AtomNamed;
using e2e::AtomNames;
using e2e::Box;
using e2e::BytesProperty;
using e2e::LongProperty;
using e2e::RootGeometry;
using e2e::ScreenPixels;
using e2e::TopLevelAncestor;

// Polls the condition until it holds or the limit passes; finely, as backend events come fast.
inline bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit = 5s) {
    return e2e::WaitUntil(condition, limit, 2ms);
}

// A top-level client window (anywhere in the tree, so also under a window manager's frame) by WM_NAME.
inline Window FindWindowByName(Display* display, const std::string& name,
                               std::chrono::milliseconds limit = 5s) {
    return e2e::FindWindowByName(display, name, limit);
}

// Shows the window as the window tree does: it goes on screen with its first frame.
inline void ShowWithFrame(win::backend::Backend& backend, win::backend::NativeWindow& window,
                          const win::Surface& frame,
                          win::backend::ShowMode mode = win::backend::ShowMode::Normal) {
    window.Show(mode);
    const win::TRect all = frame.Bounds();
    window.Present(frame, {&all, 1});
    backend.Flush();
}

// Takes events from the backend until one matches; the others are dropped.
std::optional<win::backend::Event> AwaitEvent(win::backend::Backend& backend,
                                              const std::function<bool(const win::backend::Event&)>& match,
                                              std::chrono::milliseconds limit = 5s);
void DrainEvents(win::backend::Backend& backend);

}  // namespace x11test
