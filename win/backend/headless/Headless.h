// The headless backend: windows are surfaces in memory on an imaginary screen. Tests drive it with
// pointer, button, key and close input (each with a time stamp) and read back what was presented,
// pixel by pixel and rectangle by rectangle. It behaves like the X server where that matters: a
// button press grabs the pointer for its window until every button is up.
#pragma once
#include <algorithm>
#include <optional>
#include <vector>

#include "win/base/Backend.h"
#include "win/base/FifoQueue.h"

namespace win::backend {

class HeadlessBackend;

class HeadlessWindow final : public NativeWindow {
public:
    HeadlessWindow(HeadlessBackend* backend, const WindowParams& params);
    ~HeadlessWindow() override;
    void SetTitle(std::string_view latin1) override { title = latin1; }
    void SetClientSize(int width, int height) override;
    void MoveTo(int x, int y) override;
    FrameExtents Frame() override { return frame; }
    void Show(ShowMode mode) override;
    void Hide() override { mapped = false; }
    void Present(const Surface& surface, std::span<const TRect> dirty) override;
    bool PresentCodedFrame(const CodedFrame& frame) override;
    void SetCursor(const CursorImage* c) override { cursor = c; }
    void SetIcon(std::span<const IconImage> sizes) override { icons.assign(sizes.begin(), sizes.end()); }

    TRect ClientOnScreen() const {
        return Bounds(outerX + frame.left, outerY + frame.top, screen.Width(), screen.Height());
    }

    WindowParams params;
    std::string title;
    int outerX = 0;
    int outerY = 0;
    FrameExtents frame;
    bool mapped = false;
    std::optional<ShowMode> lastShow;
    Surface screen;                // what is on screen: the presented pixels
    std::vector<TRect> presented;  // every rectangle presented, in order
    int codedFramesShown = 0;
    const CursorImage* cursor = nullptr;
    std::vector<IconImage> icons;

private:
    class HeadlessBackend* backend_;
};

class HeadlessBackend final : public Backend {
public:
    explicit HeadlessBackend(TSize screen = {1024, 768}, int dpi = 96);
    ~HeadlessBackend() override;

    std::unique_ptr<NativeWindow> CreateNativeWindow(const WindowParams& params) override;
    bool WaitEvent(Event& event) override { return PollEvent(event); }
    bool PollEvent(Event& event) override;
    TSize ScreenSize() override { return screen_; }
    int ScreenDpi() override { return dpi_; }
    TRect WorkArea() override { return workArea_.value_or(TRect{0, 0, screen_.cx, screen_.cy}); }
    TSize BestCursorSize(TSize wanted) override {
        return {std::min(wanted.cx, maxCursor_.cx), std::min(wanted.cy, maxCursor_.cy)};
    }
    void Flush() override {}
    // What the window manager leaves to windows, and the largest pointer shape the display shows.
    void SetWorkArea(TRect area) { workArea_ = area; }
    void SetMaxCursorSize(TSize size) { maxCursor_ = size; }

    // Input, in screen coordinates, stamped with the current time.
    void MovePointer(int x, int y);
    void Press(int button);  // 1 left, 2 middle, 3 right
    void Release(int button);
    // Keys go to the window with the keyboard focus, else to the top window (as they go to the window
    // under the pointer without a window manager); nowhere while the keyboard was given to another
    // client. modifiers: MK_SHIFT, MK_CONTROL. A KeyDown while the key is down is an auto-repeat, as
    // a held key sends.
    void KeyDown(std::uint32_t vk, std::uint32_t modifiers = 0, bool alt = false);
    void KeyUp(std::uint32_t vk, std::uint32_t modifiers = 0, bool alt = false);
    void Key(std::uint32_t vk, bool alt = false);  // pressed and released
    // What a window manager does when it gives the keyboard to a window (nullptr: to another client).
    void FocusKeyboard(NativeWindow* window);
    // What other clients and the window manager do: take a window off the screen (a button grab on it
    // ends with it) and put it back with its contents lost, or hold the pointer for a while.
    void UnmapByOther(NativeWindow* window);
    void MapByOther(NativeWindow* window);
    void GrabByOther();
    void UngrabByOther();
    // The button comes up where none of our windows sees it (the release is lost to us).
    void ReleaseUnseen(int button);
    void RequestClose(NativeWindow* window);
    void EndSession();
    void Advance(std::uint32_t ms) { now_ += ms; }
    std::uint32_t Now() const { return now_; }

    // Mapped windows, bottom to top.
    std::vector<HeadlessWindow*> Windows() const;
    HeadlessWindow* TopWindow() const;
    // The frame every new window gets (zero: no window manager).
    void SetFrame(FrameExtents frame) { frame_ = frame; }
    // Whether windows show coded first frames as a display does (they do not by default, so that a
    // window's own first paint is what its screen shows).
    void TakeCodedFrames(bool take) { takesCodedFrames_ = take; }

private:
    friend class HeadlessWindow;
    HeadlessWindow* WindowAt(int x, int y) const;
    void Forget(HeadlessWindow* w);
    Event PointerEvent(EventKind kind, HeadlessWindow* w) const;
    void PushKey(EventKind kind, std::uint32_t vk, std::uint32_t modifiers, bool alt);
    void WindowsChanged();              // a window was mapped or unmapped: the pointer may cross
    void Cross(HeadlessWindow* under);  // the pointer is now over under: leave and enter events

    TSize screen_;
    int dpi_;
    std::optional<TRect> workArea_;
    TSize maxCursor_{256, 256};
    std::uint32_t now_ = 1000;
    FrameExtents frame_;
    bool takesCodedFrames_ = false;
    std::vector<HeadlessWindow*> windows_;  // creation order; mapped ones are on screen
    FifoQueue<Event> events_;
    int pointerX_ = -1;
    int pointerY_ = -1;
    HeadlessWindow* pointerIn_ = nullptr;
    HeadlessWindow* grab_ = nullptr;
    HeadlessWindow* keyboard_ = nullptr;  // the window with the keyboard focus
    bool keyboardElsewhere_ = false;      // another client has the keyboard
    bool grabbedByOther_ = false;         // no pointer input reaches our windows meanwhile
    std::uint32_t buttons_ = 0;           // MK_LBUTTON, MK_MBUTTON, MK_RBUTTON
};

// The installed backend as the headless one (nullptr when another is installed).
HeadlessBackend* Headless();

}  // namespace win::backend
