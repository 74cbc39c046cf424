// Message boxes. One top-level window draws everything itself (stop icon, text, a classic default push
// button) and runs a modal loop until dismissed; the rest of the program stays disabled meanwhile and
// keeps painting, because the loop dispatches every other window's messages too.
#include "win/MessageBox.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "win/Gdi.h"
#include "win/Icons.h"
#include "win/Window.h"

namespace win {

namespace {

MessageBoxHook& Hook() {
    static MessageBoxHook hook;
    return hook;
}

// ----- layout -----

// The box is drawn for the screen's resolution as the window is: the 96-ppi box enlarged (192 doubles
// every length, other resolutions take the nearest pixel), never shrunk; its text in the strike the
// program has nearest the scaled font. The lengths below are the 96-ppi ones.
ScaleFactor BoxScale() {
    const int dpi = int(GetDpiForSystem());
    return dpi > 96 ? ScaleFactor{dpi, 96} : ScaleFactor{};
}

constexpr LONG kMargin = 12;  // around the content, and between the icon and the text
constexpr LONG kIconSize = 32;
constexpr LONG kButtonWidth = 75;
constexpr LONG kButtonHeight = 23;
constexpr LONG kButtonGap = 14;      // between the content and the button
constexpr LONG kMaxTextWidth = 400;  // longer lines wrap
// Room the title bar needs besides the caption's text (its buttons), so the caption is not cut off.
constexpr LONG kTitleBarExtra = 48;
constexpr UINT kTextFormat = DT_LEFT | DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX;
constexpr char kButtonCaption[] = "OK";

LOGFONT MessageFont(ScaleFactor scale) {
    LOGFONT font;
    font.lfHeight = scale.Apply(-11);
    font.lfWeight = FW_NORMAL;
    font.lfFaceName = "MS Sans Serif";
    return font;
}

struct Layout {
    TSize client;
    TRect icon;
    TRect text;
    TRect button;
};

// The extent of text laid out in the DC's font (format as drawn, wrapping at maxWidth).
TRect MeasureText(HDC dc, std::string_view text, UINT format, LONG maxWidth) {
    TRect extent{0, 0, maxWidth, 0};
    DrawText(dc, text, extent, format | DT_CALCRECT);
    return extent;
}

// Icon and text side by side, centred on each other; the button centred below them. Measured on the
// box's own window.
Layout LayoutBox(HWND hwnd, HFONT font, std::string_view text, std::string_view caption, ScaleFactor scale) {
    const LONG margin = scale.Apply(kMargin), iconSize = scale.Apply(kIconSize);
    const LONG buttonWidth = scale.Apply(kButtonWidth), buttonHeight = scale.Apply(kButtonHeight);
    HDC dc = GetDC(hwnd);
    SelectObject(dc, font);
    TRect measured = MeasureText(dc, text, kTextFormat, scale.Apply(kMaxTextWidth));
    LONG captionWidth = MeasureText(dc, caption, DT_SINGLELINE | DT_NOPREFIX, 0).Width();
    ReleaseDC(hwnd, dc);
    LONG contentHeight = std::max(iconSize, measured.Height());
    Layout l;
    l.icon = Bounds(margin, margin + (contentHeight - iconSize) / 2, iconSize, iconSize);
    l.text = Bounds(l.icon.Right + margin, margin + (contentHeight - measured.Height()) / 2, measured.Width(),
                    measured.Height());
    LONG width = std::max(
        {l.text.Right + margin, buttonWidth + 2 * margin, captionWidth + scale.Apply(kTitleBarExtra)});
    l.button = Bounds((width - buttonWidth) / 2, margin + contentHeight + scale.Apply(kButtonGap),
                      buttonWidth, buttonHeight);
    l.client = {width, l.button.Bottom + margin};
    return l;
}

// ----- drawing -----

constexpr int kColor3DLight = 22;  // the inner highlight of a raised bevel
constexpr COLORREF kStopRed = RGB(255, 0, 0);
constexpr COLORREF kStopRim = RGB(128, 0, 0);
constexpr COLORREF kStopCross = RGB(255, 255, 255);

void Fill(HDC dc, const TRect& r, COLORREF color) {
    HBRUSH brush = CreateSolidBrush(color);
    FillRect(dc, r, brush);
    DeleteObject(brush);
}

// The columns [first, last) of row y inside a disc of the given radius centred in a kIconSize square.
std::pair<LONG, LONG> DiscRow(LONG y, LONG radius) {
    auto inside = [&](LONG x) {
        LONG dx = 2 * x + 1 - kIconSize, dy = 2 * y + 1 - kIconSize;  // doubled, from the centre
        return dx * dx + dy * dy <= 4 * radius * radius;
    };
    LONG first = 0;
    while (first < kIconSize / 2 && !inside(first)) ++first;
    return {first, kIconSize - first};
}

void FillDisc(HDC dc, TPoint at, LONG radius, COLORREF color) {
    for (LONG y = 0; y < kIconSize; ++y) {
        auto [first, last] = DiscRow(y, radius);
        if (first < last) Fill(dc, Rect(at.X + first, at.Y + y, at.X + last, at.Y + y + 1), color);
    }
}

// The stop icon: a red disc with a dark rim and a white diagonal cross.
void DrawStopIcon96(HDC dc, TPoint at) {
    FillDisc(dc, at, kIconSize / 2, kStopRim);
    FillDisc(dc, at, kIconSize / 2 - 1, kStopRed);
    for (LONG y = 10; y < kIconSize - 10; ++y) {
        LONG mirrored = kIconSize - 1 - y;
        Fill(dc, Rect(at.X + y - 1, at.Y + y, at.X + y + 2, at.Y + y + 1), kStopCross);
        Fill(dc, Rect(at.X + mirrored - 1, at.Y + y, at.X + mirrored + 2, at.Y + y + 1), kStopCross);
    }
}

// The 96-ppi icon enlarged, pixel for pixel as pictures are, on the box's face.
void DrawStopIcon(HDC dc, TPoint at, ScaleFactor scale) {
    if (scale.Identity()) return DrawStopIcon96(dc, at);
    Surface icon(kIconSize, kIconSize, PixelFromColorRef(GetSysColor(COLOR_BTNFACE)));
    {
        DCHandle iconDC = CreateSurfaceDC(icon);
        DrawStopIcon96(iconDC.get(), {0, 0});
    }
    const Surface enlarged = ScaleSurface(icon, scale);
    BitBlt(dc, at.X, at.Y, enlarged.Width(), enlarged.Height(), enlarged, 0, 0);
}

// The button's lines are a scaled pixel wide.
void FrameOutline(HDC dc, const TRect& r, COLORREF color, LONG t) {
    Fill(dc, Rect(r.Left, r.Top, r.Right, r.Top + t), color);
    Fill(dc, Rect(r.Left, r.Bottom - t, r.Right, r.Bottom), color);
    Fill(dc, Rect(r.Left, r.Top + t, r.Left + t, r.Bottom - t), color);
    Fill(dc, Rect(r.Right - t, r.Top + t, r.Right, r.Bottom - t), color);
}

// One ring of a 3D edge: the bottom and right lines own the corners they share with the top and left.
void Bevel(HDC dc, const TRect& r, COLORREF topLeft, COLORREF bottomRight, LONG t) {
    Fill(dc, Rect(r.Left, r.Bottom - t, r.Right, r.Bottom), bottomRight);
    Fill(dc, Rect(r.Right - t, r.Top, r.Right, r.Bottom - t), bottomRight);
    Fill(dc, Rect(r.Left, r.Top, r.Right - t, r.Top + t), topLeft);
    Fill(dc, Rect(r.Left, r.Top + t, r.Left + t, r.Bottom - t), topLeft);
}

// A dotted rectangle: every other (scaled) pixel along the outline.
void DrawFocusRect(HDC dc, const TRect& r, COLORREF color, LONG t) {
    for (LONG x = r.Left; x < r.Right; x += 2 * t) {
        Fill(dc, Rect(x, r.Top, std::min(x + t, r.Right), r.Top + t), color);
        Fill(dc, Rect(x, r.Bottom - t, std::min(x + t, r.Right), r.Bottom), color);
    }
    for (LONG y = r.Top; y < r.Bottom; y += 2 * t) {
        Fill(dc, Rect(r.Left, y, r.Left + t, std::min(y + t, r.Bottom)), color);
        Fill(dc, Rect(r.Right - t, y, r.Right, std::min(y + t, r.Bottom)), color);
    }
}

// The OK button as the default push button: a dark frame round a raised bevel, or round a flat shadow
// line with the caption moved down and right while it is pressed; the focus dots inside.
void DrawPushButton(HDC dc, TRect r, bool pressed, HFONT font, ScaleFactor scale) {
    const LONG t = scale.Apply(1);
    TRect outer = r;
    FrameOutline(dc, r, GetSysColor(COLOR_3DDKSHADOW), t);
    InflateRect(r, -t, -t);
    if (pressed) {
        FrameOutline(dc, r, GetSysColor(COLOR_BTNSHADOW), t);
        InflateRect(r, -t, -t);
    } else {
        Bevel(dc, r, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_3DDKSHADOW), t);
        InflateRect(r, -t, -t);
        Bevel(dc, r, GetSysColor(kColor3DLight), GetSysColor(COLOR_BTNSHADOW), t);
        InflateRect(r, -t, -t);
    }
    Fill(dc, r, GetSysColor(COLOR_BTNFACE));
    TRect caption = r;
    if (pressed) OffsetRect(caption, t, t);
    HGDIOBJ oldFont = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    DrawText(dc, kButtonCaption, caption, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(dc, oldFont);
    InflateRect(outer, -4 * t, -4 * t);
    DrawFocusRect(dc, outer, GetSysColor(COLOR_BTNTEXT), t);
}

// ----- the box window -----

bool IsDismissKey(WPARAM vk) { return vk == VK_RETURN || vk == VK_SPACE || vk == VK_ESCAPE; }

class MessageBoxWindow final : public WindowProcTarget {
public:
    MessageBoxWindow(std::string_view text, HFONT font, ScaleFactor scale)
        : text_(text), font_(font), scale_(scale) {}

    void SetLayout(const Layout& layout) { layout_ = layout; }
    bool Dismissed() const { return dismissed_; }

    LRESULT WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override {
        switch (msg) {
            case WM_ERASEBKGND:
                return EraseBackground(reinterpret_cast<HDC>(wParam));
            case WM_PAINT:
                return Paint(hwnd);
            case WM_KEYDOWN:
                return Dismiss(IsDismissKey(wParam));
            case WM_LBUTTONDOWN:
                return ButtonDown(hwnd, PointFromLParam(lParam));
            case WM_MOUSEMOVE:
                return MouseMove(hwnd, PointFromLParam(lParam));
            case WM_LBUTTONUP:
                return ButtonUp(hwnd, PointFromLParam(lParam));
            case WM_CANCELMODE:
            case WM_CAPTURECHANGED:
                return StopTracking(hwnd);
            case WM_CLOSE:
            case WM_DESTROY:
                return Dismiss(true);
            default:
                return DefWindowProc(hwnd, msg, wParam, lParam);
        }
    }

private:
    LRESULT EraseBackground(HDC dc) {
        TRect client{0, 0, layout_.client.cx, layout_.client.cy};
        Fill(dc, client, GetSysColor(COLOR_BTNFACE));
        return 1;
    }

    LRESULT Paint(HWND hwnd) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, ps);
        DrawStopIcon(dc, {layout_.icon.Left, layout_.icon.Top}, scale_);
        HGDIOBJ oldFont = SelectObject(dc, font_);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
        TRect text = layout_.text;
        DrawText(dc, text_, text, kTextFormat);
        SelectObject(dc, oldFont);
        DrawPushButton(dc, layout_.button, pressed_, font_, scale_);
        EndPaint(hwnd, ps);
        return 0;
    }

    LRESULT Dismiss(bool dismiss) {
        dismissed_ = dismissed_ || dismiss;
        return 0;
    }

    // A click counts when the left button goes down and comes up again on the button, as on any
    // push button; the button looks pressed while the pointer is on it during that time.
    LRESULT ButtonDown(HWND hwnd, TPoint p) {
        if (!PtInRect(layout_.button, p)) return 0;
        tracking_ = true;
        SetCapture(hwnd);
        SetPressed(hwnd, true);
        return 0;
    }

    LRESULT MouseMove(HWND hwnd, TPoint p) {
        if (tracking_) SetPressed(hwnd, PtInRect(layout_.button, p));
        return 0;
    }

    LRESULT ButtonUp(HWND hwnd, TPoint p) {
        if (!tracking_) return 0;
        bool onButton = PtInRect(layout_.button, p);
        StopTracking(hwnd);
        return Dismiss(onButton);
    }

    // Ends a press without a click (the button came up, or the press was cancelled).
    LRESULT StopTracking(HWND hwnd) {
        if (!tracking_) return 0;
        tracking_ = false;
        if (GetCapture() == hwnd) ReleaseCapture();
        SetPressed(hwnd, false);
        return 0;
    }

    void SetPressed(HWND hwnd, bool pressed) {
        if (pressed == pressed_) return;
        pressed_ = pressed;
        InvalidateRect(hwnd, &layout_.button, false);
    }

    std::string text_;
    HFONT font_;
    ScaleFactor scale_;
    Layout layout_;
    bool tracking_ = false;
    bool pressed_ = false;
    bool dismissed_ = false;
};

// ----- the modal session -----

// The top-level windows the box makes modal: the owner's and those of the windows that own it.
// Every other top-level window of the program takes no input while the box is up.
std::vector<HWND> WindowsToDisable(HWND box) {
    std::vector<HWND> windows = GetTopLevelWindows();
    std::erase(windows, box);
    return windows;
}

// Disables windows for the box's lifetime; re-enables only those it disabled, so that a window that
// was disabled before (say, by an outer box) stays so.
class ModalDisable {
public:
    explicit ModalDisable(const std::vector<HWND>& windows) {
        for (HWND w : windows)
            if (IsWindowEnabled(w)) {
                disabled_.push_back(w);
                EnableWindow(w, false);
            }
        // Disabling sends cancel mode to a window holding the mouse, but only the window itself can
        // act on it; nothing outside the box may keep the mouse while it is up.
        if (GetCapture()) ReleaseCapture();
    }
    ~ModalDisable() {
        for (HWND w : disabled_) EnableWindow(w, true);
    }
    ModalDisable(const ModalDisable&) = delete;
    ModalDisable& operator=(const ModalDisable&) = delete;

private:
    std::vector<HWND> disabled_;
};

struct FontHandle {
    HFONT font;
    ~FontHandle() { DeleteObject(font); }
};

struct WindowHandle {
    HWND hwnd;
    ~WindowHandle() { DestroyWindow(hwnd); }
};

// Over the owner when it is on screen, else the screen's centre; kept on the screen either way.
TPoint CentredPosition(HWND ownerRoot, TSize outer) {
    TSize screenSize = backend::Current().ScreenSize();
    TRect screen{0, 0, screenSize.cx, screenSize.cy};
    TRect over = screen;
    if (ownerRoot && GetNativeWindow(ownerRoot) && IsWindowVisible(ownerRoot)) GetWindowRect(ownerRoot, over);
    LONG x = over.Left + (over.Width() - outer.cx) / 2;
    LONG y = over.Top + (over.Height() - outer.cy) / 2;
    x = std::max(screen.Left, std::min(x, screen.Right - outer.cx));
    y = std::max(screen.Top, std::min(y, screen.Bottom - outer.cy));
    return {x, y};
}

HWND CreateBoxWindow(MessageBoxWindow& box, HWND ownerRoot, std::string_view caption) {
    CreateParams p;
    p.caption = caption;
    p.appName = caption;
    p.style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
    p.exStyle = WS_EX_DLGMODALFRAME;
    p.background = GetSysColor(COLOR_BTNFACE);
    p.width = 1;  // sized once its text is measured
    p.height = 1;
    p.parent = ownerRoot;
    p.target = &box;
    return CreateWindowEx(p);
}

// Gives the box its client size and centres it; the frame is known once the native window exists.
void PlaceBox(HWND hwnd, HWND ownerRoot, TSize client) {
    TRect outer, inner;
    GetWindowRect(hwnd, outer);
    GetClientRect(hwnd, inner);
    TSize outerSize{client.cx + outer.Width() - inner.Width(), client.cy + outer.Height() - inner.Height()};
    TPoint at = CentredPosition(ownerRoot, outerSize);
    MoveWindow(hwnd, at.X, at.Y, client.cx, client.cy);
}

// Runs until the box is dismissed. Returns true when it met a quit request, which ends the box at
// once and must be passed on to the loop outside. Ends, too, when no message can ever come.
bool RunModalLoop(const MessageBoxWindow& box) {
    MSG msg;
    while (!box.Dismissed()) {
        if (!PeekMessage(msg, true)) {
            if (!WaitMessage()) return false;
            continue;
        }
        if (msg.message == WM_QUIT) return true;
        DispatchMessage(msg);
    }
    return false;
}

// The window a box belongs to on screen: the owner itself when it is shown, else the shown window the
// owner owns (the application's window has no visible area: its main window stands for it). Window
// managers keep the box over it (transient-for).
HWND ShownOwner(HWND ownerRoot) {
    if (!ownerRoot || (GetNativeWindow(ownerRoot) && IsWindowVisible(ownerRoot))) return ownerRoot;
    for (HWND w : GetTopLevelWindows())
        if (GetParent(w) == ownerRoot && GetNativeWindow(w) && IsWindowVisible(w)) return w;
    return ownerRoot;
}

// Shows the box until it is dismissed; true when a quit request ended it.
bool ShowModalBox(HWND ownerRoot, std::string_view text, std::string_view caption) {
    const ScaleFactor scale = BoxScale();
    FontHandle font{CreateFontIndirect(MessageFont(scale))};
    MessageBoxWindow box(text, font.font, scale);
    ownerRoot = ShownOwner(ownerRoot);
    WindowHandle window{CreateBoxWindow(box, ownerRoot, caption)};
    SetWindowIcon(window.hwnd, ApplicationIcon());  // taskbars show the program's icon for it too
    Layout layout = LayoutBox(window.hwnd, font.font, text, caption, scale);
    box.SetLayout(layout);
    PlaceBox(window.hwnd, ownerRoot, layout.client);
    // Declared after the window: the others are enabled again before the box goes, so that the one
    // active before takes over.
    ModalDisable disabled(WindowsToDisable(window.hwnd));
    ShowWindow(window.hwnd, SW_SHOW);
    return RunModalLoop(box);
}

}  // namespace

int MessageBox(HWND owner, std::string_view text, std::string_view caption, UINT type) {
    // A copy, so that a hook may replace itself while it runs.
    if (MessageBoxHook hook = Hook()) return hook(owner, text, caption, type);
    if (!backend::Installed()) {
        std::fprintf(stderr, "%.*s: %.*s\n", static_cast<int>(caption.size()), caption.data(),
                     static_cast<int>(text.size()), text.data());
        return IDOK;
    }
    bool owned = owner && IsWindow(owner) && !(type & MB_TASKMODAL);
    if (ShowModalBox(owned ? GetAncestorRoot(owner) : nullptr, text, caption)) PostQuitMessage(0);
    return IDOK;
}

void SetMessageBoxHook(MessageBoxHook hook) { Hook() = std::move(hook); }

}  // namespace win
