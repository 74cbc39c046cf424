// Surface images, cursors and icons (see X11Images.h).
#include "win/backend/x11/X11Images.h"

#include <bit>

#include <X11/Xlibint.h>

namespace win::backend::x11 {
namespace {

// A 1-bit image of the pixels that match, as the server lays bitmaps out: rows padded to its bitmap
// pad, bits in its bit order.
template <typename Match>
std::vector<char> Bitmap(Display* dpy, const CursorImage& image, Match match) {
    const int pad = BitmapPad(dpy);
    const int stride = (image.width + pad - 1) / pad * (pad / 8);
    const bool lsbFirst = BitmapBitOrder(dpy) == LSBFirst;
    std::vector<char> bits(static_cast<std::size_t>(stride) * image.height, 0);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            if (match(image.pixels[static_cast<std::size_t>(y) * image.width + x]))
                bits[static_cast<std::size_t>(y) * stride + x / 8] |=
                    static_cast<char>(1 << (lsbFirst ? x % 8 : 7 - x % 8));
    return bits;
}

// Bitmaps and cursors go to the server as plain core requests: Xlib's own calls for them
// (XCreatePixmap of depth 1, XPutImage of a bitmap, XCreatePixmapCursor) hand every bitmap to
// libXcursor, which loads three more libraries, reads the user's X resources and may swap in a
// themed cursor. Xlib's request macros name the connection dpy.
Pixmap CreateCoreBitmap(Display* dpy, Drawable root, const std::vector<char>& bits, unsigned width,
                        unsigned height) {
    Pixmap pixmap = XAllocID(dpy);
    LockDisplay(dpy);
    xCreatePixmapReq* create;
    GetReq(CreatePixmap, create);
    create->depth = 1;
    create->pid = static_cast<CARD32>(pixmap);
    create->drawable = static_cast<CARD32>(root);
    create->width = static_cast<CARD16>(width);
    create->height = static_cast<CARD16>(height);
    UnlockDisplay(dpy);
    GC gc = XCreateGC(dpy, pixmap, 0, nullptr);
    LockDisplay(dpy);
    FlushGC(dpy, gc);
    xPutImageReq* put;
    GetReq(PutImage, put);
    put->drawable = static_cast<CARD32>(pixmap);
    put->gc = static_cast<CARD32>(gc->gid);
    put->width = static_cast<CARD16>(width);
    put->height = static_cast<CARD16>(height);
    put->dstX = 0;
    put->dstY = 0;
    put->leftPad = 0;
    put->depth = 1;
    put->format = ZPixmap;
    long length = static_cast<long>(bits.size());
    put->length += static_cast<CARD16>((length + 3) >> 2);
    Data(dpy, bits.data(), length);
    UnlockDisplay(dpy);
    SyncHandle();
    XFreeGC(dpy, gc);
    return pixmap;
}

Cursor CreateCoreCursor(Display* dpy, Pixmap source, Pixmap mask, const XColor& fore, const XColor& back,
                        unsigned hotX, unsigned hotY) {
    LockDisplay(dpy);
    xCreateCursorReq* req;
    GetReq(CreateCursor, req);
    Cursor cursor = XAllocID(dpy);
    req->cid = static_cast<CARD32>(cursor);
    req->source = static_cast<CARD32>(source);
    req->mask = static_cast<CARD32>(mask);
    req->foreRed = fore.red;
    req->foreGreen = fore.green;
    req->foreBlue = fore.blue;
    req->backRed = back.red;
    req->backGreen = back.green;
    req->backBlue = back.blue;
    req->x = static_cast<CARD16>(hotX);
    req->y = static_cast<CARD16>(hotY);
    UnlockDisplay(dpy);
    SyncHandle();
    return cursor;
}

Cursor MakeCursor(const X11Context& cx, const CursorImage& image) {
    // Source bits show the foreground (black), clear ones the background (white), where the mask is set.
    auto width = static_cast<unsigned>(image.width), height = static_cast<unsigned>(image.height);
    Display* dpy = cx.display;
    Pixmap source = CreateCoreBitmap(dpy, cx.root, Bitmap(dpy, image, [](std::uint8_t p) { return p == 1; }),
                                     width, height);
    Pixmap mask = CreateCoreBitmap(dpy, cx.root, Bitmap(dpy, image, [](std::uint8_t p) { return p != 0; }),
                                   width, height);
    XColor black = {}, white = {};
    white.red = white.green = white.blue = 0xFFFF;
    Cursor cursor = CreateCoreCursor(cx.display, source, mask, black, white,
                                     static_cast<unsigned>(image.hotX), static_cast<unsigned>(image.hotY));
    XFreePixmap(cx.display, source);
    XFreePixmap(cx.display, mask);
    return cursor;
}

bool WellFormed(const CursorImage& image) {
    return image.width > 0 && image.height > 0 &&
           image.pixels.size() >= static_cast<std::size_t>(image.width) * image.height && image.hotX >= 0 &&
           image.hotX < image.width && image.hotY >= 0 && image.hotY < image.height;
}

}  // namespace

XImage SurfaceImage(const X11Context& cx, const Surface& surface) {
    XImage image = {};
    image.width = surface.Width();
    image.height = surface.Height();
    image.format = ZPixmap;
    // Xlib only reads the data of an image it puts, so the surface's memory serves as it is.
    image.data = reinterpret_cast<char*>(const_cast<Pixel*>(surface.Pixels().data()));
    // The words are in this machine's order; Xlib swaps them for a server of the other order.
    image.byte_order = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;
    image.bitmap_unit = 32;
    image.bitmap_bit_order = image.byte_order;
    image.bitmap_pad = 32;
    image.depth = cx.depth;
    image.bytes_per_line = surface.Width() * 4;
    image.bits_per_pixel = 32;
    image.red_mask = cx.visual->red_mask;
    image.green_mask = cx.visual->green_mask;
    image.blue_mask = cx.visual->blue_mask;
    XInitImage(&image);
    return image;
}

Cursor CursorFor(X11Context& cx, const CursorImage& image) {
    if (auto found = cx.cursors.find(&image); found != cx.cursors.end()) return found->second;
    Cursor cursor = WellFormed(image) ? MakeCursor(cx, image) : None;
    cx.cursors.emplace(&image, cursor);
    return cursor;
}

std::vector<long> IconProperty(const IconImage& icon) {
    const std::size_t count = static_cast<std::size_t>(icon.width > 0 ? icon.width : 0) *
                              static_cast<std::size_t>(icon.height > 0 ? icon.height : 0);
    if (count == 0 || icon.argb.size() < count) return {};
    std::vector<long> data{icon.width, icon.height};
    data.insert(data.end(), icon.argb.begin(), icon.argb.begin() + static_cast<std::ptrdiff_t>(count));
    return data;
}

}  // namespace win::backend::x11
