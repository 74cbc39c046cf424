// The window tree: top-level windows (each backed by a native window and one Surface) and the child
// windows drawn on their surfaces; z-order, visibility, update regions and the paint cycle; the
// message queue; and the one place where native input becomes window messages (hit test, capture,
// double clicks, client coordinates, cursors).
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "win/Messages.h"
#include "win/Region.h"
#include "win/base/Backend.h"
#include "win/base/Surface.h"

namespace win {

// Receives the messages of one window (the class library's window procedure).
class WindowProcTarget {
public:
    virtual LRESULT WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) = 0;

protected:
    ~WindowProcTarget() = default;
};

using HCURSOR = const backend::CursorImage*;  // nullptr: the standard arrow

// Window styles (the ones this platform honours).
constexpr DWORD WS_POPUP = 0x80000000;
constexpr DWORD WS_CHILD = 0x40000000;
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr DWORD WS_DISABLED = 0x08000000;
constexpr DWORD WS_CLIPSIBLINGS = 0x04000000;
constexpr DWORD WS_CLIPCHILDREN = 0x02000000;
constexpr DWORD WS_CAPTION = 0x00C00000;
constexpr DWORD WS_DLGFRAME = 0x00400000;
constexpr DWORD WS_SYSMENU = 0x00080000;
constexpr DWORD WS_THICKFRAME = 0x00040000;
constexpr DWORD WS_MINIMIZEBOX = 0x00020000;
constexpr DWORD WS_MAXIMIZEBOX = 0x00010000;
constexpr DWORD WS_EX_DLGMODALFRAME = 0x00000001;
constexpr DWORD WS_EX_TOOLWINDOW = 0x00000080;
// Class styles.
constexpr DWORD CS_DBLCLKS = 0x0008;

struct CreateParams {
    std::string caption;
    DWORD style = 0;
    DWORD exStyle = 0;
    DWORD classStyle = 0;
    // Children: the window rectangle in the parent's client coordinates. Top-level windows: the
    // client size, and the outer top-left corner on the screen.
    LONG x = 0, y = 0, width = 0, height = 0;
    HWND parent = nullptr;    // the parent of a child, the owner of a top-level window
    std::string appName;      // the application's title, for a top-level window's native window
    COLORREF background = 0;  // a top-level window's colour where nothing of it is drawn
    bool nativeless = false;  // a top-level window with no visible area (the application window)
    WindowProcTarget* target = nullptr;
};

// ShowWindow commands.
constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOWMINIMIZED = 2;
constexpr int SW_SHOWMAXIMIZED = 3;
constexpr int SW_SHOWNOACTIVATE = 4;
constexpr int SW_SHOW = 5;
constexpr int SW_MINIMIZE = 6;
constexpr int SW_SHOWMINNOACTIVE = 7;
constexpr int SW_SHOWNA = 8;
constexpr int SW_RESTORE = 9;
constexpr int SW_SHOWDEFAULT = 10;

HWND CreateWindowEx(const CreateParams& params);  // sends WM_CREATE, then WM_SIZE
bool DestroyWindow(HWND hwnd);                    // children first gone with it; WM_DESTROY to each
bool IsWindow(HWND hwnd);
bool ShowWindow(HWND hwnd, int cmd);
// The frame a top-level window of that client size will paint first, drawn at build time: shown when
// the window is first shown, before anything is painted, where the backend can (see
// NativeWindow::PresentCodedFrame). The caller vouches that the paint draws the same pixels.
void SetCodedFirstFrame(HWND hwnd, const backend::CodedFrame* frame);
bool IsWindowVisible(HWND hwnd);  // visible itself and every ancestor
bool EnableWindow(HWND hwnd, bool enable);
bool IsWindowEnabled(HWND hwnd);
// Moves and sizes a child (client coordinates of its parent) or sets a top-level window's outer
// position and client size. Sends WM_SIZE when the size changed.
bool MoveWindow(HWND hwnd, LONG x, LONG y, LONG width, LONG height);
bool SetWindowPosOuter(HWND hwnd, LONG x, LONG y);  // a top-level window's outer top-left corner
bool BringWindowToTop(HWND hwnd);                   // top of its siblings
HWND GetParent(HWND hwnd);
HWND GetAncestorRoot(HWND hwnd);
void SetWindowText(HWND hwnd, std::string_view text);
std::string GetWindowText(HWND hwnd);
bool GetClientRect(HWND hwnd, TRect& rect);
bool GetWindowRect(HWND hwnd, TRect& rect);  // screen coordinates; top-level: outer rectangle
TPoint ClientToScreen(HWND hwnd, TPoint p);
TPoint ScreenToClient(HWND hwnd, TPoint p);
HWND WindowFromPoint(TPoint screen);
std::vector<HWND>
GetTopLevelWindows();  // bottom to top  // the top-most visible window there; nullptr when not ours
backend::NativeWindow* GetNativeWindow(HWND hwnd);

// Update regions.
bool InvalidateRect(HWND hwnd, const TRect* rect, bool erase);  // nullptr: the whole client area
bool ValidateRect(HWND hwnd, const TRect* rect);
bool GetUpdateRect(HWND hwnd, TRect& rect);
bool UpdateWindow(HWND hwnd);  // paints now if anything is invalid

// Capture and cursors.
HWND SetCapture(HWND hwnd);
bool ReleaseCapture();
HWND GetCapture();
bool GetCursorPos(TPoint& p);
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR LoadCursorResource(int id);  // nullptr when the executable holds no such cursor
// The cursor enlarged for a window drawn larger by scale, as far as the display shows pointer shapes
// that large; the cursor as stored when scale does not enlarge.
HCURSOR LoadCursorResource(int id, ScaleFactor scale);
UINT GetDoubleClickTime();  // 500 ms; double clicks lie within a 4 x 4 pixel square

// The keyboard focus: the window that key messages go to. Setting it sends WM_KILLFOCUS to the window
// that had it, then WM_SETFOCUS to the new one (wParam: the other window). A top-level window that
// loses the display's keyboard keeps its focus window for when it comes back.
HWND SetFocus(HWND hwnd);  // nullptr: no window has the focus
HWND GetFocus();
// The state of a key as the last key message found it: the high bit set while it is down (VK_SHIFT,
// VK_CONTROL: while the modifier was held).
std::int16_t GetKeyState(int vk);

// The message queue.
bool PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);
bool PeekMessage(MSG& msg, bool remove);  // posted messages, then input, then paints
bool GetMessage(MSG& msg);                // blocks; false for WM_QUIT
bool WaitMessage();                       // blocks until a message waits; false when none ever will
LRESULT DispatchMessage(const MSG& msg);
LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// Forgets every window and message: the state a new program starts with (tests use it).
void ResetWindowSystem();

}  // namespace win
