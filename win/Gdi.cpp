// Device contexts over one surface. Every primitive converts logical to surface coordinates with the
// DC's origin and writes only inside the DC's clip region; window DCs add what they wrote to their
// window's dirty area, which the queue presents when it runs empty.
#include "win/Gdi.h"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

#include "win/Text.h"
#include "win/WindowTree.h"

namespace win {

// Draws rectangles, text and pixel blocks in the GDI manner into the in-memory surface of a root
// window or into a surface the caller supplies. GetDC and BeginPaint build a context through
// MakeWindowDC, and ReleaseDC and EndPaint must give it back, after which it may serve another
// window. A drawing call passes its logical rectangle through ToDevice, and ForEachClipped then
// hands the pixel work one visible part at a time. DrawText lays text out into lines and sends
// each to ExtTextOut, which paints with the strike StrikeOf finds. The spare contexts, stock
// objects and counters are statics shared by every context.
struct DC {
    struct State {
        // Added to logical coordinates to get surface coordinates. In a window context it starts
        // at the window's own place on the root surface, not at 0.
        TPoint origin;
        // Kept in surface coordinates, so moving the origin later leaves it where it was.
        Region clip;
        HBRUSH brush;
        // nullptr stands for the system font; StrikeOf and SelectObject both make that
        // substitution.
        HFONT font;
        COLORREF textColor;
        COLORREF bkColor;
        int bkMode;
    };
    Surface* surface = nullptr;
    Window* window = nullptr;  // nullptr for a memory DC
    // Set for BeginPaint contexts. Their whole clip is marked dirty at the start, so NoteWritten
    // need not collect areas for them.
    bool painting = false;
    State s;
    // Stack of SaveDC states; level n, counted from 1, is at index n - 1.
    std::vector<State> saved;
    Region drawn;  // surface area written through a GetDC context
};

namespace {

// Gives contexts a surface to refer to when the root window has no native window; MakeWindowDC
// cuts the clip to its bounds.
Surface& NoSurface() {
    static Surface none;
    return none;
}

BrushObject& HollowBrush() {
    static BrushObject brush = [] {
        BrushObject b;
        b.hollow = true;
        return b;
    }();
    return brush;
}

// Created on first use and shared. The negative height asks for an em of 11 pixels. IsStock knows
// the object by its address, which is how DeleteObject refuses it.
FontObject& SystemFont() {
    static FontObject font = [] {
        FontObject f;
        f.logFont.lfHeight = -11;
        f.logFont.lfFaceName = "MS Sans Serif";
        return f;
    }();
    return font;
}

bool IsStock(HGDIOBJ o) { return o == &HollowBrush() || o == &SystemFont(); }

const FontStrike& StrikeOf(HDC dc) {
    FontObject* f = dc->s.font ? dc->s.font : &SystemFont();
    // The match is made once per font object and kept there, so a later change to logFont would
    // have no effect on the text drawn.
    if (!f->strike) f->strike = &MapFont(f->logFont);
    return *f->strike;
}

// Palette-relative colours show as their RGB value on a true-colour surface.
Pixel DevicePixel(COLORREF c) { return PixelFromColorRef(c & 0x00FFFFFF); }

DC::State InitialState(TPoint origin, const Region& clip) {
    return {origin, clip, nullptr, nullptr, RGB(0, 0, 0), RGB(255, 255, 255), OPAQUE};
}

TRect ToDevice(HDC dc, TRect r) {
    OffsetRect(r, dc->s.origin.X, dc->s.origin.Y);
    return r;
}

// Takes surface coordinates. The counter adds up writes, not distinct pixels: a text cell with an
// opaque background counts twice, once for the fill and once for the glyphs.
void NoteWritten(HDC dc, const TRect& area) {
    Counters().pixelsWritten += long(area.Width()) * area.Height();
    if (dc->window && !dc->painting) dc->drawn.Add(area);
}

// Calls draw(part) for every part of the device rectangle r inside the clip region.
template <typename Draw>
void ForEachClipped(HDC dc, const TRect& r, Draw draw) {
    // The loop walks the live clip region, so draw must not change the clip of this DC.
    for (const TRect& c : dc->s.clip.Rects()) {
        TRect part;
        if (IntersectRect(part, r, c)) {
            draw(part);
            NoteWritten(dc, part);
        }
    }
}

void FillDevice(HDC dc, const TRect& r, Pixel p) {
    ForEachClipped(dc, r, [&](const TRect& part) { dc->surface->Fill(part, p); });
}

// Window contexts are taken and given back on every paint and every measure: a few kept ones serve
// again, so that painting allocates nothing.
std::vector<std::unique_ptr<DC>>& SpareDCs() {
    static std::vector<std::unique_ptr<DC>> spare;
    return spare;
}

// A reused context still carries its former surface, window and state. MakeWindowDC overwrites all
// of these; the saved stack and drawn region were emptied when it was given back.
DC* TakeDC() {
    if (SpareDCs().empty()) return new DC;
    DC* dc = SpareDCs().back().release();
    SpareDCs().pop_back();
    return dc;
}

// Takes ownership: the context is either deleted or kept for the next TakeDC, so the caller's
// pointer must not be used again.
void GiveBackDC(DC* dc) {
    constexpr std::size_t kKeptDCs = 8;
    if (SpareDCs().size() >= kKeptDCs) {
        delete dc;
        return;
    }
    // MakeWindowDC does not reset these two. A leftover drawn region would be reported as dirty
    // for the next window that gets this context.
    dc->saved.clear();
    dc->drawn.Clear();
    SpareDCs().emplace_back(dc);
}

// visible is expected in surface coordinates, like the origin from SurfaceOrigin.
DC* MakeWindowDC(Window* w, bool painting, const Region& visible) {
    DC* dc = TakeDC();
    Window* root = RootWindow(w);
    dc->surface = root->native ? &root->surface : &NoSurface();
    dc->window = w;
    dc->painting = painting;
    dc->s = InitialState(SurfaceOrigin(w), visible);
    // Primitives write straight into surface rows, and this cut is what keeps them inside the
    // surface. Later clip calls can only shrink the region, or restore one that was already cut.
    dc->s.clip.Intersect(dc->surface->Bounds());
    return dc;
}

bool ClipChildren(const Window* w) { return (w->style & WS_CLIPCHILDREN) != 0; }

// ----- text layout -----

struct Line {
    std::string text;
    int underline = -1;  // byte index of the character an ampersand marked
};

// With prefix set, "Save && E&xit" becomes "Save & Exit" with underline 8, the index of the x. A
// doubled ampersand yields one plain ampersand, only the first marked character is remembered, and
// an ampersand at the very end stays as text.
Line StripPrefix(std::string_view text, bool prefix) {
    Line line;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (prefix && text[i] == '&' && i + 1 < text.size()) {
            ++i;
            if (text[i] != '&' && line.underline < 0) line.underline = int(line.text.size());
        }
        line.text += text[i];
    }
    return line;
}

// Tab stops lie every 8 average character widths from the start of the line. With an average of 5
// the stops are 40 apart: text 43 wide is filled to 80, and text exactly 40 wide also moves on to
// 80. Filling uses whole spaces, so the result may pass the stop by part of a space.
std::string ExpandTabs(const std::string& text, const FontStrike& strike) {
    int tab = 8 * std::max<LONG>(strike.Metrics().tmAveCharWidth, 1);
    std::string out;
    for (char ch : text) {
        if (ch != '\t') {
            out += ch;
            continue;
        }
        int x = strike.TextWidth(out);
        int target = (x / tab + 1) * tab;
        while (strike.TextWidth(out) < target) out += ' ';
    }
    return out;
}

// The views point into text, which must outlive them. "a\r\nb\n" gives "a", "b" and an empty last
// line, and empty text gives one empty line.
std::vector<std::string_view> SplitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        // Running i up to text.size() closes the last line, which has no newline of its own.
        if (i == text.size() || text[i] == '\n') {
            std::string_view l = text.substr(start, i - start);
            if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
            lines.push_back(l);
            start = i + 1;
        }
    }
    return lines;
}

// Breaks one line into lines no wider than width, at spaces where it can.
std::vector<Line> WrapLine(const Line& line, const FontStrike& strike, int width) {
    // If "one two three" is too wide but "one two" fits, the cut moves back from 13 to the space
    // at 7, giving "one two" and then "three".
    std::vector<Line> out;
    std::string rest = line.text;
    while (!rest.empty() && strike.TextWidth(rest) > width) {
        std::size_t cut = rest.size();
        while (cut > 0 && strike.TextWidth(rest.substr(0, cut)) > width) cut = rest.rfind(' ', cut - 1);
        if (cut == std::string::npos || cut == 0) break;
        out.push_back({rest.substr(0, cut), -1});
        // The space at the break belongs to neither line.
        rest = rest.substr(cut + 1);
    }
    // The underline index counts from the start of the unbroken line, so it is kept only when
    // nothing was split off. Empty text also arrives here and yields one empty line, which keeps
    // blank lines their height.
    out.push_back({rest, out.empty() ? line.underline : -1});
    return out;
}

std::vector<Line> LayoutLines(std::string_view text, const TRect& rect, UINT format,
                              const FontStrike& strike) {
    bool prefix = !(format & DT_NOPREFIX);
    std::vector<Line> lines;
    auto add = [&](std::string_view raw) {
        // Prefixes go first so that tab expansion and wrapping measure the text as it will be
        // shown, without the marking ampersands.
        Line l = StripPrefix(raw, prefix);
        if (format & DT_EXPANDTABS) l.text = ExpandTabs(l.text, strike);
        if ((format & DT_WORDBREAK) && !(format & DT_SINGLELINE)) {
            for (Line& w : WrapLine(l, strike, rect.Width())) lines.push_back(std::move(w));
        } else {
            lines.push_back(std::move(l));
        }
    };
    // A single line is neither split at newlines nor wrapped, even when DT_WORDBREAK is given.
    if (format & DT_SINGLELINE) {
        add(text);
    } else {
        for (std::string_view l : SplitLines(text)) add(l);
    }
    return lines;
}

// Takes the logical top-left corner of the line as drawn. The mark is one pixel high, in the text
// colour, and starts tmAscent + 1 rows below the top of the cell.
void DrawUnderline(HDC dc, LONG x, LONG y, const Line& line, const FontStrike& strike) {
    if (line.underline < 0) return;
    int left = strike.TextWidth(std::string_view(line.text).substr(0, line.underline));
    std::size_t marked = std::size_t(line.underline);
    // The index is in bytes; NextCharacter reads the character that starts there, so the mark gets
    // the width of that character and not of one byte.
    int w = strike.Advance(NextCharacter(line.text, marked));
    LONG base = y + strike.Metrics().tmAscent + 1;
    FillDevice(dc, ToDevice(dc, {x + left, base, x + left + w, base + 1}), DevicePixel(dc->s.textColor));
}

}  // namespace

GdiCounters& Counters() {
    static GdiCounters counters;
    return counters;
}

// ----- objects -----

HBRUSH CreateSolidBrush(COLORREF color) {
    auto* b = new BrushObject;
    b->color = color;
    return b;
}

HBRUSH GetStockHollowBrush() { return &HollowBrush(); }

HFONT CreateFontIndirect(const LOGFONT& font) {
    auto* f = new FontObject;
    f->logFont = font;
    return f;
}

HFONT GetStockSystemFont() { return &SystemFont(); }

// Contexts hold plain pointers to selected objects. A font must be out of a context, and out of
// its saved states, before it is deleted, because StrikeOf reads it on the next text call.
bool DeleteObject(HGDIOBJ object) {
    if (!object || IsStock(object)) return false;
    delete object;
    return true;
}

// The kind of object decides which slot is replaced; nullptr fits neither cast and changes
// nothing. The caller keeps ownership of the object.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
    if (auto* b = dynamic_cast<HBRUSH>(object)) {
        HGDIOBJ old = dc->s.brush;
        dc->s.brush = b;
        return old;
    }
    if (auto* f = dynamic_cast<HFONT>(object)) {
        // Reports the system font when none was selected, so the result can be passed back to
        // SelectObject to restore it.
        HGDIOBJ old = dc->s.font ? dc->s.font : &SystemFont();
        dc->s.font = f;
        return old;
    }
    return nullptr;
}

COLORREF GetSysColor(int index) {
    // The position in the table is the colour index, so the order is fixed. An index outside 0 to
    // 24 gives 0, which is black.
    static constexpr std::array<COLORREF, 25> table = {
        RGB(192, 192, 192), RGB(0, 128, 128),   RGB(0, 0, 128),     RGB(128, 128, 128), RGB(192, 192, 192),
        RGB(255, 255, 255), RGB(0, 0, 0),       RGB(0, 0, 0),       RGB(0, 0, 0),       RGB(255, 255, 255),
        RGB(192, 192, 192), RGB(192, 192, 192), RGB(128, 128, 128), RGB(0, 0, 128),     RGB(255, 255, 255),
        RGB(192, 192, 192), RGB(128, 128, 128), RGB(128, 128, 128), RGB(0, 0, 0),       RGB(192, 192, 192),
        RGB(255, 255, 255), RGB(0, 0, 0),       RGB(223, 223, 223), RGB(0, 0, 0),       RGB(255, 255, 225)};
    return index >= 0 && index < int(table.size()) ? table[index] : 0;
}

int GetSystemMetrics(int index) {
    if (!backend::Installed()) return 0;
    TSize screen = backend::Current().ScreenSize();
    return index == SM_CXSCREEN ? screen.cx : index == SM_CYSCREEN ? screen.cy : 0;
}

bool SystemParametersInfo(UINT action, UINT, void* data, UINT) {
    // Only the work area query is answered. Without a backend it still succeeds, with a default
    // rectangle.
    if (action != SPI_GETWORKAREA || !data) return false;
    *static_cast<TRect*>(data) = backend::Installed() ? backend::Current().WorkArea() : TRect{};
    return true;
}

// The resolutions the platform draws at: from 72 pixels per inch, whose window font is the smallest
// strike the launcher carries (below it the layout would shrink under captions that cannot), to
// 288, the largest (above it the font could not grow with the layout). A screen that claims another
// resolution (an Xft.dpi of 1, say) is drawn at the nearest of these.
constexpr int kLowestDpi = 72, kHighestDpi = 288;

UINT GetDpiForSystem() {
    if (!backend::Installed()) return 96;
    // A reported 1 becomes 72 and 400 becomes 288; values between the limits pass unchanged.
    return UINT(std::clamp(backend::Current().ScreenDpi(), kLowestDpi, kHighestDpi));
}

// ----- device contexts -----

HDC GetDC(HWND w) {
    if (!IsWindow(w)) return nullptr;
    // Not a painting context: what it writes gathers in drawn and reaches the root's dirty area
    // only at ReleaseDC.
    return MakeWindowDC(w, false, VisibleSurfaceRegion(w, ClipChildren(w)));
}

int ReleaseDC(HWND, HDC dc) {
    if (!dc) return 0;
    // The window may have been destroyed while the context was out. The check comes before
    // RootWindow, which would otherwise start from a dead window.
    if (dc->window && IsWindow(dc->window)) {
        Window* root = RootWindow(dc->window);
        if (root->native) AddDirty(root, dc->drawn);
    }
    if (dc->window)
        GiveBackDC(dc);
    else
        delete dc;
    return 1;
}

HDC BeginPaint(HWND w, PAINTSTRUCT& ps) {
    ps = {};
    if (!IsWindow(w)) return nullptr;
    Region clip = w->update;
    // The update region is in window coordinates and the visible region in surface coordinates, so
    // it is moved before the two are intersected.
    clip.Offset(SurfaceOrigin(w).X, SurfaceOrigin(w).Y);
    clip.Intersect(VisibleSurfaceRegion(w, ClipChildren(w)));
    // Read before the update region is cleared below, and left in window coordinates for the
    // caller.
    ps.rcPaint = w->update.Bounds();
    bool erase = w->erasePending;
    // Both are reset before any message is sent or anything is drawn, so an invalidation made
    // during painting survives for the next paint.
    w->update.Clear();
    w->erasePending = false;
    Window* root = RootWindow(w);
    root->surface.TakePages();
    HDC dc = MakeWindowDC(w, true, clip);
    // Uses the context's clip, already cut to the surface. Marking it all now is why a painting
    // context records no areas of its own.
    if (root->native) AddDirty(root, dc->s.clip);
    ps.hdc = dc;
    // A zero answer means the window did not erase its background, so fErase tells the caller that
    // this is still to be done.
    if (erase) ps.fErase = SendMessage(w, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) == 0;
    return dc;
}

bool EndPaint(HWND, const PAINTSTRUCT& ps) {
    // hdc is nullptr when BeginPaint was given no valid window. Nothing is marked dirty here,
    // since BeginPaint already did that.
    if (ps.hdc) GiveBackDC(ps.hdc);
    return true;
}

void DCDeleter::operator()(DC* dc) const { delete dc; }

// The surface is only pointed at and must outlive the handle. With no window set, drawing is
// counted but no dirty area is collected.
DCHandle CreateSurfaceDC(Surface& surface) {
    DCHandle dc(new DC);
    dc->surface = &surface;
    dc->s = InitialState({0, 0}, Region(surface.Bounds()));
    return dc;
}

// Returns the new level, 1 for the first save, which RestoreDC accepts.
int SaveDC(HDC dc) {
    dc->saved.push_back(dc->s);
    return int(dc->saved.size());
}

bool RestoreDC(HDC dc, int saved) {
    // Negative values count back from the latest save: with three saved, -1 gives level 3 and -3
    // gives level 1. Zero falls below 1 and is refused.
    int n = saved < 0 ? int(dc->saved.size()) + saved + 1 : saved;
    if (n < 1 || n > int(dc->saved.size())) return false;
    dc->s = dc->saved[n - 1];
    // Drops the restored level and every later one, so a level can be restored only once.
    dc->saved.resize(n - 1);
    return true;
}

namespace {
int RegionKind(const Region& r) {
    return r.Empty() ? NULLREGION : r.Rects().size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}
}  // namespace

int IntersectClipRect(HDC dc, LONG left, LONG top, LONG right, LONG bottom) {
    // The rectangle is converted with the origin of this moment; a later OffsetViewportOrgEx does
    // not move the clip.
    dc->s.clip.Intersect(ToDevice(dc, {left, top, right, bottom}));
    return RegionKind(dc->s.clip);
}

int ExcludeClipRect(HDC dc, LONG left, LONG top, LONG right, LONG bottom) {
    dc->s.clip.Subtract(ToDevice(dc, {left, top, right, bottom}));
    return RegionKind(dc->s.clip);
}

int GetClipBox(HDC dc, TRect& rect) {
    rect = dc->s.clip.Bounds();
    // Turns the surface coordinates back into logical ones, the reverse of ToDevice.
    OffsetRect(rect, -dc->s.origin.X, -dc->s.origin.Y);
    return RegionKind(dc->s.clip);
}

bool RectVisible(HDC dc, const TRect& rect) {
    // Works on a copy so that the test leaves the context's clip alone.
    Region r = dc->s.clip;
    r.Intersect(ToDevice(dc, rect));
    return !r.Empty();
}

bool OffsetViewportOrgEx(HDC dc, LONG dx, LONG dy, TPoint* previous) {
    if (previous) *previous = dc->s.origin;
    dc->s.origin.X += dx;
    dc->s.origin.Y += dy;
    return true;
}

bool GetViewportOrgEx(HDC dc, TPoint& origin) {
    origin = dc->s.origin;
    return true;
}

// These setters return the former value, which lets a caller put it back afterwards.
COLORREF SetTextColor(HDC dc, COLORREF color) { return std::exchange(dc->s.textColor, color); }
COLORREF SetBkColor(HDC dc, COLORREF color) { return std::exchange(dc->s.bkColor, color); }
int SetBkMode(HDC dc, int mode) { return std::exchange(dc->s.bkMode, mode); }
COLORREF GetTextColor(HDC dc) { return dc->s.textColor; }
COLORREF GetBkColor(HDC dc) { return dc->s.bkColor; }
int GetBkMode(HDC dc) { return dc->s.bkMode; }

// ----- drawing -----

int FillRect(HDC dc, const TRect& rect, HBRUSH brush) {
    // Paints with the brush passed in, not with the selected one. A hollow brush draws nothing and
    // returns 0.
    if (!dc || !brush || brush->hollow) return 0;
    FillDevice(dc, ToDevice(dc, rect), DevicePixel(brush->color));
    return 1;
}

bool ExtTextOut(HDC dc, LONG x, LONG y, UINT options, const TRect* rect, std::string_view text) {
    if (!dc) return false;
    const FontStrike& strike = StrikeOf(dc);
    // Comes before the empty-text return, so a call without text can still fill the rectangle, and
    // before the glyphs, which would otherwise be painted over.
    if ((options & ETO_OPAQUE) && rect) FillDevice(dc, ToDevice(dc, *rect), DevicePixel(dc->s.bkColor));
    if (text.empty()) return true;
    // Only a clipped call narrows the clip, so only it saves the region to put back.
    std::optional<Region> outerClip;
    if ((options & ETO_CLIPPED) && rect) {
        outerClip = dc->s.clip;
        dc->s.clip.Intersect(ToDevice(dc, *rect));
    }
    TRect cell = ToDevice(dc, Bounds(x, y, strike.TextWidth(text), strike.Metrics().tmHeight));
    if (dc->s.bkMode == OPAQUE) FillDevice(dc, cell, DevicePixel(dc->s.bkColor));
    Pixel color = DevicePixel(dc->s.textColor);
    // The whole text is drawn once for each visible part, from the same cell corner, so glyphs
    // crossing a part's edge line up. Ink reaching outside the cell is cut off.
    ForEachClipped(dc, cell, [&](const TRect& part) {
        strike.Draw(*dc->surface, part, cell.Left, cell.Top, text, color);
    });
    if (outerClip) dc->s.clip = *outerClip;
    return true;
}

bool TextOut(HDC dc, LONG x, LONG y, std::string_view text) { return ExtTextOut(dc, x, y, 0, nullptr, text); }

namespace {

void InvertDot(HDC dc, LONG x, LONG y) {
    // Takes surface coordinates and touches only pixels with an even sum: (3, 5) is flipped and
    // (3, 4) is left, which makes the outline dotted. Since XOR undoes itself, drawing the same
    // rectangle again under the same clip removes it.
    if ((x + y) & 1) return;
    ForEachClipped(dc, Rect(x, y, x + 1, y + 1), [&](const TRect&) { dc->surface->Row(y)[x] ^= 0xFFFFFFu; });
}

}  // namespace

// Each pixel of the outline is inverted once, corners and the lines of a one-pixel rectangle included.
bool DrawFocusRect(HDC dc, const TRect& rect) {
    const TRect r = ToDevice(dc, rect);
    if (IsRectEmpty(r)) return false;
    for (LONG x = r.Left; x < r.Right; ++x) {
        InvertDot(dc, x, r.Top);
        // In a rectangle one pixel high, say from 10 to 11, the bottom row is the top row again; a
        // second inversion would erase the first.
        if (r.Bottom - 1 > r.Top) InvertDot(dc, x, r.Bottom - 1);
    }
    // The corner rows are left out because the loop above has already handled them.
    for (LONG y = r.Top + 1; y < r.Bottom - 1; ++y) {
        InvertDot(dc, r.Left, y);
        if (r.Right - 1 > r.Left) InvertDot(dc, r.Right - 1, y);
    }
    return true;
}

int DrawText(HDC dc, std::string_view text, TRect& rect, UINT format) {
    if (!dc) return 0;
    ++Counters().drawTextCalls;
    // Text ends at the first NUL; without one, find returns npos and substr keeps it all.
    text = text.substr(0, text.find('\0'));
    const FontStrike& strike = StrikeOf(dc);
    LONG lineHeight = strike.Metrics().tmHeight;
    // One line taken as it stands is measured without laying anything out.
    constexpr UINT kPlainLine = DT_SINGLELINE | DT_NOPREFIX;
    if ((format & DT_CALCRECT) && (format & kPlainLine) == kPlainLine && !(format & DT_EXPANDTABS)) {
        rect.Right = rect.Left + strike.TextWidth(text);
        rect.Bottom = rect.Top + lineHeight;
        return lineHeight;
    }
    // With DT_WORDBREAK the incoming width of rect is the wrapping limit, for measuring as well as
    // drawing.
    std::vector<Line> lines = LayoutLines(text, rect, format, strike);
    LONG width = 0;
    for (const Line& l : lines) width = std::max<LONG>(width, strike.TextWidth(l.text));
    LONG height = lineHeight * LONG(lines.size());
    if (format & DT_CALCRECT) {
        rect.Right = rect.Left + width;
        rect.Bottom = rect.Top + height;
        return height;
    }
    // The saved state brackets the clip change below, so the caller's clip is back on return.
    int saved = SaveDC(dc);
    if (!(format & DT_NOCLIP)) IntersectClipRect(dc, rect.Left, rect.Top, rect.Right, rect.Bottom);
    LONG y = rect.Top;
    // Vertical alignment applies to single lines only; other text starts at the top. A 13-pixel
    // line centred between 10 and 40 starts at 10 + (30 - 13) / 2 = 18. DT_BOTTOM wins if both
    // flags are set.
    if (format & DT_SINGLELINE) {
        if (format & DT_VCENTER) y = rect.Top + (rect.Height() - lineHeight) / 2;
        if (format & DT_BOTTOM) y = rect.Bottom - lineHeight;
    }
    for (const Line& l : lines) {
        LONG w = strike.TextWidth(l.text);
        // DT_CENTER takes precedence over DT_RIGHT. A line wider than the rectangle starts left of
        // it in either case and relies on the clip to cut it.
        LONG x = (format & DT_CENTER)  ? rect.Left + (rect.Width() - w) / 2
                 : (format & DT_RIGHT) ? rect.Right - w
                                       : rect.Left;
        TextOut(dc, x, y, l.text);
        DrawUnderline(dc, x, y, l, strike);
        y += lineHeight;
    }
    RestoreDC(dc, saved);
    // The height of all lines laid out, including those the clip cut away.
    return height;
}

bool GetTextExtentPoint32(HDC dc, std::string_view text, TSize& size) {
    if (!dc) return false;
    const FontStrike& strike = StrikeOf(dc);
    // Measures the text as it stands: ampersands, tabs and newlines get no special treatment here.
    size = {strike.TextWidth(text), strike.Metrics().tmHeight};
    return true;
}

bool GetTextMetrics(HDC dc, TEXTMETRIC& metrics) {
    if (!dc) return false;
    metrics = StrikeOf(dc).Metrics();
    return true;
}

namespace {

template <typename Copy>
bool Blit(HDC dc, LONG x, LONG y, LONG w, LONG h, const Surface& src, LONG sx, LONG sy, Copy copy) {
    if (!dc) return false;
    // Clip the source block to the source surface, moving the destination with it.
    TRect s = Bounds(sx, sy, w, h);
    // A block wholly outside the source draws nothing and still counts as success. With x = 5, sx
    // = -2 and w = 10, the source part is 0 to 8 and the destination starts at 7.
    if (!IntersectRect(s, s, src.Bounds())) return true;
    TRect d = ToDevice(dc, Bounds(x + s.Left - sx, y + s.Top - sy, s.Width(), s.Height()));
    // Added to a surface column or row, these give the matching source column or row. They are
    // taken after clipping to the source, so each part can use them unchanged.
    LONG dx = s.Left - d.Left, dy = s.Top - d.Top;
    ForEachClipped(dc, d, [&](const TRect& part) {
        for (LONG row = part.Top; row < part.Bottom; ++row)
            copy(dc->surface->Row(row), src.Row(row + dy), part.Left, part.Right, dx, row + dy);
    });
    return true;
}

}  // namespace

bool BitBlt(HDC dc, LONG x, LONG y, LONG w, LONG h, const Surface& src, LONG sx, LONG sy) {
    return Blit(dc, x, y, w, h, src, sx, sy, [](Pixel* out, const Pixel* in, LONG l, LONG r, LONG dx, LONG) {
        std::copy(in + l + dx, in + r + dx, out + l);
    });
}

bool BlitIndexed(HDC dc, LONG x, LONG y, LONG w, LONG h, const std::uint8_t* indices, std::ptrdiff_t stride,
                 const Pixel* palette) {
    // There is no source surface to clip against, so indices must cover the full w by h block and
    // palette every index value found in it.
    if (!dc) return false;
    TRect d = ToDevice(dc, Bounds(x, y, w, h));
    ForEachClipped(dc, d, [&](const TRect& part) {
        for (LONG row = part.Top; row < part.Bottom; ++row) {
            // Skips what the clip hides: if the block starts at column 10 and the part at 14,
            // reading starts four indices into the row.
            const std::uint8_t* in = indices + std::ptrdiff_t(row - d.Top) * stride + (part.Left - d.Left);
            Pixel* out = dc->surface->Row(row) + part.Left;
            Pixel* const end = out + part.Width();
            // Four lookups before four stores: the stores cannot then hold up the loads.
            for (; end - out >= 4; out += 4, in += 4) {
                const Pixel p0 = palette[in[0]], p1 = palette[in[1]], p2 = palette[in[2]],
                            p3 = palette[in[3]];
                out[0] = p0, out[1] = p1, out[2] = p2, out[3] = p3;
            }
            while (out < end) *out++ = palette[*in++];
        }
    });
    return true;
}

// A row that takes the same source row as the one above it is a copy of that one.
template <typename T>
std::vector<T> ScalePixels(const T* rows, std::ptrdiff_t stride, int width, int height, ScaleFactor f,
                           TPoint phase) {
    const int w = std::max(f.Apply(width), 0), h = std::max(f.Apply(height), 0);
    std::vector<T> out(std::size_t(w) * std::size_t(h));
    std::vector<int> columns(static_cast<std::size_t>(w));
    // Maps an output position to a source position, with phase as the output's offset in the
    // scaling pattern. At a factor of 3/2, phase 0 gives sources 0, 1, 1, 2, while phase 1 starts
    // 0, 0, 1. Subtracting the source under the phase makes output 0 start at source 0, and the
    // clamp holds the far edge inside.
    auto source = [&](int i, int shift, int size) {
        return std::clamp(SourceUnder(f, i + shift) - SourceUnder(f, shift), 0, size - 1);
    };
    for (int x = 0; x < w; ++x) columns[std::size_t(x)] = source(x, phase.X, width);
    // No source row is -1, so the first output row is always built and the copy from the row above
    // has a row to read.
    int previous = -1;
    for (int y = 0; y < h; ++y) {
        const int sourceRow = source(y, phase.Y, height);
        T* row = out.data() + std::size_t(y) * std::size_t(w);
        if (sourceRow == previous) {
            std::copy_n(row - w, w, row);
            continue;
        }
        const T* in = rows + std::ptrdiff_t(sourceRow) * stride;
        for (int x = 0; x < w; ++x) row[x] = in[columns[std::size_t(x)]];
        previous = sourceRow;
    }
    return out;
}
// The template's body is in this file, so these instantiations supply the two pixel types to
// callers elsewhere.
template std::vector<std::uint8_t> ScalePixels(const std::uint8_t*, std::ptrdiff_t, int, int, ScaleFactor,
                                               TPoint);
template std::vector<Pixel> ScalePixels(const Pixel*, std::ptrdiff_t, int, int, ScaleFactor, TPoint);

int SourceUnder(ScaleFactor f, int i) {
    // Finds the source pixel under the centre of output pixel i, (i + 1/2) * den / num, with both
    // sides doubled to stay in integers. At a factor of 2, i = 3 gives 7 / 4 = 1 and i = -1 gives
    // -1, where plain division would give 0.
    const long long n = (2LL * i + 1) * f.den, d = 2LL * f.num;
    return int(n >= 0 ? n / d : -((-n + d - 1) / d));  // rounded down on both sides of 0
}

Surface ScaleSurface(const Surface& source, ScaleFactor f, TPoint phase) {
    std::vector<Pixel> pixels =
        ScalePixels(source.Row(0), source.Width(), source.Width(), source.Height(), f, phase);
    Surface scaled(f.Apply(source.Width()), f.Apply(source.Height()));
    // Copies all rows as one run, which relies on surface rows lying directly one after another.
    // An empty result has no row to copy into.
    if (!pixels.empty()) std::copy(pixels.begin(), pixels.end(), scaled.Row(0));
    return scaled;
}

bool MaskBlt(HDC dc, LONG x, LONG y, LONG w, LONG h, const Surface& src, LONG sx, LONG sy,
             const std::vector<std::uint8_t>& mask) {
    // The mask has one byte per source pixel in rows as wide as src. A nonzero byte leaves the
    // destination pixel as it was.
    int stride = src.Width();
    return Blit(dc, x, y, w, h, src, sx, sy,
                [&](Pixel* out, const Pixel* in, LONG l, LONG r, LONG dx, LONG srcRow) {
                    const std::uint8_t* m = mask.data() + std::size_t(srcRow) * stride;
                    for (LONG c = l; c < r; ++c)
                        if (!m[c + dx]) out[c] = in[c + dx];
                });
}

}  // namespace win
