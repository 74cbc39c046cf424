// GDI on a 32-bit surface: device contexts with an origin and a clip region, brushes and fonts,
// rectangle fills, text (ExtTextOut, TextOut, DrawText), text metrics, and blits of bitmaps.
#pragma once
#include <memory>
#include <string_view>
#include <vector>

#include "win/Font.h"
#include "win/Messages.h"
#include "win/Region.h"
#include "win/base/Surface.h"

namespace win {

struct GdiObject {
    virtual ~GdiObject() = default;
};
struct BrushObject : GdiObject {
    bool hollow = false;
    COLORREF color = 0;
};
struct FontObject : GdiObject {
    LOGFONT logFont;
    const FontStrike* strike = nullptr;
};
using HGDIOBJ = GdiObject*;
using HBRUSH = BrushObject*;
using HFONT = FontObject*;

struct DC;
using HDC = DC*;

HBRUSH CreateSolidBrush(COLORREF color);
HBRUSH GetStockHollowBrush();  // NULL_BRUSH: paints nothing
HFONT CreateFontIndirect(const LOGFONT& font);
HFONT GetStockSystemFont();
bool DeleteObject(HGDIOBJ object);             // stock objects are never deleted
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);  // returns the previous object of the same kind

// System colours.
constexpr int COLOR_SCROLLBAR = 0;
constexpr int COLOR_BACKGROUND = 1;
constexpr int COLOR_WINDOW = 5;
constexpr int COLOR_WINDOWTEXT = 8;
constexpr int COLOR_HIGHLIGHT = 13;
constexpr int COLOR_HIGHLIGHTTEXT = 14;
constexpr int COLOR_BTNFACE = 15;
constexpr int COLOR_BTNSHADOW = 16;
constexpr int COLOR_GRAYTEXT = 17;
constexpr int COLOR_BTNTEXT = 18;
constexpr int COLOR_BTNHIGHLIGHT = 20;
constexpr int COLOR_3DDKSHADOW = 21;
COLORREF GetSysColor(int index);  // black for an index outside the table

// System metrics: the screen's size in pixels, 0 without a display.
constexpr int SM_CXSCREEN = 0;
constexpr int SM_CYSCREEN = 1;
int GetSystemMetrics(int index);
// SPI_GETWORKAREA: the part of the screen that windows may cover (a TRect*); an empty rectangle
// without a display.
constexpr UINT SPI_GETWORKAREA = 0x0030;
bool SystemParametersInfo(UINT action, UINT param, void* data, UINT winIni);
// The screen's resolution in pixels per inch, 96 without a display.
UINT GetDpiForSystem();

// Device contexts.
HDC GetDC(HWND hwnd);  // the whole client area, clipped like the window's painting
int ReleaseDC(HWND hwnd, HDC dc);
struct PAINTSTRUCT {
    HDC hdc = nullptr;
    bool fErase = false;
    TRect rcPaint;
};
HDC BeginPaint(HWND hwnd, PAINTSTRUCT& ps);  // erases first (WM_ERASEBKGND) when asked for
bool EndPaint(HWND hwnd, const PAINTSTRUCT& ps);
struct DCDeleter {
    void operator()(DC* dc) const;
};
using DCHandle = std::unique_ptr<DC, DCDeleter>;
DCHandle CreateSurfaceDC(Surface& surface);  // a DC over a memory surface

int SaveDC(HDC dc);
bool RestoreDC(HDC dc, int saved);  // -1: the last saved state
int IntersectClipRect(HDC dc, LONG left, LONG top, LONG right, LONG bottom);
int ExcludeClipRect(HDC dc, LONG left, LONG top, LONG right, LONG bottom);
int GetClipBox(HDC dc, TRect& rect);
bool RectVisible(HDC dc, const TRect& rect);
bool OffsetViewportOrgEx(HDC dc, LONG dx, LONG dy, TPoint* previous);
bool GetViewportOrgEx(HDC dc, TPoint& origin);
// Region results.
constexpr int NULLREGION = 1;
constexpr int SIMPLEREGION = 2;
constexpr int COMPLEXREGION = 3;

constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;
COLORREF SetTextColor(HDC dc, COLORREF color);
COLORREF SetBkColor(HDC dc, COLORREF color);
int SetBkMode(HDC dc, int mode);
COLORREF GetTextColor(HDC dc);
COLORREF GetBkColor(HDC dc);
int GetBkMode(HDC dc);

int FillRect(HDC dc, const TRect& rect, HBRUSH brush);

constexpr UINT ETO_OPAQUE = 0x0002;
constexpr UINT ETO_CLIPPED = 0x0004;
// Draws text with the top-left corner of its cell at (x, y), filling the cell with the background
// colour in opaque mode; ETO_OPAQUE fills rect with the background colour first.
bool ExtTextOut(HDC dc, LONG x, LONG y, UINT options, const TRect* rect, std::string_view text);
bool TextOut(HDC dc, LONG x, LONG y, std::string_view text);

constexpr UINT DT_LEFT = 0x0000;
constexpr UINT DT_CENTER = 0x0001;
constexpr UINT DT_RIGHT = 0x0002;
constexpr UINT DT_VCENTER = 0x0004;
constexpr UINT DT_BOTTOM = 0x0008;
constexpr UINT DT_WORDBREAK = 0x0010;
constexpr UINT DT_SINGLELINE = 0x0020;
constexpr UINT DT_EXPANDTABS = 0x0040;
constexpr UINT DT_NOCLIP = 0x0100;
constexpr UINT DT_CALCRECT = 0x0400;
constexpr UINT DT_NOPREFIX = 0x0800;
// Text of one or more lines in rect. Without DT_NOPREFIX an ampersand marks the next character
// (underlined, taking no width itself) and "&&" stands for one ampersand. DT_CALCRECT only
// measures: rect's right and bottom become the text's extent. Returns the text's height.
int DrawText(HDC dc, std::string_view text, TRect& rect, UINT format);

bool GetTextExtentPoint32(HDC dc, std::string_view text, TSize& size);
bool GetTextMetrics(HDC dc, TEXTMETRIC& metrics);

// The focus rectangle: every other pixel of the rectangle's outline inverted, in a checkerboard fixed
// to the surface. Drawing it again in the same place takes it away.
bool DrawFocusRect(HDC dc, const TRect& rect);

// Copies a w x h block of src at (sx, sy) to (x, y), clipped.
bool BitBlt(HDC dc, LONG x, LONG y, LONG w, LONG h, const Surface& src, LONG sx, LONG sy);
// Draws a w x h block of 8-bit palette indices at (x, y), clipped. indices is the top row; stride
// leads from a row to the one below (negative for rows stored bottom-up).
bool BlitIndexed(HDC dc, LONG x, LONG y, LONG w, LONG h, const std::uint8_t* indices, std::ptrdiff_t stride,
                 const Pixel* palette);
// The same through a mask: only pixels whose mask byte is 0 are copied.
bool MaskBlt(HDC dc, LONG x, LONG y, LONG w, LONG h, const Surface& src, LONG sx, LONG sy,
             const std::vector<std::uint8_t>& mask);

// Pictures enlarged for the screen: every pixel of the w x h result takes the source pixel under
// its centre (ScaleFactor::SourceOf), so a whole factor replicates each pixel into a square and
// hard edges stay hard. rows is the top source row, stride leads to the next (negative bottom-up).
// For palette indices and masks (std::uint8_t) and device pixels (Pixel). With a phase the result
// keeps to the grid of a picture that starts phase scaled pixels up and left of it: its pixel (x, y)
// takes the source pixel that pixel (x + phase.X, y + phase.Y) of that grid takes, less the one its
// own first pixel takes (a picture laid over another registers with it at every scale).
template <typename T>
std::vector<T> ScalePixels(const T* rows, std::ptrdiff_t stride, int width, int height, ScaleFactor f,
                           TPoint phase = {});
Surface ScaleSurface(const Surface& source, ScaleFactor f, TPoint phase = {});
// The source pixel under the centre of scaled pixel i, for any i (the grid continues to the left).
int SourceUnder(ScaleFactor f, int i);

// Counters for tests and benchmarks: how often DrawText ran, and how many pixels were written.
struct GdiCounters {
    long drawTextCalls = 0;
    long pixelsWritten = 0;
};
GdiCounters& Counters();

}  // namespace win
