// Helpers shared by the message box tests. A message box blocks in its own loop, so the tests act from
// inside it: ScriptedDisplay runs the test's next step each time the loop waits for input, when
// everything queued before has been handled, painted and presented. What the box drew is found by
// its pixels, never by asking the code where it put things.
#pragma once
#include <gtest/gtest.h>
#include <algorithm>

#include <deque>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "win/Gdi.h"
#include "win/MessageBox.h"
#include "win/Window.h"
#include "win/backend/headless/Headless.h"

namespace win::test {

constexpr Pixel kFace = PixelFromColorRef(RGB(192, 192, 192));
constexpr Pixel kBlack = 0x000000;
constexpr Pixel kWhite = 0xFFFFFF;
constexpr Pixel kStopRed = 0xFF0000;

// The headless display, with a script of steps to run while the program waits for input.
class ScriptedDisplay final : public backend::Backend {
public:
    explicit ScriptedDisplay(int dpi = 96)
        : headless_(std::make_unique<backend::HeadlessBackend>(TSize{1024, 768}, dpi)) {}
    backend::HeadlessBackend& Screen() { return *headless_; }
    void Then(std::function<void()> step) { steps_.push_back(std::move(step)); }
    // Waits that found no step left: the box was still up after the script ran out.
    int WaitsAfterScript() const { return waitsAfterScript_; }

    std::unique_ptr<backend::NativeWindow> CreateNativeWindow(const backend::WindowParams& p) override {
        return headless_->CreateNativeWindow(p);
    }
    bool WaitEvent(backend::Event& event) override {
        if (steps_.empty()) {
            ++waitsAfterScript_;
            return headless_->WaitEvent(event);
        }
        auto step = std::move(steps_.front());
        steps_.pop_front();
        step();
        if (headless_->WaitEvent(event)) return true;
        // The step gave no input, but may have posted or invalidated: a no-op event (an exposure of
        // no window) makes the loop look again.
        event = {};
        event.kind = backend::EventKind::Expose;
        return true;
    }
    bool PollEvent(backend::Event& event) override { return headless_->PollEvent(event); }
    TSize ScreenSize() override { return headless_->ScreenSize(); }
    int ScreenDpi() override { return headless_->ScreenDpi(); }
    void Flush() override {}

private:
    std::unique_ptr<backend::HeadlessBackend> headless_;
    std::deque<std::function<void()>> steps_;
    int waitsAfterScript_ = 0;
};

// Records the messages a window receives and otherwise behaves like a plain window.
// Records the messages of the windows it serves; it destroys them when it goes, so that no window
// outlives the recorder it sends to.
class MessageRecorder final : public WindowProcTarget {
public:
    MessageRecorder() = default;
    MessageRecorder(const MessageRecorder&) = delete;
    MessageRecorder& operator=(const MessageRecorder&) = delete;
    ~MessageRecorder() {
        for (HWND w : windows_) DestroyWindow(w);
    }
    LRESULT WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override {
        if (std::find(windows_.begin(), windows_.end(), hwnd) == windows_.end()) windows_.push_back(hwnd);
        if (msg == WM_DESTROY) std::erase(windows_, hwnd);
        messages.push_back({msg, wParam});
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
    int Count(UINT msg) const {
        int n = 0;
        for (const auto& m : messages) n += m.first == msg;
        return n;
    }
    std::vector<std::pair<UINT, WPARAM>> messages;

private:
    std::vector<HWND> windows_;
};

// ----- reading pixels -----

// The bounding box of the pixels of one colour inside area (empty when there are none).
inline TRect ColorBounds(const Surface& s, Pixel p, TRect area) {
    IntersectRect(area, area, s.Bounds());
    TRect box{area.Right, area.Bottom, area.Left, area.Top};
    for (int y = area.Top; y < area.Bottom; ++y)
        for (int x = area.Left; x < area.Right; ++x)
            if (s.At(x, y) == p)
                box = {std::min(box.Left, x), std::min(box.Top, y), std::max(box.Right, x + 1),
                       std::max(box.Bottom, y + 1)};
    return IsRectEmpty(box) ? TRect{} : box;
}

inline int CountColor(const Surface& s, Pixel p, TRect area) {
    IntersectRect(area, area, s.Bounds());
    int n = 0;
    for (int y = area.Top; y < area.Bottom; ++y)
        for (int x = area.Left; x < area.Right; ++x) n += s.At(x, y) == p;
    return n;
}

// Runs of rows holding the colour inside area: the lines of a text without descenders.
inline int RowBands(const Surface& s, Pixel p, const TRect& area) {
    int bands = 0;
    bool inBand = false;
    for (int y = area.Top; y < area.Bottom; ++y) {
        bool ink = CountColor(s, p, {area.Left, y, area.Right, y + 1}) > 0;
        bands += ink && !inBand;
        inBand = ink;
    }
    return bands;
}

// The button: the lowest drawing in the box, framed in black; its frame's left column runs up to the
// top of the button.
inline TRect FindButton(const Surface& s) {
    int bottom = s.Height();
    while (bottom > 0 && CountColor(s, kFace, {0, bottom - 1, s.Width(), bottom}) == s.Width()) --bottom;
    if (bottom == 0) return {};
    TRect row = ColorBounds(s, kBlack, {0, bottom - 1, s.Width(), bottom});
    int top = bottom - 1;
    while (top > 0 && s.At(row.Left, top - 1) == kBlack) --top;
    return {row.Left, top, row.Right, bottom};
}

inline TPoint Centre(const TRect& r) { return {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2}; }

// ----- the fixture -----

class MessageBoxTest : public ::testing::Test {
protected:
    void SetUp() override { UseScreenOf(96); }
    // A fresh display of that resolution, with no windows.
    void UseScreenOf(int dpi) {
        ResetWindowSystem();
        if (display_) backend::Uninstall();
        auto display = std::make_unique<ScriptedDisplay>(dpi);
        display_ = display.get();
        backend::Install(std::move(display));
    }
    void TearDown() override {
        ResetWindowSystem();
        backend::Uninstall();
        SetMessageBoxHook({});
    }

public:  // the cases' tables act through these
    ScriptedDisplay& Display() { return *display_; }
    backend::HeadlessBackend& Screen() { return display_->Screen(); }
    // The box while it is up: the top-most window on the screen.
    backend::HeadlessWindow& Box() { return *Screen().TopWindow(); }

    // A visible top-level window at the given outer position and client size.
    HWND MakeWindow(TRect outer, WindowProcTarget* target = nullptr, bool nativeless = false) {
        CreateParams p;
        p.caption = "Owner";
        p.style = WS_POPUP | WS_CAPTION | WS_VISIBLE;
        p.x = outer.Left;
        p.y = outer.Top;
        p.width = outer.Width();
        p.height = outer.Height();
        p.nativeless = nativeless;
        p.target = target;
        return CreateWindowEx(p);
    }

    // Screen coordinates of a point of the box's client area.
    TPoint OnBox(TPoint client) {
        TRect c = Box().ClientOnScreen();
        return {c.Left + client.X, c.Top + client.Y};
    }
    TPoint ButtonCentre() { return OnBox(Centre(FindButton(Box().screen))); }

    void Press(TPoint at) {
        Screen().MovePointer(at.X, at.Y);
        Screen().Press(1);
    }
    void Release(TPoint at) {
        Screen().MovePointer(at.X, at.Y);
        Screen().Release(1);
    }
    void Click(TPoint at) {
        Press(at);
        Release(at);
    }

private:
    ScriptedDisplay* display_ = nullptr;
};

}  // namespace win::test
