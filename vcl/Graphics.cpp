// Colours, fonts, brushes, canvases and bitmaps.
#include "vcl/Graphics.h"

#include <cstring>

#include "formats/Dib.h"
#include "win/Resources.h"

namespace vcl {

// Colours, fonts, brushes, canvases and bitmaps share one pattern: device objects are made only
// when needed. A font or brush creates its handle on first request, drops it when a property that
// shaped it changes, and reports the change through OnChange. A canvas listens to its own font and
// brush, and its Handle brings the device context up to date before drawing. A bitmap holds either
// palette indices or direct pixels, and drawing, scaling and conversion branch on which. A picture
// owns one graphic and loads it from a block of data that names the graphic's class.
win::COLORREF ColorToRGB(TColor color) {
    // The sign bit marks a system colour and the low byte is its index: 0x80000005 asks for system
    // colour 5.
    if (color < 0) return win::GetSysColor(color & 0xFF);
    return win::COLORREF(color);
}

// ----- TFont -----

TFont::TFont() = default;

TFont::~TFont() { win::DeleteObject(handle_); }

namespace {
constexpr TIdentValue kCharsets[] = {{"ANSI_CHARSET", 0}, {"DEFAULT_CHARSET", 1}, {"SYMBOL_CHARSET", 2}};
constexpr TIdentValue kFontStyles[] = {
    {"fsBold", fsBold}, {"fsItalic", fsItalic}, {"fsUnderline", fsUnderline}, {"fsStrikeOut", fsStrikeOut}};
}  // namespace

const TClassInfo& TFont::Class() {
    // Built on the first call, so the parent's class info is ready whatever order the files
    // initialise in.
    static const TClassInfo info{
        .name = "TFont",
        .parent = &TPersistent::Class(),
        .properties = {Prop<&TFont::SetCharset>("Charset", kCharsets),
                       Prop<&TFont::SetColor>("Color", ColorIdents()), Prop<&TFont::SetHeight>("Height"),
                       Prop<&TFont::SetName>("Name"), Prop<&TFont::SetStyle>("Style", kFontStyles)}};
    return info;
}

// The handle is dropped before OnChange runs, so a listener that asks for Handle gets a font with
// the new properties.
void TFont::Changed() {
    win::DeleteObject(handle_);
    handle_ = nullptr;
    OnChange(this);
}

// pixelsPerInch_ is left out here and Assign does not copy it: each font converts points with its
// own resolution.
bool TFont::SameAs(const TFont& o) const {
    return name_ == o.name_ && height_ == o.height_ && style_ == o.style_ && color_ == o.color_ &&
           charset_ == o.charset_;
}

void TFont::Assign(const TFont& o) {
    if (SameAs(o)) return;
    // When only the colour differs, SetColor keeps the device font that already exists.
    if (name_ == o.name_ && height_ == o.height_ && style_ == o.style_ && charset_ == o.charset_)
        return SetColor(o.color_);
    // The fields are set directly rather than through the setters, so listeners hear of one
    // change, not five.
    name_ = o.name_;
    height_ = o.height_;
    style_ = o.style_;
    color_ = o.color_;
    charset_ = o.charset_;
    Changed();
}

void TFont::SetName(const std::string& v) {
    if (v == name_) return;
    name_ = v;
    Changed();
}

void TFont::SetHeight(int v) {
    if (v == height_) return;
    height_ = v;
    Changed();
}

// Sizes in points are the negative of the height. At 96 pixels per inch, SetSize(8) stores -11
// (10.67 rounded), and Size turns -11 back into 8 (8.25 rounded).
int TFont::Size() const { return -win::MulDiv(height_, 72, pixelsPerInch_); }

void TFont::SetSize(int points) { SetHeight(-win::MulDiv(points, pixelsPerInch_, 72)); }

void TFont::SetStyle(TFontStyles v) {
    if (v == style_) return;
    style_ = v;
    Changed();
}

// The colour is no part of the device font: the handle stays.
void TFont::SetColor(TColor v) {
    if (v == color_) return;
    color_ = v;
    OnChange(this);
}

void TFont::SetCharset(int v) {
    if (v == charset_) return;
    charset_ = v;
    Changed();
}

win::HFONT TFont::Handle() {
    if (!handle_) {
        win::LOGFONT lf;
        lf.lfHeight = height_;
        lf.lfWeight = (style_ & FontStyle(fsBold)) ? win::FW_BOLD : win::FW_NORMAL;
        lf.lfItalic = (style_ & FontStyle(fsItalic)) != 0;
        lf.lfUnderline = (style_ & FontStyle(fsUnderline)) != 0;
        lf.lfStrikeOut = (style_ & FontStyle(fsStrikeOut)) != 0;
        lf.lfCharSet = win::BYTE(charset_);
        lf.lfFaceName = name_;
        handle_ = win::CreateFontIndirect(lf);
    }
    return handle_;
}

// ----- TTextMeasurer -----

TTextMeasurer::TTextMeasurer(TFont& font) : dc_(win::CreateSurfaceDC(scratch_)) {
    // The font is selected once. A later change to anything but its colour deletes this handle, so
    // measure before changing the font.
    win::SelectObject(dc_.get(), font.Handle());
}

win::TSize TTextMeasurer::Extent(std::string_view text) const {
    win::TSize size;
    win::GetTextExtentPoint32(dc_.get(), text, size);
    return size;
}

// ----- TBrush -----

TBrush::~TBrush() { win::DeleteObject(handle_); }

void TBrush::Changed() { OnChange(this); }

void TBrush::SetColor(TColor v) {
    // The style is tested too, because setting the same colour on a clear brush must still make it
    // solid.
    if (v == color_ && style_ == bsSolid) return;
    if (v != color_) {
        // The handle depends on the colour alone, so a change of style keeps it.
        win::DeleteObject(handle_);
        handle_ = nullptr;
    }
    color_ = v;
    style_ = bsSolid;
    Changed();
}

void TBrush::SetStyle(TBrushStyle v) {
    if (v == style_) return;
    style_ = v;
    Changed();
}

win::HBRUSH TBrush::Handle() {
    // The stock brush is returned without being stored in handle_, so this object never deletes
    // it.
    if (style_ == bsClear) return win::GetStockHollowBrush();
    if (!handle_) handle_ = win::CreateSolidBrush(ColorToRGB(color_));
    return handle_;
}

// ----- TCanvas -----

TCanvas::TCanvas() {
    font_.OnChange = TNotifyEvent::Bind<&TCanvas::FontChanged>(this);
    brush_.OnChange = TNotifyEvent::Bind<&TCanvas::BrushChanged>(this);
}

TCanvas::~TCanvas() = default;

win::HDC TCanvas::Handle() {
    if (!dc_) CreateHandle();
    // CreateHandle may leave dc_ null; then nothing is selected and the caller gets null.
    if (dc_) RequireState();
    return dc_;
}

void TCanvas::SetHandle(win::HDC dc) {
    dc_ = dc;
    // A new device context has none of this canvas's objects selected, so both are marked stale
    // and the next Handle call selects them.
    fontValid_ = brushValid_ = false;
}

void TCanvas::RequireState() {
    if (!fontValid_) {
        win::SelectObject(dc_, font_.Handle());
        win::SetTextColor(dc_, ColorToRGB(font_.Color()));
        fontValid_ = true;
    }
    if (!brushValid_) {
        win::SelectObject(dc_, brush_.Handle());
        // With a clear brush, text leaves what lies behind it visible; otherwise its background is
        // filled with the brush colour.
        if (brush_.Style() == bsClear) {
            win::SetBkMode(dc_, win::TRANSPARENT);
        } else {
            win::SetBkColor(dc_, ColorToRGB(brush_.Color()));
            win::SetBkMode(dc_, win::OPAQUE);
        }
        brushValid_ = true;
    }
}

void TCanvas::TextOut(int x, int y, const std::string& text) { win::TextOut(Handle(), x, y, text); }

int TCanvas::TextWidth(const std::string& text) {
    win::TSize size;
    win::GetTextExtentPoint32(Handle(), text, size);
    return size.cx;
}

int TCanvas::TextHeight(const std::string& text) {
    win::TSize size;
    win::GetTextExtentPoint32(Handle(), text, size);
    return size.cy;
}

void TCanvas::FillRect(const win::TRect& r) { win::FillRect(Handle(), r, brush_.Handle()); }

void TCanvas::Draw(int x, int y, TGraphic& graphic) {
    if (!graphic.Empty()) graphic.Draw(*this, x, y);
}

// ----- TBitmap and TPicture -----

const TClassInfo& TGraphic::Class() {
    static const TClassInfo info{.name = "TGraphic", .parent = &TPersistent::Class()};
    return info;
}

const TClassInfo& TBitmap::Class() {
    static const TClassInfo info{.name = "TBitmap", .parent = &TGraphic::Class()};
    return info;
}

void TBitmap::Draw(TCanvas& canvas, int x, int y) {
    if (indexed_)
        win::BlitIndexed(canvas.Handle(), x, y, width_, height_, top_, rowStep_, palette_.data());
    else
        win::BitBlt(canvas.Handle(), x, y, Width(), Height(), pixels_, 0, 0);
}

namespace {

win::Pixel PaletteColor(const formats::RGBQUAD& q) {
    return (win::Pixel(q.rgbRed) << 16) | (win::Pixel(q.rgbGreen) << 8) | q.rgbBlue;
}

}  // namespace

void TBitmap::Scale(win::ScaleFactor f, win::TPoint phase) {
    if (!indexed_) {
        pixels_ = win::ScaleSurface(pixels_, f, phase);
        return;
    }
    // The source may be borrowed memory or the present indices_, so the old size, top_ and
    // rowStep_ must stay as they are until the scaled copy is made.
    indices_ = win::ScalePixels(top_, rowStep_, width_, height_, f, phase);
    width_ = f.Apply(width_);
    height_ = f.Apply(height_);
    // From here the bitmap owns its indices, even if it had borrowed them, and its rows are packed
    // without padding.
    top_ = indices_.data();
    rowStep_ = width_;
}

win::Surface TBitmap::ToSurface() const {
    if (!indexed_) return pixels_;
    win::Surface s(width_, height_);
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) s.Set(x, y, palette_[IndexRow(y)[x]]);
    return s;
}

win::Surface& TBitmap::Pixels() {
    if (indexed_) {
        // This must come before indexed_ is cleared, since ToSurface would otherwise return
        // pixels_, which is empty for an indexed bitmap.
        pixels_ = ToSurface();
        indexed_ = false;
        indices_.clear();
        top_ = nullptr;
        palette_.clear();
    }
    // Whoever draws into the pixels may resize them.
    return pixels_;
}

// Only the palette is copied. The indices stay in the caller's memory, which must outlive the
// bitmap or last until Scale, Pixels or another load replaces them.
void TBitmap::Borrow(const formats::DibView& view) {
    width_ = view.width;
    height_ = view.height;
    indexed_ = true;
    SetPalette(view.palette);
    indices_.clear();
    top_ = view.top;
    // The step is kept apart from the width because DIB rows are padded to four bytes: a row of 5
    // one-byte pixels takes 8.
    rowStep_ = view.rowStep;
    pixels_.Resize(0, 0);
}

void TBitmap::SetPalette(std::span<const formats::RGBQUAD> colours) {
    // Filling all 256 entries gives every byte value an entry; those beyond the supplied colours
    // are 0, black.
    palette_.assign(256, 0);
    for (std::size_t i = 0; i < colours.size() && i < 256; ++i) palette_[i] = PaletteColor(colours[i]);
}

// Every index names a palette entry: the readers refuse any other.
void TBitmap::LoadFromBmp(const std::uint8_t* data, std::size_t size) {
    formats::Dib dib;
    try {
        // A picture of the program's own resources is drawn straight from them.
        if (win::IsResourceData({data, size}))
            if (auto view = formats::ReadDibInPlace({data, size})) return Borrow(*view);
        dib = formats::ReadDib({data, size});
    } catch (const formats::DibError& e) {
        // No field has been touched when reading fails, so the bitmap keeps its former image.
        throw EInvalidGraphic(std::string("Bitmap image is not valid: ") + e.what());
    }
    width_ = dib.width;
    height_ = dib.height;
    if (formats::DibPixelSize(dib.bitCount) == 1) {
        indexed_ = true;
        SetPalette(dib.palette);
        indices_ = std::move(dib.pixels);
        top_ = indices_.data();
        rowStep_ = width_;
        pixels_.Resize(0, 0);
        return;
    }
    indexed_ = false;
    pixels_.Resize(dib.width, dib.height);
    for (int y = 0; y < dib.height; ++y) {
        win::Pixel* out = pixels_.Row(y);
        // Rows are packed at three bytes a pixel, blue first: at width 10, row 2 starts at byte
        // 60.
        const win::BYTE* in = dib.pixels.data() + std::size_t(y) * dib.width * 3;
        for (int x = 0; x < dib.width; ++x, in += 3)
            out[x] = (win::Pixel(in[2]) << 16) | (win::Pixel(in[1]) << 8) | in[0];
    }
}

const TClassInfo& TPicture::Class() {
    static const TClassInfo info{.name = "TPicture",
                                 .parent = &TPersistent::Class(),
                                 .properties = {Prop<&TPicture::ReadData>("Data")}};
    return info;
}

void TPicture::SetGraphic(std::unique_ptr<TGraphic> g) {
    graphic_ = std::move(g);
    OnChange(this);
}

void TPicture::Scale(win::ScaleFactor f, win::TPoint phase) {
    if (!graphic_) return;
    graphic_->Scale(f, phase);
    OnChange(this);
}

// The layout is a length byte, the class name, a four-byte count and the image. For "TBitmap" the
// length is 7, the count starts at offset 8 and the image at 12.
void TPicture::ReadData(std::span<const std::uint8_t> data) {
    if (data.empty()) throw EReadError("Picture data is empty");
    std::size_t nameLength = data[0];
    if (1 + nameLength > data.size()) throw EReadError("Picture data is truncated");
    std::string className(data.begin() + 1, data.begin() + 1 + nameLength);
    if (className != "TBitmap") throw EReadError("Unknown picture class " + className);
    std::size_t at = 1 + nameLength;
    if (at + 4 > data.size()) throw EReadError("Picture data is truncated");
    std::uint32_t count;
    std::memcpy(&count, data.data() + at, 4);
    at += 4;
    // The check above keeps at within the data, so this subtraction cannot wrap, whereas adding a
    // huge count to at might.
    if (count > data.size() - at) throw EReadError("Picture data is truncated");
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->LoadFromBmp(data.data() + at, count);
    // The old graphic is replaced only after the new one has loaded; an exception before this
    // leaves the picture unchanged and sends no OnChange.
    SetGraphic(std::move(bitmap));
}

}  // namespace vcl
