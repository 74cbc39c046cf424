// xshot: saves what an X server shows as a PNG (the display from $DISPLAY).
// Usage: xshot OUT.png [WINDOW_NAME]. With a name it waits (up to 10 s) for a viewable top-level
// window of that WM_NAME and saves just that window; without one it saves the whole screen.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "tools/png/WritePng.h"
#include "tools/xshot/PixelDecoder.h"

namespace {

bool Viewable(Display* display, Window window) {
    XWindowAttributes attributes;
    return XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable;
}

bool Named(Display* display, Window window, const char* name) {
    char* windowName = nullptr;
    const bool same =
        XFetchName(display, window, &windowName) && windowName && std::strcmp(windowName, name) == 0;
    if (windowName) XFree(windowName);
    return same;
}

// A viewable child of the root with that name; 0 when there is none.
Window FindTopLevel(Display* display, const char* name) {
    Window root = 0, parent = 0, *children = nullptr, found = 0;
    unsigned count = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) return 0;
    for (unsigned i = 0; i < count && !found; ++i)
        if (Named(display, children[i], name) && Viewable(display, children[i])) found = children[i];
    if (children) XFree(children);
    return found;
}

Window AwaitTopLevel(Display* display, const char* name) {
    for (int tries = 0; tries < 200; ++tries) {
        if (Window window = FindTopLevel(display, name)) return window;
        usleep(50'000);
    }
    return 0;
}

bool Save(Display* display, Window window, const char* path) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes)) return false;
    XImage* image = XGetImage(display, window, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
    const tools::PixelDecoder decode(display);
    bool ok = image && tools::WritePng(path, image->width, image->height, [image, &decode](int x, int y) {
                  return decode(XGetPixel(image, x, y));
              });
    if (image) XDestroyImage(image);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: xshot OUT.png [WINDOW_NAME]\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "xshot: cannot open display\n");
        return 1;
    }
    Window window = argc == 3 ? AwaitTopLevel(display, argv[2]) : DefaultRootWindow(display);
    bool ok = window && Save(display, window, argv[1]);
    if (!window)
        std::fprintf(stderr, "xshot: no window named \"%s\" appeared\n", argv[2]);
    else if (!ok)
        std::fprintf(stderr, "xshot: cannot write %s\n", argv[1]);
    XCloseDisplay(display);
    return ok ? 0 : 1;
}
