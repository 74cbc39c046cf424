// What the end-to-end tests read back from an X server through their own connection: atoms, windows
// by name, window properties, geometry, frame extents and the pixels the screen shows.
#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>

namespace e2e {

Atom AtomNamed(Display* display, const char* name);

// Blocks in poll on the connection, up to the limit, until an event that matches has come; that one
// is taken from the queue (into *taken when given), the others stay.
bool AwaitEvent(Display* display, const std::function<bool(const XEvent&)>& match,
                std::chrono::milliseconds limit, XEvent* taken = nullptr);

// The first window below (or at) window whose WM_NAME is name, depth first; 0 when there is none.
Window FindInTree(Display* display, Window window, const std::string& name);
// A client window by WM_NAME anywhere in the tree (also below a window manager's frame), waited for.
Window FindWindowByName(Display* display, const std::string& name, std::chrono::milliseconds limit);
bool Viewable(Display* display, Window window);
// The client window under the screen point that answers pings (_NET_WM_PING in its WM_PROTOCOLS),
// below any window manager's frame; 0 when there is none.
Window PingableClientAt(Display* display, int rootX, int rootY);
// The ancestor that is a child of the root: the window manager's frame, or the window itself.
Window TopLevelAncestor(Display* display, Window window);

// A property's items of the type (format 32 or 8); empty when it is missing or of another type.
std::vector<long> LongProperty(Display* display, Window window, const char* property, Atom type);
std::string BytesProperty(Display* display, Window window, const char* property, Atom type);
// The same, waited for until it is set: a window may set some properties after it first shows (its
// icon, say).
std::vector<long> LongPropertyOnceSet(Display* display, Window window, const char* property, Atom type);
std::vector<std::string> AtomNames(Display* display, const std::vector<long>& atoms);
std::vector<std::string> AtomListProperty(Display* display, Window window, const char* property);

// The cursor the server shows at the moment (XFixes): its size, hot spot and ARGB pixels.
struct PointerImage {
    int width = 0, height = 0, xhot = 0, yhot = 0;
    std::vector<unsigned long> argb;
    friend bool operator==(const PointerImage&, const PointerImage&) = default;
};
PointerImage CurrentCursor(Display* display);

struct Box {
    int x = 0, y = 0, width = 0, height = 0;
    friend bool operator==(const Box&, const Box&) = default;
};
Box RootGeometry(Display* display, Window window);  // position on the screen, size

struct Frame {
    int left = 0, right = 0, top = 0, bottom = 0;
};
std::optional<Frame> FrameExtents(Display* display, Window window);  // _NET_FRAME_EXTENTS

// What the screen shows in the box, as 0x00RRGGBB decoded through the screen's visual (any TrueColor
// depth, or colormap cells), row by row; empty when it cannot be read.
std::vector<std::uint32_t> ScreenPixels(Display* display, const Box& box);
std::uint32_t ScreenPixel(Display* display, int x, int y);  // 0xFFFFFFFF when it cannot be read

// Sends a client message to the root as pagers, taskbars and window manager probes do.
void SendToRoot(Display* display, Window window, const char* type, std::vector<long> data);
// Sends the window a WM_PROTOCOLS message as a window manager does: the protocol's atom, then data
// (the time, for WM_DELETE_WINDOW; a stamp and the window, for _NET_WM_PING). Waits until it is sent.
void SendProtocol(Display* display, Window window, const char* protocol,
                  std::vector<long> data = {CurrentTime});

// The launcher answers _NET_WM_PING on its one thread: once the answer is back, every event sent to it
// before has been handled and whatever it drew or changed for them has reached the server.
bool Settle(Display* display, Window launcher, int rounds = 2);
// Settles the client under the screen point, when one answers pings there: the pointer's arrival
// there, and what was sent before, has been handled.
void SettleAt(Display* display, int rootX, int rootY);

}  // namespace e2e
