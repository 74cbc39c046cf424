// Opening the X connection: the display, the visual the windows use (any TrueColor depth, or 8-bit
// PseudoColor) and its pixel format, the atoms; and the property helpers shared by the backend's parts.
#include "win/backend/x11/X11Context.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <optional>
#include <stdexcept>

#include "win/backend/x11/X11Errors.h"
#include "win/backend/x11/X11Images.h"

namespace win::backend::x11 {
namespace {

// In the order of AtomId.
constexpr const char* kAtomNames[] = {
    "WM_PROTOCOLS",
    "WM_DELETE_WINDOW",
    "WM_TAKE_FOCUS",
    "WM_STATE",
    "UTF8_STRING",
    "_NET_SUPPORTED",
    "_NET_SUPPORTING_WM_CHECK",
    "_NET_WM_NAME",
    "_NET_WM_ICON_NAME",
    "_NET_WM_ICON",
    "_NET_WM_PID",
    "_NET_WM_PING",
    "_NET_WM_USER_TIME",
    "_NET_WM_WINDOW_TYPE",
    "_NET_WM_WINDOW_TYPE_NORMAL",
    "_NET_WM_WINDOW_TYPE_DIALOG",
    "_NET_WM_STATE",
    "_NET_WM_STATE_MODAL",
    "_NET_WM_STATE_MAXIMIZED_VERT",
    "_NET_WM_STATE_MAXIMIZED_HORZ",
    "_NET_FRAME_EXTENTS",
    "_NET_REQUEST_FRAME_EXTENTS",
    "_MOTIF_WM_HINTS",
};
static_assert(std::size(kAtomNames) == static_cast<std::size_t>(AtomId::Count));

void InternAtoms(X11Context& cx) {
    XInternAtoms(cx.display, const_cast<char**>(kAtomNames), static_cast<int>(std::size(kAtomNames)), False,
                 cx.atoms.data());
}

bool CanDrawOn(const Visual* visual, int depth) {
    return visual->c_class == TrueColor || (visual->c_class == PseudoColor && depth <= 8);
}

// Among the screen's other visuals: 24-bit TrueColor, else the deepest TrueColor, else PseudoColor.
std::optional<XVisualInfo> OtherVisual(Display* display, int screen) {
    XVisualInfo wanted = {};
    wanted.screen = screen;
    int count = 0;
    XVisualInfo* visuals = XGetVisualInfo(display, VisualScreenMask, &wanted, &count);
    auto rank = [](const XVisualInfo& v) {
        if (!CanDrawOn(v.visual, v.depth)) return 0;
        if (v.c_class == PseudoColor) return 1;
        return v.depth == 24 ? 100 : 2 + v.depth;
    };
    std::optional<XVisualInfo> best;
    for (int i = 0; i < count; ++i)
        if (rank(visuals[i]) > 0 && (!best || rank(visuals[i]) > rank(*best))) best = visuals[i];
    if (visuals) XFree(visuals);
    return best;
}

// The default visual when we can draw on it: its colormap is the one every other client shares.
void ChooseVisual(X11Context& cx) {
    Visual* standard = DefaultVisual(cx.display, cx.screen);
    int standardDepth = DefaultDepth(cx.display, cx.screen);
    if (CanDrawOn(standard, standardDepth)) {
        cx.visual = standard;
        cx.depth = standardDepth;
        cx.colormap = DefaultColormap(cx.display, cx.screen);
        return;
    }
    auto other = OtherVisual(cx.display, cx.screen);
    if (!other)
        throw std::runtime_error("display \"" + cx.displayName + "\" has no TrueColor or PseudoColor visual");
    cx.visual = other->visual;
    cx.depth = other->depth;
    cx.colormap = XCreateColormap(cx.display, cx.root, cx.visual, AllocNone);
    cx.ownsColormap = true;
}

// Installers started by the launcher must not inherit the connection.
void CloseOnExec(int fd) { fcntl(fd, F_SETFD, fcntl(fd, F_GETFD) | FD_CLOEXEC); }

}  // namespace

namespace {

constexpr unsigned kConnectTimeoutSeconds = 10;
char g_noAnswerMessage[256];

void NoAnswer(int) {
    // Only async-signal-safe calls here.
    ssize_t ignored = write(STDERR_FILENO, g_noAnswerMessage, std::strlen(g_noAnswerMessage));
    (void)ignored;
    _exit(1);
}

// Xlib waits for the server's reply to the connection without a limit; a wedged or stopped server
// would hold the launcher for ever, so the wait is bounded.
Display* OpenWithin(const char* requested, const std::string& shownName) {
    std::snprintf(g_noAnswerMessage, sizeof g_noAnswerMessage,
                  "setup: the X server on display \"%s\" does not answer\n", shownName.c_str());
    struct sigaction timeout = {}, previous = {};
    timeout.sa_handler = NoAnswer;
    sigemptyset(&timeout.sa_mask);
    sigaction(SIGALRM, &timeout, &previous);
    // Blocked by the parent, the alarm would never end the wait.
    sigset_t alarmOnly, previousMask;
    sigemptyset(&alarmOnly);
    sigaddset(&alarmOnly, SIGALRM);
    pthread_sigmask(SIG_UNBLOCK, &alarmOnly, &previousMask);
    unsigned pending = alarm(kConnectTimeoutSeconds);
    Display* display = XOpenDisplay(requested);
    alarm(pending);
    pthread_sigmask(SIG_SETMASK, &previousMask, nullptr);
    sigaction(SIGALRM, &previous, nullptr);
    return display;
}

}  // namespace

void OpenContext(X11Context& cx, const std::string& displayName) {
    const char* requested = displayName.empty() ? nullptr : displayName.c_str();
    cx.displayName = XDisplayName(requested);
    cx.display = OpenWithin(requested, cx.displayName);
    if (!cx.display) throw std::runtime_error("cannot open display \"" + cx.displayName + "\"");
    CloseOnExec(ConnectionNumber(cx.display));
    InstallErrorHandlers(cx.display);
    cx.screen = DefaultScreen(cx.display);
    cx.root = RootWindow(cx.display, cx.screen);
    try {
        ChooseVisual(cx);
        cx.format = MakePixelFormat(cx);
    } catch (...) {
        CloseContext(cx);
        throw;
    }
    InternAtoms(cx);
}

void CloseContext(X11Context& cx) {
    if (!cx.display) return;
    for (auto& [image, cursor] : cx.cursors)
        if (cursor != None) XFreeCursor(cx.display, cursor);
    cx.cursors.clear();
    FreePixelFormat(cx);
    if (cx.ownsColormap) XFreeColormap(cx.display, cx.colormap);
    XCloseDisplay(cx.display);
    cx.display = nullptr;
}

bool WindowManagerRuns(const X11Context& cx) {
    XWindowAttributes root;
    return XGetWindowAttributes(cx.display, cx.root, &root) &&
           (root.all_event_masks & SubstructureRedirectMask);
}

namespace {

// The manager's own window that names it, when one runs that speaks EWMH.
std::optional<::Window> SupportingWindow(const X11Context& cx) {
    auto check = GetLongProperty(cx, cx.root, cx[AtomId::NetSupportingWmCheck], XA_WINDOW);
    if (check.empty()) return std::nullopt;
    // A window manager that has gone leaves a stale check window behind (BadWindow, expected).
    auto own =
        GetLongProperty(cx, static_cast<::Window>(check[0]), cx[AtomId::NetSupportingWmCheck], XA_WINDOW);
    if (own.empty() || own[0] != check[0]) return std::nullopt;
    return static_cast<::Window>(check[0]);
}

std::string NameOf(const X11Context& cx, ::Window w) {
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string name;
    if (XGetWindowProperty(cx.display, w, cx[AtomId::NetWmName], 0, 64, False, cx[AtomId::Utf8String],
                           &actualType, &format, &count, &after, &data) == Success &&
        actualType == cx[AtomId::Utf8String] && format == 8)
        name.assign(reinterpret_cast<const char*>(data), count);
    if (data) XFree(data);
    return name;
}

}  // namespace

// Fluxbox lists the request among those it supports but answers it only once it manages the window,
// after the map: waiting for its answer would only hold the window back. herbstluftwm and bspwm tile
// every window, a fixed-size one too.
EwmhManager WindowManagerEwmh(const X11Context& cx) {
    const auto manager = SupportingWindow(cx);
    if (!manager) return {};
    auto supported = GetLongProperty(cx, cx.root, cx[AtomId::NetSupported], XA_ATOM);
    const bool listed = std::find(supported.begin(), supported.end(),
                                  static_cast<long>(cx[AtomId::NetRequestFrameExtents])) != supported.end();
    const std::string name = NameOf(cx, *manager);
    return {true, listed && name != "Fluxbox", name == "herbstluftwm" || name == "bspwm"};
}

void SetLatin1Property(const X11Context& cx, ::Window w, Atom property, std::string_view latin1) {
    XChangeProperty(cx.display, w, property, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(latin1.data()), static_cast<int>(latin1.size()));
}

void SetUtf8Property(const X11Context& cx, ::Window w, Atom property, std::string_view utf8) {
    XChangeProperty(cx.display, w, property, cx[AtomId::Utf8String], 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(utf8.data()), static_cast<int>(utf8.size()));
}

void SetLongProperty(const X11Context& cx, ::Window w, Atom property, Atom type,
                     std::span<const long> values) {
    XChangeProperty(cx.display, w, property, type, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(values.data()), static_cast<int>(values.size()));
}

std::vector<long> GetLongProperty(const X11Context& cx, ::Window w, Atom property, Atom type) {
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<long> values;
    if (XGetWindowProperty(cx.display, w, property, 0, LONG_MAX / 4, False, type, &actualType, &format,
                           &count, &after, &data) == Success &&
        actualType == type && format == 32) {
        const long* longs = reinterpret_cast<const long*>(data);
        values.assign(longs, longs + count);
    }
    if (data) XFree(data);
    return values;
}

void SendToWindowManager(const X11Context& cx, ::Window w, Atom type, std::array<long, 5> data) {
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = w;
    event.xclient.message_type = type;
    event.xclient.format = 32;
    std::copy(data.begin(), data.end(), event.xclient.data.l);
    XSendEvent(cx.display, cx.root, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
}

std::string Utf8FromLatin1(std::string_view latin1) {
    std::string utf8;
    utf8.reserve(latin1.size() * 2);
    for (unsigned char c : latin1) {
        if (c < 0x80) {
            utf8 += static_cast<char>(c);
        } else {
            utf8 += static_cast<char>(0xC0 | (c >> 6));
            utf8 += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return utf8;
}

}  // namespace win::backend::x11
