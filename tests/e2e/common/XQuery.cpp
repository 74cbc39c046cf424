// Reads from the X server for the end-to-end tests (see XQuery.h).
#include "XQuery.h"

#include <X11/extensions/Xfixes.h>
#include <poll.h>

#include <algorithm>
#include <atomic>
#include <functional>

#include "Process.h"
#include "tools/xshot/PixelDecoder.h"

namespace e2e {
namespace {

// One property's raw items of the type and format; empty otherwise.
template <typename Item, typename Result>
Result ReadProperty(Display* display, Window window, const char* property, Atom type, int wantedFormat) {
    // These stay None and 0 when the call fails, so the test of type and format below then turns
    // the reply down.
    Atom actual = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    Result items;
    // The length is counted in 32-bit units, so one read takes up to 4 MiB. Success alone does not
    // mean that the property was there: a missing one comes back with type None, and one of
    // another type with its real type but no items.
    if (XGetWindowProperty(display, window, AtomNamed(display, property), 0, 1 << 20, False, type, &actual,
                           &format, &count, &after, &data) == Success &&
        actual == type && format == wantedFormat)
        items.assign(reinterpret_cast<Item*>(data), reinterpret_cast<Item*>(data) + count);
    // Xlib may have allocated data even where the type or format did not match, so it is freed
    // outside the test.
    if (data) XFree(data);
    return items;
}

// What IsPingAnswer compares an event with; Settle fills one for each round.
struct AwaitedPing {
    Atom protocols;
    Atom ping;
    long stamp;
};

// Has the signature of an Xlib event predicate. The stamp must agree as well, so a late answer to
// an earlier ping is not taken for this one.
Bool IsPingAnswer(Display*, XEvent* event, XPointer arg) {
    const auto* awaited = reinterpret_cast<const AwaitedPing*>(arg);
    return event->type == ClientMessage && event->xclient.message_type == awaited->protocols &&
           event->xclient.format == 32 && static_cast<Atom>(event->xclient.data.l[0]) == awaited->ping &&
           event->xclient.data.l[1] == awaited->stamp;
}

// Lets a std::function serve as XCheckIfEvent's predicate: arg points to the caller's function
// object, which outlives the call.
Bool Matches(Display*, XEvent* event, XPointer arg) {
    return (*reinterpret_cast<const std::function<bool(const XEvent&)>*>(arg))(*event) ? True : False;
}

}  // namespace

bool AwaitEvent(Display* display, const std::function<bool(const XEvent&)>& match,
                std::chrono::milliseconds limit, XEvent* taken) {
    // Fixed once, so events that wake the poll without matching do not lengthen the wait.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    XEvent event;
    // The poll below sends nothing, so requests still in Xlib's output buffer have to leave first,
    // or their events would never come.
    XFlush(display);
    for (;;) {
        // The queue is searched before the time is checked: an event that is already there is
        // found even with a limit of zero. It also has to come before the poll, which sees the
        // socket and not what Xlib has already read from it.
        if (XCheckIfEvent(
                display, &event, Matches,
                reinterpret_cast<XPointer>(const_cast<std::function<bool(const XEvent&)>*>(&match)))) {
            if (taken) *taken = event;
            return true;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        // Rounded down to whole milliseconds, so a remainder of 0.6 ms counts as 0 and ends the
        // wait.
        if (left.count() <= 0) return false;
        pollfd input = {ConnectionNumber(display), POLLIN, 0};
        // Reading without blocking moves what came into the queue for the next pass. A poll that
        // times out or is interrupted just goes round again.
        if (poll(&input, 1, static_cast<int>(left.count())) > 0) XEventsQueued(display, QueuedAfterReading);
    }
}

// False creates an atom that does not exist yet, so a name nobody has used still gives a valid
// atom, and a property of that name simply reads as missing.
Atom AtomNamed(Display* display, const char* name) { return XInternAtom(display, name, False); }

Window FindInTree(Display* display, Window window, const std::string& name) {
    char* windowName = nullptr;
    if (XFetchName(display, window, &windowName) && windowName) {
        bool match = name == windowName;
        XFree(windowName);
        if (match) return window;
    }
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    Window found = 0;
    if (XQueryTree(display, window, &root, &parent, &children, &count)) {
        // The first hit stops the loop, and the list of children is freed only after the recursion
        // has finished with it.
        for (unsigned i = 0; i < count && !found; ++i) found = FindInTree(display, children[i], name);
        if (children) XFree(children);
    }
    return found;
}

Window FindWindowByName(Display* display, const std::string& name, std::chrono::milliseconds limit) {
    Window found = 0;
    // Each try walks the tree anew from the root; found keeps the last result, which is 0 if the
    // limit ran out.
    WaitUntil([&] { return (found = FindInTree(display, DefaultRootWindow(display), name)) != 0; }, limit);
    return found;
}

// IsViewable needs every ancestor mapped too, so a mapped window inside an unmapped frame gives
// false.
bool Viewable(Display* display, Window window) {
    XWindowAttributes attributes;
    return XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable;
}

namespace {
bool AnswersPings(Display* display, Window window) {
    Atom* protocols = nullptr;
    int count = 0;
    if (!XGetWMProtocols(display, window, &protocols, &count)) return false;
    const Atom ping = AtomNamed(display, "_NET_WM_PING");
    const bool answers = std::find(protocols, protocols + count, ping) != protocols + count;
    XFree(protocols);
    return answers;
}
}  // namespace

// Goes down one level per pass, always translating from the root's coordinates. With a frame
// around a client, the first pass finds the frame, which lists no ping, and the second finds the
// client. The outermost window that answers wins; the root itself is not asked.
Window PingableClientAt(Display* display, int rootX, int rootY) {
    const Window root = DefaultRootWindow(display);
    for (Window window = root;;) {
        int x = 0, y = 0;
        Window child = None;
        if (!XTranslateCoordinates(display, root, window, rootX, rootY, &x, &y, &child) || child == None)
            return 0;
        if (AnswersPings(display, child)) return child;
        window = child;
    }
}

void SettleAt(Display* display, int rootX, int rootY) {
    if (const Window client = PingableClientAt(display, rootX, rootY)) Settle(display, client, 1);
}

// Expects a window below the root: the root's own parent is None, which never equals root and so
// would not end the climb.
Window TopLevelAncestor(Display* display, Window window) {
    for (;;) {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(display, window, &root, &parent, &children, &count)) return 0;
        if (children) XFree(children);
        if (parent == root) return window;
        window = parent;
    }
}

// Xlib hands out format 32 items as longs, even where a long has 64 bits, hence the item type.
std::vector<long> LongProperty(Display* display, Window window, const char* property, Atom type) {
    return ReadProperty<long, std::vector<long>>(display, window, property, type, 32);
}

std::vector<long> LongPropertyOnceSet(Display* display, Window window, const char* property, Atom type) {
    std::vector<long> items;
    // A property that is set but holds no items counts as not yet set.
    WaitUntil([&] { return !(items = LongProperty(display, window, property, type)).empty(); });
    return items;
}

PointerImage CurrentCursor(Display* display) {
    PointerImage shape;
    XFixesCursorImage* image = XFixesGetCursorImage(display);
    if (!image) return shape;
    shape.width = image->width;
    shape.height = image->height;
    shape.xhot = image->xhot;
    shape.yhot = image->yhot;
    // One unsigned long per pixel, row by row: a 24x24 cursor gives 576 entries.
    shape.argb.assign(image->pixels, image->pixels + image->width * image->height);
    XFree(image);
    return shape;
}

// The length comes from the item count, so zero bytes inside the value, as between the strings of
// a list, are kept.
std::string BytesProperty(Display* display, Window window, const char* property, Atom type) {
    return ReadProperty<char, std::string>(display, window, property, type, 8);
}

std::vector<std::string> AtomNames(Display* display, const std::vector<long>& atoms) {
    std::vector<std::string> names;
    for (long atom : atoms) {
        char* name = XGetAtomName(display, static_cast<Atom>(atom));
        // An atom without a name still adds an empty string, so names[i] belongs to atoms[i].
        names.emplace_back(name ? name : "");
        if (name) XFree(name);
    }
    return names;
}

std::vector<std::string> AtomListProperty(Display* display, Window window, const char* property) {
    return AtomNames(display, LongProperty(display, window, property, XA_ATOM));
}

Box RootGeometry(Display* display, Window window) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes)) return {};
    int x = 0, y = 0;
    Window child = 0;
    // The attributes' own x and y are relative to the parent, which may be a frame. Translating
    // the window's origin gives the place on the screen: a borderless client at 5,20 in a
    // borderless frame at 100,50 gives 105,70.
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child);
    return {x, y, attributes.width, attributes.height};
}

std::optional<Frame> FrameExtents(Display* display, Window window) {
    auto values = LongProperty(display, window, "_NET_FRAME_EXTENTS", XA_CARDINAL);
    // The property's order is left, right, top, bottom, the same as Frame's fields.
    if (values.size() != 4) return std::nullopt;
    return Frame{static_cast<int>(values[0]), static_cast<int>(values[1]), static_cast<int>(values[2]),
                 static_cast<int>(values[3])};
}

// The box must lie within the screen, or the server refuses the request. The pixel at x, y of the
// box ends up at index y * width + x.
std::vector<std::uint32_t> ScreenPixels(Display* display, const Box& box) {
    XImage* image =
        XGetImage(display, DefaultRootWindow(display), box.x, box.y, static_cast<unsigned>(box.width),
                  static_cast<unsigned>(box.height), AllPlanes, ZPixmap);
    std::vector<std::uint32_t> pixels;
    if (!image) return pixels;
    const tools::PixelDecoder decode(display);
    for (int y = 0; y < box.height; ++y)
        for (int x = 0; x < box.width; ++x) pixels.push_back(decode(XGetPixel(image, x, y)));
    XDestroyImage(image);
    return pixels;
}

std::uint32_t ScreenPixel(Display* display, int x, int y) {
    auto pixels = ScreenPixels(display, {x, y, 1, 1});
    // Decoded pixels are 0x00RRGGBB, so the set top byte keeps this value apart from every colour.
    return pixels.empty() ? 0xFFFFFFFFu : pixels[0];
}

void SendProtocol(Display* display, Window window, const char* protocol, std::vector<long> data) {
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = AtomNamed(display, "WM_PROTOCOLS");
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(AtomNamed(display, protocol));
    // Slot 0 holds the protocol, which leaves four: a ping's stamp goes to l[1] and its window to
    // l[2]. Further items are dropped.
    for (std::size_t i = 0; i < data.size() && i < 4; ++i) event.xclient.data.l[i + 1] = data[i];
    // With an empty mask the server delivers the event to the client that created the window,
    // whatever that client has selected.
    XSendEvent(display, window, False, NoEventMask, &event);
    XSync(display, False);
}

void SendToRoot(Display* display, Window window, const char* type, std::vector<long> data) {
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = AtomNamed(display, type);
    event.xclient.format = 32;
    for (std::size_t i = 0; i < data.size() && i < 5; ++i) event.xclient.data.l[i] = data[i];
    // The event names window but goes to the root, where these masks reach the manager and whoever
    // listens for substructure changes.
    XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask,
               &event);
    XFlush(display);
}

// Each round sends a ping and waits for its own answer before the next; the first that stays
// unanswered for 10 seconds gives false.
bool Settle(Display* display, Window launcher, int rounds) {
    static std::atomic<long> stamp = 0x5E77;  // the window-manager matrix settles from several threads
    const Atom protocols = AtomNamed(display, "WM_PROTOCOLS");
    const Atom ping = AtomNamed(display, "_NET_WM_PING");
    // The answer goes to the root as substructure events: this client must be listening there.
    XWindowAttributes root = {};
    XGetWindowAttributes(display, DefaultRootWindow(display), &root);
    // XSelectInput replaces this connection's whole mask on the root, so the bits already selected
    // are passed along. This must precede the first ping, or its answer could be missed.
    if (!(root.your_event_mask & SubstructureNotifyMask))
        XSelectInput(display, DefaultRootWindow(display), root.your_event_mask | SubstructureNotifyMask);
    for (int i = 0; i < rounds; ++i) {
        // The atomic increment gives every round in every thread its own stamp: the first is
        // 0x5E78, the next 0x5E79.
        AwaitedPing awaited{protocols, ping, ++stamp};
        SendProtocol(display, launcher, "_NET_WM_PING", {awaited.stamp, static_cast<long>(launcher)});
        const bool answered = AwaitEvent(
            display,
            [&](const XEvent& e) {
                return IsPingAnswer(display, const_cast<XEvent*>(&e), reinterpret_cast<XPointer>(&awaited)) ==
                       True;
            },
            10s);
        if (!answered) return false;
    }
    return true;
}

}  // namespace e2e
