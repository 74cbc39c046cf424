// The picture floor for start-up: the least an Xlib program does to show the launcher's own first
// frame. The frame's pixels are linked into the program as the 32-bit rows the server takes (drawn
// at build time by tools/render); they go into a pixmap that becomes the window's background before
// the map, as the launcher sends its first frame. Otherwise like the bare floor: a named 635x298
// window of fixed size that ends on WM_DELETE_WINDOW (or by SIGTERM's default action).
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdint>
#include <cstdio>

#include "bench/FirstFrame.h"

namespace {

constexpr unsigned kWidth = 635;
constexpr unsigned kHeight = 298;
constexpr unsigned kBytesPerRow = kWidth * sizeof(std::uint32_t);

// The rows as a ZPixmap image of the screen's default visual; needs 32 bits per pixel, 24 deep.
XImage FrameImage(Display* d, int screen) {
    XImage image{};
    image.width = int(kWidth);
    image.height = int(kHeight);
    image.format = ZPixmap;
    image.data = const_cast<char*>(firstFrame);
    image.byte_order = LSBFirst;
    image.bitmap_unit = 32;
    image.bitmap_bit_order = LSBFirst;
    image.bitmap_pad = 32;
    image.depth = DefaultDepth(d, screen);
    image.bytes_per_line = int(kBytesPerRow);
    image.bits_per_pixel = 32;
    XInitImage(&image);
    return image;
}

// A window of fixed size: the window manager offers no resizing.
void FixSize(Display* d, Window w) {
    XSizeHints hints{};
    hints.flags = PMinSize | PMaxSize;
    hints.min_width = hints.max_width = int(kWidth);
    hints.min_height = hints.max_height = int(kHeight);
    XSetWMNormalHints(d, w, &hints);
}

}  // namespace

int main() {
    if (firstFrameEnd - firstFrame != std::ptrdiff_t(kBytesPerRow * kHeight)) {
        std::fprintf(stderr, "picture_floor: the linked frame is not %ux%u\n", kWidth, kHeight);
        return 1;
    }
    Display* d = XOpenDisplay(nullptr);
    if (!d) {
        std::fprintf(stderr, "picture_floor: cannot open display\n");
        return 1;
    }
    const int screen = DefaultScreen(d);
    if (DefaultDepth(d, screen) != 24) {
        std::fprintf(stderr, "picture_floor: needs a 24-bit screen\n");
        return 1;
    }
    XSetWindowAttributes attributes{};
    attributes.background_pixmap = None;
    attributes.event_mask = ExposureMask | StructureNotifyMask;
    Window w = XCreateWindow(d, RootWindow(d, screen), 0, 0, kWidth, kHeight, 0, CopyFromParent, InputOutput,
                             CopyFromParent, CWBackPixmap | CWEventMask, &attributes);
    XStoreName(d, w, "picture_floor");
    FixSize(d, w);
    Atom protocols = XInternAtom(d, "WM_PROTOCOLS", False);
    Atom deleteWindow = XInternAtom(d, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(d, w, &deleteWindow, 1);

    GC gc = XCreateGC(d, w, 0, nullptr);
    XImage image = FrameImage(d, screen);
    Pixmap frame = XCreatePixmap(d, w, kWidth, kHeight, unsigned(image.depth));
    XPutImage(d, frame, gc, &image, 0, 0, 0, 0, kWidth, kHeight);
    XSetWindowBackgroundPixmap(d, w, frame);
    XMapWindow(d, w);
    XFlush(d);

    // The server paints the background on every expose; nothing is left to draw.
    for (;;) {
        XEvent e;
        XNextEvent(d, &e);
        if (e.type == ClientMessage && e.xclient.message_type == protocols &&
            Atom(e.xclient.data.l[0]) == deleteWindow)
            break;
    }
    XFreePixmap(d, frame);
    XFreeGC(d, gc);
    XDestroyWindow(d, w);
    XCloseDisplay(d);
    return 0;
}
