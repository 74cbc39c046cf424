// The floor for start-up: the least an Xlib program does to show a 635x298 window with one line
// of text. It opens the window, fills it and draws the text on every expose, and ends on
// WM_DELETE_WINDOW (or by SIGTERM's default action).
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstring>

namespace {

constexpr unsigned kWidth = 635;
constexpr unsigned kHeight = 298;
constexpr const char* kText = "Stratalon Setup Launcher";

void Paint(Display* d, Window w, GC gc, unsigned long background, unsigned long foreground) {
    XSetForeground(d, gc, background);
    XFillRectangle(d, w, gc, 0, 0, kWidth, kHeight);
    XSetForeground(d, gc, foreground);
    XDrawString(d, w, gc, 20, 40, kText, int(std::strlen(kText)));
    XFlush(d);
}

}  // namespace

int main() {
    Display* d = XOpenDisplay(nullptr);
    if (!d) {
        std::fprintf(stderr, "floor: cannot open display\n");
        return 1;
    }
    const int screen = DefaultScreen(d);
    const unsigned long background = WhitePixel(d, screen);
    const unsigned long foreground = BlackPixel(d, screen);
    // No background pixel: like the launcher's window, nothing is cleared by the server.
    XSetWindowAttributes attributes{};
    attributes.background_pixmap = None;
    attributes.event_mask = ExposureMask | StructureNotifyMask;
    Window w = XCreateWindow(d, RootWindow(d, screen), 0, 0, kWidth, kHeight, 0, CopyFromParent, InputOutput,
                             CopyFromParent, CWBackPixmap | CWEventMask, &attributes);
    XStoreName(d, w, "floor");
    Atom protocols = XInternAtom(d, "WM_PROTOCOLS", False);
    Atom deleteWindow = XInternAtom(d, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(d, w, &deleteWindow, 1);
    GC gc = XCreateGC(d, w, 0, nullptr);
    XMapWindow(d, w);

    for (;;) {
        XEvent e;
        XNextEvent(d, &e);
        if (e.type == Expose && e.xexpose.count == 0) Paint(d, w, gc, background, foreground);
        if (e.type == ClientMessage && e.xclient.message_type == protocols &&
            Atom(e.xclient.data.l[0]) == deleteWindow)
            break;
    }
    XFreeGC(d, gc);
    XDestroyWindow(d, w);
    XCloseDisplay(d);
    return 0;
}
