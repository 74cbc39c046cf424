// The one small interface between the window tree and a display: native top-level windows that
// present a Surface, and a stream of native input events. Child windows, painting, hit testing,
// capture and double clicks all live above this line, in win/; a backend only translates.
#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "win/base/Surface.h"
#include "win/base/Types.h"

namespace win::backend {

enum class ShowMode { Normal, Maximized, MinimizedNoActivate };

// A pointer image: pixels row by row, 0 transparent, 1 black, 2 white (what a 1-bit cursor with mask
// can show); the hot spot is the active point.
struct CursorImage {
    int width = 0;
    int height = 0;
    int hotX = 0;
    int hotY = 0;
    std::vector<std::uint8_t> pixels;
};

// A window icon: 0xAARRGGBB pixels, alpha 0 where the icon's mask is transparent.
struct IconImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> argb;
};

struct WindowParams {
    std::string title;    // Latin-1 caption shown in the title bar
    std::string appName;  // Latin-1 application title: the icon name and WM_CLASS, shown by taskbars
    int x = 0;            // outer top-left corner on the screen
    int y = 0;
    int clientWidth = 1;
    int clientHeight = 1;
    bool fixedSize = false;  // a dialog frame: no resizing, no minimise or maximise, close button only
    bool modal = false;      // a message box: modal to its owner
    Pixel background = 0;    // what the window paints where it has nothing drawn (a form's colour)
    class NativeWindow* owner = nullptr;  // transient-for
};

// A window's first frame drawn at build time (the launcher's, by tools/framecode), coded as the
// frame's one colour and, for each other colour, the rectangles it fills: a few tens of kilobytes
// where the pixels are 757, and the display fills them itself.
struct FrameRect {
    std::int16_t x, y;
    std::uint16_t width, height;
};
struct FrameColour {
    Pixel colour;
    std::span<const FrameRect> rects;
};
struct CodedFrame {
    int width = 0;
    int height = 0;
    Pixel background = 0;
    std::span<const FrameColour> colours;
};
// The frame's pixels, as a surface of its size holds them.
void DrawCodedFrame(const CodedFrame& frame, Surface& surface);
// True when the surface holds just the frame's pixels.
bool HoldsCodedFrame(const Surface& surface, const CodedFrame& frame);

struct FrameExtents {
    int left = 0;
    int right = 0;
    int top = 0;
    int bottom = 0;
};

class NativeWindow {
public:
    virtual ~NativeWindow() = default;
    virtual void SetTitle(std::string_view latin1) = 0;
    virtual void SetClientSize(int width, int height) = 0;
    virtual void MoveTo(int x, int y) = 0;  // outer top-left corner
    virtual FrameExtents Frame() = 0;       // decoration sizes; zero where none is known
    // A backend may put a shown window on screen only with its first Present (or before it waits
    // for events), so that it never appears unpainted.
    virtual void Show(ShowMode mode) = 0;
    virtual void Hide() = 0;
    // Puts the given rectangles of the surface on screen.
    virtual void Present(const Surface& surface, std::span<const TRect> dirty) = 0;
    // Shows the frame as the shown window's first, when the window has presented nothing yet and the
    // backend can; false when it cannot (the window shows its first Present as usual).
    virtual bool PresentCodedFrame(const CodedFrame&) { return false; }
    virtual void SetCursor(const CursorImage* cursor) = 0;  // nullptr: the default arrow
    // The icon in each of the sizes it comes in, smallest first.
    virtual void SetIcon(std::span<const IconImage> sizes) = 0;

    void* user = nullptr;  // the window tree's own record of this window
};

enum class EventKind {
    Motion,      // the pointer moved within or into a window (or anywhere while a button is held)
    ButtonDown,  // button 1 left, 2 middle, 3 right
    ButtonUp,
    Leave,  // the pointer left the window
    // The window lost the pointer without it moving out: it was unmapped or iconified, or another
    // client grabbed the pointer. A press in progress ends without its release.
    PointerLost,
    Close,      // the window manager asks the window to close
    Expose,     // rect must be presented again
    Configure,  // the client area's top-left corner is now at (screenX, screenY); rect: that area on screen
    // key: a virtual-key code (VK_RETURN, VK_SPACE, VK_ESCAPE, ...). An auto-repeat is a further
    // KeyDown without a KeyUp between (a backend drops the releases a display sends between repeats).
    KeyDown,
    KeyUp,
    FocusGained,  // the window now receives the keyboard
    FocusLost,    // it no longer does: keys held now are released where it cannot see
    EndSession,   // the session or terminal ends the program (SIGTERM, SIGHUP)
};

struct Event {
    EventKind kind = EventKind::Motion;
    NativeWindow* window = nullptr;
    int x = 0;  // pointer in client coordinates of window
    int y = 0;
    int screenX = 0;  // pointer (or the client origin, for Configure) in screen coordinates
    int screenY = 0;
    int button = 0;
    std::uint32_t time = 0;       // milliseconds, for double clicks
    std::uint32_t modifiers = 0;  // MK_SHIFT and MK_CONTROL bits, held just before the event
    // Pointer events: the buttons held just before the event (MK_LBUTTON, MK_MBUTTON, MK_RBUTTON), as
    // the display knows them.
    std::uint32_t buttons = 0;
    std::uint32_t key = 0;
    bool alt = false;  // KeyDown, KeyUp: Alt is held
    TRect rect;
};

class Backend {
public:
    virtual ~Backend() = default;
    virtual std::unique_ptr<NativeWindow> CreateNativeWindow(const WindowParams& params) = 0;
    // Blocks until an event arrives; false when none ever will (a headless backend with nothing queued).
    virtual bool WaitEvent(Event& event) = 0;
    // Takes an event that is already waiting, without blocking.
    virtual bool PollEvent(Event& event) = 0;
    virtual TSize ScreenSize() = 0;
    virtual int ScreenDpi() = 0;  // pixels per inch of the screen
    // The part of the screen that windows may cover: without panels and docks where the window
    // manager says so, else the whole screen.
    virtual TRect WorkArea() {
        const TSize screen = ScreenSize();
        return {0, 0, screen.cx, screen.cy};
    }
    // The largest pointer shape the display shows at no more than the size asked for.
    virtual TSize BestCursorSize(TSize wanted) { return wanted; }
    virtual void Flush() = 0;  // sends what has been presented
};

// The backend the window tree uses; installed once at start-up (X11 in the program, headless in tests).
Backend& Current();
bool Installed();
void Install(std::unique_ptr<Backend> backend);
std::unique_ptr<Backend> Uninstall();

}  // namespace win::backend
