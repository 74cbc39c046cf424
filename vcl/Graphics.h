// Colours, fonts, brushes, the canvas, and bitmaps. A canvas selects its font and brush into its
// device context whenever its handle is read, so drawing always uses the current settings.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "formats/Dib.h"
#include "vcl/Classes.h"
#include "win/Gdi.h"

namespace vcl {

using TColor = std::int32_t;

constexpr TColor clBlack = 0x000000;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clGreen = 0x008000;
constexpr TColor clOlive = 0x008080;
constexpr TColor clNavy = 0x800000;
constexpr TColor clPurple = 0x800080;
constexpr TColor clTeal = 0x808000;
constexpr TColor clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clFuchsia = 0xFF00FF;
constexpr TColor clAqua = 0xFFFF00;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clNone = 0x1FFFFFFF;
constexpr TColor SystemColor(int index) { return TColor(0x80000000u | unsigned(index)); }
constexpr TColor clBtnFace = SystemColor(win::COLOR_BTNFACE);
constexpr TColor clWindow = SystemColor(win::COLOR_WINDOW);
constexpr TColor clWindowText = SystemColor(win::COLOR_WINDOWTEXT);

// A negative colour names a system colour (its low byte is the index); any other value goes to the
// device context unchanged.
win::COLORREF ColorToRGB(TColor color);
// The names a form stream may use for colours ("clYellow", "clWindow", ...).
inline constexpr TIdentValue kColorIdents[] = {
    {"clBlack", clBlack},   {"clMaroon", clMaroon},   {"clGreen", clGreen},   {"clOlive", clOlive},
    {"clNavy", clNavy},     {"clPurple", clPurple},   {"clTeal", clTeal},     {"clGray", clGray},
    {"clSilver", clSilver}, {"clRed", clRed},         {"clLime", clLime},     {"clYellow", clYellow},
    {"clBlue", clBlue},     {"clFuchsia", clFuchsia}, {"clAqua", clAqua},     {"clWhite", clWhite},
    {"clNone", clNone},     {"clBtnFace", clBtnFace}, {"clWindow", clWindow}, {"clWindowText", clWindowText}};
constexpr TIdents ColorIdents() { return kColorIdents; }

enum TFontStyle { fsBold, fsItalic, fsUnderline, fsStrikeOut };
using TFontStyles = unsigned;  // bits 1 << TFontStyle
constexpr TFontStyles FontStyle(TFontStyle s) { return 1u << s; }

class TFont : public TPersistent {
public:
    TFont();
    ~TFont() override;
    TFont(const TFont&) = delete;
    TFont& operator=(const TFont&) = delete;
    static const TClassInfo& Class();
    const TClassInfo& ClassInfo() const override { return Class(); }

    void Assign(const TFont& other);
    bool SameAs(const TFont& other) const;

    const std::string& Name() const { return name_; }
    void SetName(const std::string& v);
    int Height() const { return height_; }
    void SetHeight(int v);
    int Size() const;  // points, from the height and PixelsPerInch
    void SetSize(int points);
    TFontStyles Style() const { return style_; }
    void SetStyle(TFontStyles v);
    TColor Color() const { return color_; }
    void SetColor(TColor v);
    int Charset() const { return charset_; }
    void SetCharset(int v);
    int PixelsPerInch() const { return pixelsPerInch_; }
    void SetPixelsPerInch(int v) { pixelsPerInch_ = v; }

    win::HFONT Handle();  // made when first asked for, again after a change
    TNotifyEvent OnChange;

private:
    void Changed();

    std::string name_ = "MS Sans Serif";
    int height_ = -11;
    TFontStyles style_ = 0;
    TColor color_ = clWindowText;
    int charset_ = 1;
    int pixelsPerInch_ = 96;
    win::HFONT handle_ = nullptr;
};

// Measures text in a font without any window: the font is selected into a context over a scratch
// surface of one pixel.
class TTextMeasurer {
public:
    explicit TTextMeasurer(TFont& font);
    win::HDC Handle() const { return dc_.get(); }
    win::TSize Extent(std::string_view text) const;

private:
    win::Surface scratch_{1, 1};
    win::DCHandle dc_;
};

enum TBrushStyle { bsSolid, bsClear };

class TBrush : public TPersistent {
public:
    TBrush() = default;
    ~TBrush() override;
    TBrush(const TBrush&) = delete;
    TBrush& operator=(const TBrush&) = delete;

    TColor Color() const { return color_; }
    void SetColor(TColor v);
    TBrushStyle Style() const { return style_; }
    void SetStyle(TBrushStyle v);
    win::HBRUSH Handle();
    TNotifyEvent OnChange;

private:
    void Changed();
    TColor color_ = clWhite;
    TBrushStyle style_ = bsSolid;
    win::HBRUSH handle_ = nullptr;
};

class TGraphic;

class TCanvas : public TPersistent {
public:
    TCanvas();
    ~TCanvas() override;

    // Reading the handle selects the font (and its colour) and the brush (background colour and mode).
    win::HDC Handle();
    void SetHandle(win::HDC dc);
    bool HandleAllocated() const { return dc_ != nullptr; }

    TFont& Font() { return font_; }
    TBrush& Brush() { return brush_; }
    void SetFont(const TFont& f) { font_.Assign(f); }

    void TextOut(int x, int y, const std::string& text);
    int TextWidth(const std::string& text);
    int TextHeight(const std::string& text);
    void FillRect(const win::TRect& r);
    void Draw(int x, int y, TGraphic& graphic);

protected:
    virtual void CreateHandle() {}

private:
    void FontChanged(TObject*) { fontValid_ = false; }
    void BrushChanged(TObject*) { brushValid_ = false; }
    void RequireState();

    win::HDC dc_ = nullptr;
    TFont font_;
    TBrush brush_;
    bool fontValid_ = false;
    bool brushValid_ = false;
};

class TGraphic : public TPersistent {
public:
    static const TClassInfo& Class();
    const TClassInfo& ClassInfo() const override { return Class(); }
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    virtual bool Empty() const = 0;
    virtual void Draw(TCanvas& canvas, int x, int y) = 0;
    // Enlarges the graphic (see win::ScalePixels, also for the phase); one that cannot be scaled
    // keeps its size.
    virtual void Scale(win::ScaleFactor f, win::TPoint phase) { (void)f, (void)phase; }
};

// A bitmap read from a BMP file. A palette bitmap keeps its one-byte indices and its palette, a
// quarter of the memory of device pixels; others, and bitmaps drawn into, hold device pixels.
class TBitmap : public TGraphic {
public:
    TBitmap() = default;
    TBitmap(const TBitmap&) = delete;  // the rows may be its own: a copy would point into them
    TBitmap& operator=(const TBitmap&) = delete;
    static const TClassInfo& Class();
    const TClassInfo& ClassInfo() const override { return Class(); }
    int Width() const override { return indexed_ ? width_ : pixels_.Width(); }
    int Height() const override { return indexed_ ? height_ : pixels_.Height(); }
    bool Empty() const override { return Width() == 0 || Height() == 0; }
    void Draw(TCanvas& canvas, int x, int y) override;
    // A palette bitmap stays one: its indices are scaled, into memory of its own.
    void Scale(win::ScaleFactor f, win::TPoint phase) override;

    // Reads a BMP file; EInvalidGraphic when it is not one.
    void LoadFromBmp(const std::uint8_t* data, std::size_t size);
    // The bitmap as device pixels.
    win::Surface ToSurface() const;
    // Device pixels to draw into; a palette bitmap becomes one of device pixels.
    win::Surface& Pixels();

private:
    void Borrow(const formats::DibView& view);
    void SetPalette(std::span<const formats::RGBQUAD> colours);
    const std::uint8_t* IndexRow(int y) const { return top_ + std::ptrdiff_t(y) * rowStep_; }

    int width_ = 0;
    int height_ = 0;
    bool indexed_ = false;
    std::vector<std::uint8_t> indices_;  // palette indices read from a file, row by row
    const std::uint8_t* top_ = nullptr;  // the top row: in indices_, or in the program's resources
    std::ptrdiff_t rowStep_ = 0;
    std::vector<win::Pixel> palette_;
    win::Surface pixels_;
};

// The picture of an image: a graphic of a registered class, stored as its class name and its data.
class TPicture : public TPersistent {
public:
    static const TClassInfo& Class();
    const TClassInfo& ClassInfo() const override { return Class(); }
    TGraphic* Graphic() const { return graphic_.get(); }
    void SetGraphic(std::unique_ptr<TGraphic> g);
    int Width() const { return graphic_ ? graphic_->Width() : 0; }
    int Height() const { return graphic_ ? graphic_->Height() : 0; }
    // The stream form: the class name as a short string, a 32-bit byte count and the graphic's data.
    void ReadData(std::span<const std::uint8_t> data);
    void Scale(win::ScaleFactor f, win::TPoint phase = {});
    TNotifyEvent OnChange;

private:
    std::unique_ptr<TGraphic> graphic_;
};

}  // namespace vcl
