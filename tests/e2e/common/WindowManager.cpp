// The window manager's readiness (see WindowManager.h), on a connection of its own so that nothing
// of the probes stays in the test's event queue.
#include "WindowManager.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include "Process.h"
#include "Watchdog.h"
#include "XQuery.h"

namespace e2e {
namespace {

using Clock = std::chrono::steady_clock;

// Read without selecting anything on the root ourselves, which would keep the manager from taking it.
bool HoldsTheRoot(Display* display) {
    XWindowAttributes root;
    return XGetWindowAttributes(display, DefaultRootWindow(display), &root) &&
           (root.all_event_masks & SubstructureRedirectMask);
}

bool NamesItself(Display* display) {
    const auto check =
        LongProperty(display, DefaultRootWindow(display), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW);
    return !check.empty() && LongProperty(display, static_cast<Window>(check[0]), "_NET_SUPPORTING_WM_CHECK",
                                          XA_WINDOW) == check;
}

// A 1x1 window that asks for the place it has (a manager that places by hand, as twm does without
// one, would wait for the user), mapped; true once the manager has mapped it within the limit. A
// manager that has read the request but sleeps until some other event comes (openbox, while it starts)
// is woken by the same request made again, every quarter second. The probe is destroyed only once the
// manager has mapped it, or at the end: a manager that reads a map request for a window already gone
// cannot read its position and may place it by hand, holding the server until the user clicks.
bool MapsAProbe(Display* display, std::chrono::milliseconds limit) {
    const Window probe = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    XSizeHints hints = {};
    hints.flags = USPosition | PPosition;
    XSetWMNormalHints(display, probe, &hints);
    XStoreName(display, probe, "window manager probe");
    XSelectInput(display, probe, StructureNotifyMask);
    auto isMapped = [&](const XEvent& e) { return e.type == MapNotify && e.xmap.window == probe; };
    const auto deadline = Clock::now() + limit;
    bool mapped = false;
    while (!mapped && Clock::now() < deadline) {
        XMapWindow(display, probe);
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        mapped = AwaitEvent(display, isMapped, std::min(left, std::chrono::milliseconds(250)));
    }
    XDestroyWindow(display, probe);
    XSync(display, False);
    return mapped;
}

}  // namespace

std::string AwaitManagerReady(const std::string& displayName, bool ewmh, std::chrono::milliseconds limit) {
    Step step("the window manager answering on " + displayName);
    Display* display = XOpenDisplay(displayName.c_str());
    if (!display) return "cannot connect to " + displayName;
    const auto deadline = Clock::now() + limit;
    auto left = [&] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    };
    std::string missing;
    if (!WaitUntil([&] { return HoldsTheRoot(display); }, left()))
        missing = "it did not take the root's structure requests";
    else if (ewmh && !WaitUntil([&] { return NamesItself(display); }, left()))
        missing = "it did not name itself on the root (_NET_SUPPORTING_WM_CHECK)";
    else if (!MapsAProbe(display, left()))
        missing = "it did not map a window asked for";
    XCloseDisplay(display);
    return missing;
}

}  // namespace e2e
