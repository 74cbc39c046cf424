// Surface images, cursors and icons (see X11Images.h).
#include "win/backend/x11/X11Images.h"

#include <algorithm>
#include <array>
#include <bit>
#include <stdexcept>

#include <X11/Xlib-xcb.h>
#include <xcb/xcb.h>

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

// Bitmaps and cursors go to the server as XCB requests on Xlib's own connection: Xlib's calls for
// them (XCreatePixmap of depth 1, XPutImage of a bitmap, XCreatePixmapCursor) hand every bitmap to
// libXcursor, which loads three more libraries, reads the user's X resources and may swap in a
// themed cursor. Xlib hands its queued requests to XCB before these, so the order is kept.

// A new resource id; XCB gives -1 when the connection has failed or the server has none left.
std::uint32_t NewId(xcb_connection_t* connection) {
    const std::uint32_t id = xcb_generate_id(connection);
    if (id == static_cast<std::uint32_t>(-1))
        throw std::runtime_error("the X server gives no more resource ids");
    return id;
}

// The ids of one cursor and what it is made of, all taken before any request goes out.
struct CursorIds {
    xcb_cursor_t cursor;
    xcb_pixmap_t source, mask;
    xcb_gcontext_t gc;  // for both bitmaps: same depth, same root
};

void PutBitmap(xcb_connection_t* connection, xcb_pixmap_t pixmap, xcb_gcontext_t gc, const CursorImage& image,
               const std::vector<char>& bits) {
    const auto width = static_cast<std::uint16_t>(image.width),
               height = static_cast<std::uint16_t>(image.height);
    xcb_put_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, gc, width, height, 0, 0, 0, 1,
                  static_cast<std::uint32_t>(bits.size()),
                  reinterpret_cast<const std::uint8_t*>(bits.data()));
}

// Source bits show the foreground (black), clear ones the background (white), where the mask is set.
Cursor MakeCursor(const X11Context& cx, const CursorImage& image) {
    Display* dpy = cx.display;
    xcb_connection_t* connection = XGetXCBConnection(dpy);
    const CursorIds ids = {NewId(connection), NewId(connection), NewId(connection), NewId(connection)};
    const auto width = static_cast<std::uint16_t>(image.width),
               height = static_cast<std::uint16_t>(image.height);
    for (xcb_pixmap_t pixmap : {ids.source, ids.mask})
        xcb_create_pixmap(connection, 1, pixmap, static_cast<xcb_drawable_t>(cx.root), width, height);
    xcb_create_gc(connection, ids.gc, ids.source, 0, nullptr);
    PutBitmap(connection, ids.source, ids.gc, image,
              Bitmap(dpy, image, [](std::uint8_t p) { return p == 1; }));
    PutBitmap(connection, ids.mask, ids.gc, image, Bitmap(dpy, image, [](std::uint8_t p) { return p != 0; }));
    xcb_create_cursor(connection, ids.cursor, ids.source, ids.mask, 0, 0, 0, 0xFFFF, 0xFFFF, 0xFFFF,
                      static_cast<std::uint16_t>(image.hotX), static_cast<std::uint16_t>(image.hotY));
    xcb_free_gc(connection, ids.gc);
    xcb_free_pixmap(connection, ids.source);
    xcb_free_pixmap(connection, ids.mask);
    return ids.cursor;
}

bool WellFormed(const CursorImage& image) {
    return image.width > 0 && image.height > 0 &&
           image.pixels.size() >= static_cast<std::size_t>(image.width) * image.height && image.hotX >= 0 &&
           image.hotX < image.width && image.hotY >= 0 && image.hotY < image.height;
}

// ---- Pixel formats ----

int BitsPerPixel(Display* display, int depth) {
    int count = 0, bits = depth > 16 ? 32 : depth > 8 ? 16 : 8;
    XPixmapFormatValues* formats = XListPixmapFormats(display, &count);
    for (int i = 0; i < count; ++i)
        if (formats[i].depth == depth) bits = formats[i].bits_per_pixel;
    if (formats) XFree(formats);
    return bits;
}

// An 8-bit channel value's share of a TrueColor pixel: scaled, rounded, to the mask's bits, in place.
std::array<std::uint32_t, 256> ChannelTable(unsigned long mask) {
    std::array<std::uint32_t, 256> table{};
    if (mask == 0) return table;
    const int shift = std::countr_zero(mask);
    const unsigned long top = mask >> shift;  // all ones: the channel's largest value
    for (std::uint32_t c = 0; c < 256; ++c)
        table[c] = static_cast<std::uint32_t>(((c * top + 127) / 255) << shift);
    return table;
}

// 216 cells of a 256-entry colormap leave some to other clients; where others hold too many already,
// a coarser cube that fits comes next. Failing that, each colour is shown as the nearest one the
// colormap holds.
constexpr int kFineCube = 6, kCoarseCube = 5;
constexpr int kNearestBits = 5;  // per channel, for the table of nearest cells

long Distance(const XColor& a, const XColor& b) {
    auto d = [](unsigned short x, unsigned short y) { return (long(x) - long(y)) >> 8; };
    return d(a.red, b.red) * d(a.red, b.red) + d(a.green, b.green) * d(a.green, b.green) +
           d(a.blue, b.blue) * d(a.blue, b.blue);
}

unsigned long NearestCell(const std::vector<XColor>& cells, const XColor& wanted) {
    auto nearest = std::min_element(cells.begin(), cells.end(), [&](const XColor& a, const XColor& b) {
        return Distance(a, wanted) < Distance(b, wanted);
    });
    return nearest == cells.end() ? 0 : nearest->pixel;
}

std::vector<XColor> ColormapCells(const X11Context& cx) {
    std::vector<XColor> cells(static_cast<std::size_t>(cx.visual->map_entries));
    for (std::size_t i = 0; i < cells.size(); ++i) cells[i].pixel = i;
    XQueryColors(cx.display, cx.colormap, cells.data(), static_cast<int>(cells.size()));
    return cells;
}

XColor Rgb(int red, int green, int blue) {  // 8 bits each
    XColor colour = {};
    colour.red = static_cast<unsigned short>(red * 0x101);
    colour.green = static_cast<unsigned short>(green * 0x101);
    colour.blue = static_cast<unsigned short>(blue * 0x101);
    colour.flags = DoRed | DoGreen | DoBlue;
    return colour;
}

// The channel tables give an index: r * weight^2 + g * weight + b of each channel's step.
void SetIndexTables(PixelFormat& format, std::uint32_t weight, std::uint32_t (*step)(std::uint32_t)) {
    for (std::uint32_t c = 0; c < 256; ++c) {
        format.red[c] = step(c) * weight * weight;
        format.green[c] = step(c) * weight;
        format.blue[c] = step(c);
    }
}

// Each channel goes to the nearest of the cube's levels (no dithering); false, with nothing kept,
// when a colour of the cube cannot be had.
template <int Levels>
bool AllocateCube(const X11Context& cx, PixelFormat& format) {
    auto level = [](int i) { return i * 255 / (Levels - 1); };
    for (int r = 0; r < Levels; ++r)
        for (int g = 0; g < Levels; ++g)
            for (int b = 0; b < Levels; ++b) {
                XColor colour = Rgb(level(r), level(g), level(b));
                if (!XAllocColor(cx.display, cx.colormap, &colour)) {
                    XFreeColors(cx.display, cx.colormap, format.allocated.data(),
                                static_cast<int>(format.allocated.size()), 0);
                    format.allocated.clear();
                    format.palette.clear();
                    return false;
                }
                format.allocated.push_back(colour.pixel);
                format.palette.push_back(colour.pixel);
            }
    SetIndexTables(format, Levels, [](std::uint32_t c) { return (c * (Levels - 1) + 127) / 255; });
    return true;
}

// Every colour, to 5 bits a channel, as the nearest cell the colormap holds.
void MapToNearestCells(const X11Context& cx, PixelFormat& format) {
    constexpr int bins = 1 << kNearestBits, drop = 8 - kNearestBits;
    const std::vector<XColor> cells = ColormapCells(cx);
    auto centre = [](int bin) { return (bin << drop) + (1 << drop) / 2; };
    format.palette.resize(std::size_t(bins) * bins * bins);
    for (int r = 0; r < bins; ++r)
        for (int g = 0; g < bins; ++g)
            for (int b = 0; b < bins; ++b)
                format.palette[(std::size_t(r) * bins + g) * bins + b] =
                    NearestCell(cells, Rgb(centre(r), centre(g), centre(b)));
    SetIndexTables(format, bins, [](std::uint32_t c) { return c >> drop; });
}

void AllocateColours(const X11Context& cx, PixelFormat& format) {
    if (AllocateCube<kFineCube>(cx, format) || AllocateCube<kCoarseCube>(cx, format)) return;
    MapToNearestCells(cx, format);
}

// A ZPixmap image of the context's depth in this machine's byte order (Xlib swaps the words for a
// server of the other order), rows padded to 32 bits; the data is the caller's.
XImage BlankImage(const X11Context& cx, int width, int height, int bitsPerPixel) {
    XImage image = {};
    image.width = width;
    image.height = height;
    image.format = ZPixmap;
    image.byte_order = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;
    image.bitmap_unit = 32;
    image.bitmap_bit_order = image.byte_order;
    image.bitmap_pad = 32;
    image.depth = cx.depth;
    image.bits_per_pixel = bitsPerPixel;
    image.bytes_per_line = (width * bitsPerPixel + 31) / 32 * 4;
    image.red_mask = cx.visual->red_mask;
    image.green_mask = cx.visual->green_mask;
    image.blue_mask = cx.visual->blue_mask;
    return image;
}

// The pixel loop: three table reads a pixel, and the palette's for a colour-mapped visual.
template <typename Out, bool Indexed>
void ConvertRows(const PixelFormat& format, const Surface& surface, const TRect& part, XImage& image) {
    const std::uint32_t* red = format.red.data();
    const std::uint32_t* green = format.green.data();
    const std::uint32_t* blue = format.blue.data();
    const unsigned long* palette = format.palette.data();
    for (int y = 0; y < part.Height(); ++y) {
        const Pixel* in = surface.Row(part.Top + y) + part.Left;
        Out* out = reinterpret_cast<Out*>(image.data + static_cast<std::ptrdiff_t>(y) * image.bytes_per_line);
        for (int x = 0; x < part.Width(); ++x) {
            const Pixel p = in[x];
            const std::uint32_t value = red[(p >> 16) & 0xFF] + green[(p >> 8) & 0xFF] + blue[p & 0xFF];
            out[x] = static_cast<Out>(Indexed ? palette[value] : value);
        }
    }
}

template <typename Out>
void ConvertRows(const PixelFormat& format, const Surface& surface, const TRect& part, XImage& image) {
    if (format.palette.empty())
        ConvertRows<Out, false>(format, surface, part, image);
    else
        ConvertRows<Out, true>(format, surface, part, image);
}

}  // namespace

SurfaceUpload::SurfaceUpload(const X11Context& cx, const Surface& surface,
                             std::vector<std::uint32_t>& scratch)
    : cx_(cx), surface_(surface), scratch_(scratch) {
    if (!cx.format.asIs) return;
    // Xlib only reads the data of an image it puts, so the surface's memory serves as it is.
    whole_ = BlankImage(cx, surface.Width(), surface.Height(), 32);
    whole_.data = reinterpret_cast<char*>(const_cast<Pixel*>(surface.Pixels().data()));
    XInitImage(&whole_);
}

void SurfaceUpload::Put(::Drawable target, GC gc, const TRect& part) {
    const auto width = static_cast<unsigned>(part.Width()), height = static_cast<unsigned>(part.Height());
    if (cx_.format.asIs) {
        XPutImage(cx_.display, target, gc, &whole_, part.Left, part.Top, part.Left, part.Top, width, height);
        return;
    }
    XImage image = BlankImage(cx_, part.Width(), part.Height(), cx_.format.bitsPerPixel);
    const std::size_t words = (static_cast<std::size_t>(image.bytes_per_line) * height + 3) / 4;
    if (scratch_.size() < words) scratch_.resize(words);
    image.data = reinterpret_cast<char*>(scratch_.data());
    XInitImage(&image);
    Convert(part, image);
    XPutImage(cx_.display, target, gc, &image, 0, 0, part.Left, part.Top, width, height);
}

void SurfaceUpload::Convert(const TRect& part, XImage& image) {
    const PixelFormat& format = cx_.format;
    switch (format.bitsPerPixel) {
        case 8:
            return ConvertRows<std::uint8_t>(format, surface_, part, image);
        case 16:
            return ConvertRows<std::uint16_t>(format, surface_, part, image);
        case 32:
            return ConvertRows<std::uint32_t>(format, surface_, part, image);
        default:  // packed 24-bit and the like: rare enough for Xlib's pixel-by-pixel path
            for (int y = 0; y < part.Height(); ++y)
                for (int x = 0; x < part.Width(); ++x)
                    XPutPixel(&image, x, y, format.PixelOf(surface_.At(part.Left + x, part.Top + y)));
    }
}

PixelFormat MakePixelFormat(const X11Context& cx) {
    PixelFormat format;
    format.bitsPerPixel = BitsPerPixel(cx.display, cx.depth);
    if (cx.visual->c_class == PseudoColor) {
        AllocateColours(cx, format);
        return format;
    }
    format.red = ChannelTable(cx.visual->red_mask);
    format.green = ChannelTable(cx.visual->green_mask);
    format.blue = ChannelTable(cx.visual->blue_mask);
    format.asIs = format.bitsPerPixel == 32 && cx.visual->red_mask == 0xFF0000 &&
                  cx.visual->green_mask == 0xFF00 && cx.visual->blue_mask == 0xFF;
    return format;
}

void FreePixelFormat(X11Context& cx) {
    auto& cells = cx.format.allocated;
    if (!cells.empty()) XFreeColors(cx.display, cx.colormap, cells.data(), static_cast<int>(cells.size()), 0);
    cells.clear();
}

// A cursor that cannot be made stays None: the window keeps the default pointer after the one failure.
Cursor CursorFor(X11Context& cx, const CursorImage& image) {
    auto [entry, added] = cx.cursors.emplace(&image, None);
    if (added && WellFormed(image)) entry->second = MakeCursor(cx, image);
    return entry->second;
}

void AppendIconProperty(const IconImage& icon, std::vector<long>& data) {
    const std::size_t count = static_cast<std::size_t>(icon.width > 0 ? icon.width : 0) *
                              static_cast<std::size_t>(icon.height > 0 ? icon.height : 0);
    if (count == 0 || icon.argb.size() < count) return;
    data.push_back(icon.width);
    data.push_back(icon.height);
    data.insert(data.end(), icon.argb.begin(), icon.argb.begin() + static_cast<std::ptrdiff_t>(count));
}

}  // namespace win::backend::x11
