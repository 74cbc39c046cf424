// The Win32 backend (see Win32Backend.h). Every window message the system sends goes through one
// window procedure: input becomes an event in the backend's queue (Win32Input), painting puts the
// window's surface on screen, everything else is the system's. The base's headers come before
// <windows.h>, whose macros share their names (RGB, VK_*, MK_*); the code here lives outside namespace
// win so that RECT, POINT and DWORD are the system's.
#include "win/backend/win32/Win32Backend.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "win/backend/win32/Win32Input.h"
#include "win/backend/win32/Win32Placement.h"
#include "win/base/FifoQueue.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#define UNICODE
#include <windows.h>

namespace setup_win32 {
namespace {

using win::backend::Event;
using win::backend::EventKind;
using win::backend::FrameExtents;
using win::backend::WindowParams;
namespace rules = win::backend::win32;

constexpr wchar_t kWindowClass[] = L"StratalonSetupWindow";
constexpr ::UINT kMonitorEffectiveDpi = 0;     // MDT_EFFECTIVE_DPI
constexpr ::UINT kDpiChangedMessage = 0x02E0;  // WM_DPICHANGED, Windows 8.1 and later

// The title in UTF-16: the caption as UTF-8 where it is that, else as Latin-1.
std::wstring Wide(std::string_view text) {
    if (text.empty()) return {};
    const int n =
        MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), int(text.size()), nullptr, 0);
    if (n > 0) {
        std::wstring out(std::size_t(n), L'\0');
        MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), int(text.size()), out.data(), n);
        return out;
    }
    std::wstring out;
    for (unsigned char c : text) out.push_back(wchar_t(c));
    return out;
}

HCURSOR Arrow() { return LoadCursorW(nullptr, IDC_ARROW); }

win::TRect FromRect(const ::RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

// The monitor a point is on (the nearest when it is on none), and its areas.
rules::MonitorAreas AreasOfMonitor(HMONITOR monitor) {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (!GetMonitorInfoW(monitor, &info))
        return {{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)},
                {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}};
    return {FromRect(info.rcMonitor), FromRect(info.rcWork)};
}

HMONITOR MonitorAt(int x, int y) { return MonitorFromPoint(::POINT{x, y}, MONITOR_DEFAULTTONEAREST); }

// The program starts on the primary monitor: the one the window tree centres the launcher on.
HMONITOR StartMonitor() { return MonitorFromPoint(::POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY); }

// A DLL of the system, loaded by its full path: the program's own folder, searched first for a bare
// name, is the medium's, and a file there must not be taken for the system's.
HMODULE SystemLibrary(const wchar_t* name) {
    wchar_t dir[MAX_PATH];
    const ::UINT n = GetSystemDirectoryW(dir, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return nullptr;
    return LoadLibraryW((std::wstring(dir, n) + L"\\" + name).c_str());
}

// GetDpiForMonitor is in shcore.dll from Windows 8.1 on; it is looked up, so that Windows 7 starts.
unsigned MonitorDpi(HMONITOR monitor) {
    using GetDpiForMonitorFn = HRESULT(WINAPI*)(HMONITOR, int, ::UINT*, ::UINT*);
    static const auto getDpi = [] {
        HMODULE shcore = SystemLibrary(L"shcore.dll");
        return shcore ? reinterpret_cast<GetDpiForMonitorFn>(
                            reinterpret_cast<void*>(GetProcAddress(shcore, "GetDpiForMonitor")))
                      : nullptr;
    }();
    ::UINT x = 0, y = 0;
    if (!getDpi || getDpi(monitor, kMonitorEffectiveDpi, &x, &y) != S_OK) return 0;
    return x;
}

int DeviceContextDpi() {
    HDC screen = GetDC(nullptr);
    const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSX) : 0;
    if (screen) ReleaseDC(nullptr, screen);
    return dpi;
}

struct Styles {
    ::DWORD style;
    ::DWORD exStyle;
};

// A fixed window has a dialog frame: a caption with the close button only, no resizing.
Styles StylesFor(const WindowParams& p) {
    const ::DWORD style = p.fixedSize ? WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU : WS_OVERLAPPEDWINDOW;
    return {style | WS_CLIPCHILDREN, p.modal ? ::DWORD(WS_EX_DLGMODALFRAME) : ::DWORD(0)};
}

FrameExtents FrameFor(Styles s) {
    ::RECT r{0, 0, 0, 0};
    AdjustWindowRectEx(&r, s.style, FALSE, s.exStyle);
    return rules::ExtentsOfAdjusted(FromRect(r));
}

// A monochrome cursor: AND plane 1 where transparent, XOR plane 1 where white; rows of 16-bit words.
HCURSOR MakeCursor(const win::backend::CursorImage& c) {
    const int stride = (c.width + 15) / 16 * 2;
    std::vector<BYTE> andPlane(std::size_t(stride) * c.height, 0), xorPlane(andPlane.size(), 0);
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x) {
            const std::uint8_t p = c.pixels[std::size_t(y) * c.width + x];
            const BYTE bit = BYTE(0x80 >> (x % 8));
            if (p == 0) andPlane[std::size_t(y) * stride + x / 8] |= bit;
            if (p == 2) xorPlane[std::size_t(y) * stride + x / 8] |= bit;
        }
    return CreateCursor(GetModuleHandleW(nullptr), c.hotX, c.hotY, c.width, c.height, andPlane.data(),
                        xorPlane.data());
}

// A 32-bit icon with its alpha; the mask is unused where the colour bitmap has alpha.
HICON MakeIcon(const win::backend::IconImage& icon) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = icon.width;
    info.bmiHeader.biHeight = -icon.height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP colour = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!colour) return nullptr;
    std::memcpy(bits, icon.argb.data(), icon.argb.size() * sizeof(std::uint32_t));
    std::vector<BYTE> zeros(std::size_t((icon.width + 15) / 16 * 2) * icon.height, 0);
    HBITMAP mask = CreateBitmap(icon.width, icon.height, 1, 1, zeros.data());
    ICONINFO ii{TRUE, 0, 0, mask, colour};
    HICON made = CreateIconIndirect(&ii);
    DeleteObject(colour);
    DeleteObject(mask);
    return made;
}

// The size among those given nearest to the one the system shows.
const win::backend::IconImage& NearestIcon(std::span<const win::backend::IconImage> sizes, int wanted) {
    return *std::min_element(sizes.begin(), sizes.end(), [wanted](const auto& a, const auto& b) {
        return std::abs(a.width - wanted) < std::abs(b.width - wanted);
    });
}

class Win32Backend;

class Win32Window final : public win::backend::NativeWindow {
public:
    Win32Window(Win32Backend& backend, const WindowParams& params);
    ~Win32Window() override;

    void SetTitle(std::string_view title) override { SetWindowTextW(hwnd_, Wide(title).c_str()); }
    void SetClientSize(int width, int height) override;
    void MoveTo(int x, int y) override;
    FrameExtents Frame() override { return FrameFor(styles_); }
    void Show(win::backend::ShowMode mode) override;
    void Hide() override;
    void Present(const win::Surface& surface, std::span<const win::TRect> dirty) override;
    void SetCursor(const win::backend::CursorImage* cursor) override;
    void SetIcon(std::span<const win::backend::IconImage> sizes) override;

    void ShowIfPending();
    void Attach(HWND hwnd) { hwnd_ = hwnd; }  // before CreateWindowExW returns: its first messages
    LRESULT Handle(::UINT message, WPARAM wParam, LPARAM lParam);

private:
    win::TSize OuterSize(int clientWidth, int clientHeight) const;
    void Paint();
    void Queue(Event e);
    bool Input(::UINT message, WPARAM wParam, LPARAM lParam);
    void ClientChanged();
    rules::NativeMessage Native(::UINT message, WPARAM wParam, LPARAM lParam) const;

    Win32Backend& backend_;
    Styles styles_;
    HWND hwnd_ = nullptr;
    const win::Surface* surface_ = nullptr;  // the window tree's, as last presented
    int pendingShow_ = -1;                   // the show command waiting for the first presentation
    bool presented_ = false;
    rules::PointerState pointer_;
    HCURSOR cursor_ = nullptr;  // ours, or nullptr for the arrow
    HICON icons_[2] = {nullptr, nullptr};
};

class Win32Backend final : public win::backend::Backend {
public:
    Win32Backend();
    ~Win32Backend() override { UnregisterClassW(kWindowClass, GetModuleHandleW(nullptr)); }

    std::unique_ptr<win::backend::NativeWindow> CreateNativeWindow(const WindowParams& params) override {
        return std::make_unique<Win32Window>(*this, params);
    }
    bool WaitEvent(Event& event) override;
    bool PollEvent(Event& event) override;
    win::TSize ScreenSize() override {
        return {GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    }
    int ScreenDpi() override { return rules::ChooseDpi(MonitorDpi(StartMonitor()), DeviceContextDpi()); }
    win::TRect WorkArea() override { return AreasOfMonitor(StartMonitor()).work; }
    void Flush() override { GdiFlush(); }

    void Queue(const Event& e) { queue_.push_back(e); }
    void Forget(Win32Window* w) { std::erase(windows_, w); }
    void Remember(Win32Window* w) { windows_.push_back(w); }

private:
    bool Take(Event& event);

    win::FifoQueue<Event> queue_;
    std::vector<Win32Window*> windows_;
};

Win32Window* WindowOf(HWND hwnd) {
    return reinterpret_cast<Win32Window*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
}

// An exception must not unwind through the system's frames that call the window procedure: it is
// kept and thrown again once the message is dispatched, where the application's handlers are.
std::exception_ptr& PendingException() {
    static std::exception_ptr pending;
    return pending;
}

void RethrowPending() {
    if (std::exception_ptr e = std::exchange(PendingException(), nullptr)) std::rethrow_exception(e);
}

LRESULT CALLBACK WindowProcedure(HWND hwnd, ::UINT message, WPARAM wParam, LPARAM lParam) {
    try {
        if (message == WM_NCCREATE) {
            auto* w = static_cast<Win32Window*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
            w->Attach(hwnd);
            SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(w));
        }
        Win32Window* w = WindowOf(hwnd);
        return w ? w->Handle(message, wParam, lParam) : DefWindowProcW(hwnd, message, wParam, lParam);
    } catch (...) {
        if (!PendingException()) PendingException() = std::current_exception();
        return 0;
    }
}

Win32Backend::Win32Backend() {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = WindowProcedure;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hIcon = LoadIconW(wc.hInstance, L"MAINICON");
    wc.hCursor = Arrow();
    wc.lpszClassName = kWindowClass;
    if (!RegisterClassExW(&wc)) throw std::runtime_error("cannot register the window class");
}

// Windows waiting to be shown go on screen before the program waits, painted or not.
bool Win32Backend::WaitEvent(Event& event) {
    for (Win32Window* w : windows_) w->ShowIfPending();
    while (queue_.empty()) {
        MSG msg;
        const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got <= 0) return false;
        DispatchMessageW(&msg);
        RethrowPending();
    }
    return Take(event);
}

bool Win32Backend::PollEvent(Event& event) {
    MSG msg;
    while (queue_.empty() && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) return false;
        DispatchMessageW(&msg);
        RethrowPending();
    }
    return Take(event);
}

bool Win32Backend::Take(Event& event) {
    if (queue_.empty()) return false;
    event = queue_.front();
    queue_.pop_front();
    return true;
}

Win32Window::Win32Window(Win32Backend& backend, const WindowParams& p)
    : backend_(backend), styles_(StylesFor(p)) {
    const win::TSize outer = OuterSize(p.clientWidth, p.clientHeight);
    const win::TPoint at = rules::PlaceOuter(
        {p.x, p.y}, outer, AreasOfMonitor(MonitorAt(p.x + outer.cx / 2, p.y + outer.cy / 2)));
    HWND owner = p.owner ? static_cast<Win32Window*>(p.owner)->hwnd_ : nullptr;
    hwnd_ = CreateWindowExW(styles_.exStyle, kWindowClass, Wide(p.title).c_str(), styles_.style, at.X, at.Y,
                            outer.cx, outer.cy, owner, nullptr, GetModuleHandleW(nullptr), this);
    if (!hwnd_) throw std::runtime_error("cannot create a window");
    backend_.Remember(this);
}

Win32Window::~Win32Window() {
    backend_.Forget(this);
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);  // no more events from a window being destroyed
    DestroyWindow(hwnd_);
    if (cursor_) DestroyCursor(cursor_);
    for (HICON icon : icons_)
        if (icon) DestroyIcon(icon);
}

win::TSize Win32Window::OuterSize(int clientWidth, int clientHeight) const {
    ::RECT r{0, 0, clientWidth, clientHeight};
    AdjustWindowRectEx(&r, styles_.style, FALSE, styles_.exStyle);
    return {r.right - r.left, r.bottom - r.top};
}

void Win32Window::SetClientSize(int width, int height) {
    const win::TSize outer = OuterSize(width, height);
    SetWindowPos(hwnd_, nullptr, 0, 0, outer.cx, outer.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Win32Window::MoveTo(int x, int y) {
    ::RECT r;
    GetWindowRect(hwnd_, &r);
    const win::TSize outer{r.right - r.left, r.bottom - r.top};
    const win::TPoint at =
        rules::PlaceOuter({x, y}, outer, AreasOfMonitor(MonitorAt(x + outer.cx / 2, y + outer.cy / 2)));
    SetWindowPos(hwnd_, nullptr, at.X, at.Y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Win32Window::Show(win::backend::ShowMode mode) {
    using M = win::backend::ShowMode;
    pendingShow_ = mode == M::Maximized             ? SW_SHOWMAXIMIZED
                   : mode == M::MinimizedNoActivate ? SW_SHOWMINNOACTIVE
                                                    : SW_SHOWNORMAL;
    if (presented_) ShowIfPending();
}

void Win32Window::ShowIfPending() {
    if (pendingShow_ < 0) return;
    ShowWindow(hwnd_, pendingShow_);
    pendingShow_ = -1;
}

void Win32Window::Hide() {
    pendingShow_ = -1;
    ShowWindow(hwnd_, SW_HIDE);
}

// The rectangles are painted now, through the window's own paint.
void Win32Window::Present(const win::Surface& surface, std::span<const win::TRect> dirty) {
    surface_ = &surface;
    for (const win::TRect& r : dirty) {
        const ::RECT rect{r.Left, r.Top, r.Right, r.Bottom};
        InvalidateRect(hwnd_, &rect, FALSE);
    }
    presented_ = true;
    ShowIfPending();
    UpdateWindow(hwnd_);
}

// The rows of the invalid rectangle go out as a top-down DIB of their own.
void Win32Window::Paint() {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd_, &ps);
    const win::Surface* s = surface_;
    const LONG top = std::max(0L, ps.rcPaint.top),
               bottom = s ? std::min(LONG(s->Height()), ps.rcPaint.bottom) : 0;
    const LONG left = std::max(0L, ps.rcPaint.left),
               right = s ? std::min(LONG(s->Width()), ps.rcPaint.right) : 0;
    if (dc && s && top < bottom && left < right) {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = s->Width();
        info.bmiHeader.biHeight = -(bottom - top);
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        SetDIBitsToDevice(dc, left, top, ::DWORD(right - left), ::DWORD(bottom - top), left, 0, 0,
                          ::UINT(bottom - top), s->Row(top), &info, DIB_RGB_COLORS);
    }
    EndPaint(hwnd_, &ps);
}

void Win32Window::SetCursor(const win::backend::CursorImage* cursor) {
    HCURSOR old = cursor_;
    cursor_ = cursor ? MakeCursor(*cursor) : nullptr;
    POINT p;
    if (GetCursorPos(&p) && WindowFromPoint(p) == hwnd_) ::SetCursor(cursor_ ? cursor_ : Arrow());
    if (old) DestroyCursor(old);
}

void Win32Window::SetIcon(std::span<const win::backend::IconImage> sizes) {
    if (sizes.empty()) return;
    const int wanted[2] = {GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CXICON)};
    for (int i = 0; i < 2; ++i) {
        HICON made = MakeIcon(NearestIcon(sizes, wanted[i]));
        if (!made) continue;
        SendMessageW(hwnd_, WM_SETICON, i == 0 ? ICON_SMALL : ICON_BIG, reinterpret_cast<LPARAM>(made));
        if (icons_[i]) DestroyIcon(icons_[i]);
        icons_[i] = made;
    }
}

void Win32Window::Queue(Event e) {
    e.window = this;
    backend_.Queue(e);
}

rules::NativeMessage Win32Window::Native(::UINT message, WPARAM wParam, LPARAM lParam) const {
    ::POINT origin{0, 0};
    ClientToScreen(hwnd_, &origin);
    const std::uint32_t keys =
        (GetKeyState(VK_SHIFT) < 0 ? MK_SHIFT : 0) | (GetKeyState(VK_CONTROL) < 0 ? MK_CONTROL : 0);
    return {message, wParam, lParam, std::uint32_t(GetMessageTime()), {origin.x, origin.y}, keys};
}

// Input messages become events; true when the message was one.
bool Win32Window::Input(::UINT message, WPARAM wParam, LPARAM lParam) {
    const rules::NativeMessage m = Native(message, wParam, lParam);
    if (auto e = rules::TranslateKeyOrFocus(m)) {
        Queue(*e);
        return true;
    }
    const bool elsewhere = message == WM_CAPTURECHANGED && reinterpret_cast<HWND>(lParam) != hwnd_;
    const rules::PointerState::Result r = pointer_.Translate(m, elsewhere);
    if (r.trackLeave) {
        TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, hwnd_, 0};
        TrackMouseEvent(&track);
    }
    if (r.event) Queue(*r.event);
    if (r.capture == rules::PointerState::Capture::Take) SetCapture(hwnd_);
    if (r.capture == rules::PointerState::Capture::Give) ReleaseCapture();
    return r.event.has_value() || message == WM_CAPTURECHANGED;
}

// The client's place and size on the screen, as the window tree keeps them.
void Win32Window::ClientChanged() {
    ::RECT client;
    GetClientRect(hwnd_, &client);
    ::POINT origin{0, 0};
    ClientToScreen(hwnd_, &origin);
    Event e;
    e.kind = EventKind::Configure;
    e.screenX = origin.x;
    e.screenY = origin.y;
    e.rect = {origin.x, origin.y, origin.x + client.right, origin.y + client.bottom};
    Queue(e);
}

LRESULT Win32Window::Handle(::UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_PAINT:
            Paint();
            return 0;
        case WM_ERASEBKGND:
            return 1;  // the surface covers the whole client
        case WM_CLOSE:
            Queue({.kind = EventKind::Close});
            return 0;
        case WM_QUERYENDSESSION:
            return TRUE;
        case WM_ENDSESSION:
            if (wParam) Queue({.kind = EventKind::EndSession});
            return 0;
        case WM_MOVE:
        case WM_SIZE:
            if (message == WM_SIZE && wParam == SIZE_MINIMIZED) {
                Queue({.kind = EventKind::PointerLost});
                return 0;
            }
            ClientChanged();
            return 0;
        case WM_SETCURSOR:
            if (LOWORD(lParam) != HTCLIENT) break;
            ::SetCursor(cursor_ ? cursor_ : Arrow());
            return TRUE;
        // Alt and the keys held with it are the window tree's (Alt+F4 among them): the system's
        // keyboard menu would take the keys that follow.
        case WM_SYSKEYDOWN:
        case WM_SYSKEYUP:
            Input(message, wParam, lParam);
            return 0;
        case kDpiChangedMessage:
            return 0;  // the window keeps the size it was made at
        default:
            if (rules::IsInputMessage(message) && Input(message, wParam, lParam)) return 0;
    }
    return DefWindowProcW(hwnd_, message, wParam, lParam);
}

}  // namespace
}  // namespace setup_win32

namespace win::backend {

std::unique_ptr<Backend> CreateWin32Backend() { return std::make_unique<setup_win32::Win32Backend>(); }

}  // namespace win::backend
