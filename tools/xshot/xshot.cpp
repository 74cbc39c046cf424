// xshot: saves what an X server shows as a PNG. Usage: xshot OUT.png (the display from $DISPLAY).
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cstdio>

#include "tools/png/WritePng.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: xshot OUT.png\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "xshot: cannot open display\n");
        return 1;
    }
    Window root = DefaultRootWindow(display);
    XWindowAttributes attributes;
    XGetWindowAttributes(display, root, &attributes);
    XImage* image = XGetImage(display, root, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
    bool ok = image && tools::WritePng(argv[1], image->width, image->height, [image](int x, int y) {
                  return std::uint32_t(XGetPixel(image, x, y) & 0xFFFFFF);
              });
    if (image) XDestroyImage(image);
    XCloseDisplay(display);
    if (!ok) std::fprintf(stderr, "xshot: cannot write %s\n", argv[1]);
    return ok ? 0 : 1;
}
