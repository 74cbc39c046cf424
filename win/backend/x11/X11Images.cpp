// Surface images, cursors and icons (see X11Images.h).
#include "win/backend/x11/X11Images.h"

#include <bit>

// The core CreateCursor request, sent as it is: XCreatePixmapCursor hands the bitmap to libXcursor,
// which loads three more libraries, reads the user's X resources and may swap in a themed cursor.
#include <X11/Xlibint.h>

namespace win::backend::x11 {
namespace {

// An XBM bitmap (rows padded to bytes, the first pixel in the low bit) of the pixels that match.
template <typename Match>
std::vector<char> Bitmap(const CursorImage& image, Match match) {
    const int stride = (image.width + 7) / 8;
    std::vector<char> bits(static_cast<std::size_t>(stride) * image.height, 0);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            if (match(image.pixels[static_cast<std::size_t>(y) * image.width + x]))
                bits[static_cast<std::size_t>(y) * stride + x / 8] |= static_cast<char>(1 << (x % 8));
    return bits;
}

Pixmap BitmapPixmap(const X11Context& cx, const std::vector<char>& bits, const CursorImage& image) {
    return XCreateBitmapFromData(cx.display, cx.root, bits.data(), static_cast<unsigned>(image.width),
                                 static_cast<unsigned>(image.height));
}

Cursor CreateCoreCursor(Display* dpy, Pixmap source, Pixmap mask, const XColor& fore, const XColor& back,
                        unsigned hotX, unsigned hotY) {
    // Xlib's request macros name the connection dpy.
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
    Pixmap source = BitmapPixmap(cx, Bitmap(image, [](std::uint8_t p) { return p == 1; }), image);
    Pixmap mask = BitmapPixmap(cx, Bitmap(image, [](std::uint8_t p) { return p != 0; }), image);
    XColor black = {}, white = {};
    white.red = white.green = white.blue = 0xFFFF;
    Cursor cursor = CreateCoreCursor(cx.display, source, mask, black, white, static_cast<unsigned>(image.hotX),
                                     static_cast<unsigned>(image.hotY));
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
