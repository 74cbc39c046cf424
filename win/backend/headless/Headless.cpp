// The headless backend.
#include "win/backend/headless/Headless.h"

#include <algorithm>

#include "win/base/Codes.h"

namespace win::backend {

// The position is copied out of the parameters because MoveTo changes it later, while params keeps
// what the window was created with. The screen buffer stands for the display's pixels and takes
// the client size, without the frame.
HeadlessWindow::HeadlessWindow(HeadlessBackend* backend, const WindowParams& p)
    : params(p), title(p.title), outerX(p.x), outerY(p.y), frame(backend->frame_), backend_(backend) {
    screen.Resize(p.clientWidth, p.clientHeight);
}

// The backend keeps plain pointers to its windows, in its list, its pointer and keyboard state and
// its queued events. It must therefore outlive every window it created.
HeadlessWindow::~HeadlessWindow() { backend_->Forget(this); }

void HeadlessWindow::SetClientSize(int width, int height) { screen.Resize(width, height); }

void HeadlessWindow::MoveTo(int x, int y) {
    outerX = x;
    outerY = y;
}

// A window shown under the pointer has it, as a window the X server maps there gets an enter event.
void HeadlessWindow::Show(ShowMode mode) {
    lastShow = mode;
    // Must be set before WindowsChanged, whose hit test looks only at mapped windows.
    mapped = mode != ShowMode::MinimizedNoActivate;
    backend_->WindowsChanged();
}

// Each rectangle is clipped to both the surface and the screen, so the two may differ in size.
// With a surface 100 wide and a screen 110 wide, a rectangle spanning 90 to 120 is copied and
// recorded as 90 to 100; one left empty is not recorded.
void HeadlessWindow::Present(const Surface& surface, std::span<const TRect> dirty) {
    for (const TRect& r : dirty) {
        TRect c;
        if (!IntersectRect(c, r, surface.Bounds()) || !IntersectRect(c, c, screen.Bounds())) continue;
        for (int y = c.Top; y < c.Bottom; ++y)
            std::copy(surface.Row(y) + c.Left, surface.Row(y) + c.Right, screen.Row(y) + c.Left);
        presented.push_back(c);
    }
}

// A coded frame is taken only as the first thing shown and only at the exact client size. On false
// the screen is untouched. On success the whole screen counts as presented, which also refuses a
// second coded frame.
bool HeadlessWindow::PresentCodedFrame(const CodedFrame& coded) {
    if (!backend_->takesCodedFrames_ || !presented.empty() || coded.width != screen.Width() ||
        coded.height != screen.Height())
        return false;
    DrawCodedFrame(coded, screen);
    presented.push_back(screen.Bounds());
    ++codedFramesShown;
    return true;
}

namespace {
HeadlessBackend*& InstalledHeadless() {
    static HeadlessBackend* current = nullptr;
    return current;
}
}  // namespace

HeadlessBackend::HeadlessBackend(TSize screen, int dpi) : screen_(screen), dpi_(dpi) {
    InstalledHeadless() = this;
}

HeadlessBackend::~HeadlessBackend() {
    // A backend constructed later has already replaced this one, and its registration must
    // survive.
    if (InstalledHeadless() == this) InstalledHeadless() = nullptr;
}

HeadlessBackend* Headless() { return Installed() ? InstalledHeadless() : nullptr; }

std::unique_ptr<NativeWindow> HeadlessBackend::CreateNativeWindow(const WindowParams& params) {
    auto w = std::make_unique<HeadlessWindow>(this, params);
    // Creation order serves as the z-order, bottom to top: TopWindow and WindowAt both prefer the
    // window created last. The caller owns the window; the list only refers to it.
    windows_.push_back(w.get());
    return w;
}

void HeadlessBackend::Forget(HeadlessWindow* w) {
    std::erase(windows_, w);
    if (pointerIn_ == w) pointerIn_ = nullptr;
    if (grab_ == w) grab_ = nullptr;
    if (keyboard_ == w) keyboard_ = nullptr;
    // As the X server's events for a destroyed window find no window, nothing reports on this one.
    events_.erase_if([w](const Event& e) { return e.window == w; });
}

// Hands out events in the order they were queued; with none waiting, event is left unchanged.
bool HeadlessBackend::PollEvent(Event& event) {
    if (events_.empty()) return false;
    event = events_.front();
    events_.pop_front();
    return true;
}

std::vector<HeadlessWindow*> HeadlessBackend::Windows() const {
    std::vector<HeadlessWindow*> mapped;
    for (HeadlessWindow* w : windows_)
        if (w->mapped) mapped.push_back(w);
    return mapped;
}

HeadlessWindow* HeadlessBackend::TopWindow() const {
    auto mapped = Windows();
    return mapped.empty() ? nullptr : mapped.back();
}

HeadlessWindow* HeadlessBackend::WindowAt(int x, int y) const {
    for (auto it = windows_.rbegin(); it != windows_.rend(); ++it)
        if ((*it)->mapped && PtInRect((*it)->ClientOnScreen(), {x, y})) return *it;
    return nullptr;
}

namespace {
std::uint32_t ButtonFlag(int button) {
    // Any other button has no flag, so a press of button 4 still grabs and queues an event but
    // leaves buttons_ unchanged.
    return button == 1 ? MK_LBUTTON : button == 2 ? MK_MBUTTON : button == 3 ? MK_RBUTTON : 0;
}
}  // namespace

// Pointer events carry the buttons held before them, as X events do.
Event HeadlessBackend::PointerEvent(EventKind kind, HeadlessWindow* w) const {
    Event e;
    e.kind = kind;
    e.window = w;
    e.screenX = pointerX_;
    e.screenY = pointerY_;
    TRect client = w->ClientOnScreen();
    e.x = pointerX_ - client.Left;
    e.y = pointerY_ - client.Top;
    e.time = now_;
    e.buttons = buttons_;
    return e;
}

void HeadlessBackend::WindowsChanged() {
    if (!grab_ && !grabbedByOther_) Cross(WindowAt(pointerX_, pointerY_));
}

// Entering is reported as a motion, after the old window's leave. Nothing is queued when the
// window stays the same.
void HeadlessBackend::Cross(HeadlessWindow* under) {
    if (pointerIn_ && pointerIn_ != under) events_.push_back(PointerEvent(EventKind::Leave, pointerIn_));
    if (under && under != pointerIn_) events_.push_back(PointerEvent(EventKind::Motion, under));
    pointerIn_ = under;
}

void HeadlessBackend::MovePointer(int x, int y) {
    // Recorded even during another client's grab, since UngrabByOther looks up the window at this
    // position.
    pointerX_ = x;
    pointerY_ = y;
    if (grabbedByOther_) return;  // the grabbing client sees the motion
    HeadlessWindow* under = WindowAt(x, y);
    if (pointerIn_ && pointerIn_ != under) events_.push_back(PointerEvent(EventKind::Leave, pointerIn_));
    pointerIn_ = under;
    // While a button is held the grabbing window gets the motion wherever the pointer is.
    if (HeadlessWindow* target = grab_ ? grab_ : under)
        events_.push_back(PointerEvent(EventKind::Motion, target));
}

void HeadlessBackend::Press(int button) {
    HeadlessWindow* target = grab_ ? grab_ : pointerIn_;
    if (grabbedByOther_) target = nullptr;
    // Built before the flag is set: a left press with nothing held carries 0, and its release
    // carries MK_LBUTTON.
    Event e = target ? PointerEvent(EventKind::ButtonDown, target) : Event{};
    buttons_ |= ButtonFlag(button);
    if (!target) return;
    grab_ = target;
    e.button = button;
    events_.push_back(e);
}

void HeadlessBackend::Release(int button) {
    // Chosen before the grab can end, so a release outside the window still reaches the one that
    // took the press. The grab lasts until the last flagged button is up.
    HeadlessWindow* target = grab_ ? grab_ : pointerIn_;
    if (grabbedByOther_) target = nullptr;
    Event e = target ? PointerEvent(EventKind::ButtonUp, target) : Event{};
    buttons_ &= ~ButtonFlag(button);
    if (buttons_ == 0) grab_ = nullptr;
    if (!target) return;
    e.button = button;
    events_.push_back(e);
}

// Changes the button state without queuing an event, so the program is never told of the release.
void HeadlessBackend::ReleaseUnseen(int button) {
    buttons_ &= ~ButtonFlag(button);
    if (buttons_ == 0) grab_ = nullptr;
}

void HeadlessBackend::PushKey(EventKind kind, std::uint32_t vk, std::uint32_t modifiers, bool alt) {
    // Until FocusKeyboard names a window, keys go to the top mapped one. Once it was called with
    // nullptr, they are dropped.
    HeadlessWindow* target = keyboard_ ? keyboard_ : TopWindow();
    if (!target || keyboardElsewhere_) return;
    Event e;
    e.kind = kind;
    e.window = target;
    e.key = vk;
    e.modifiers = modifiers;
    e.alt = alt;
    e.time = now_;
    events_.push_back(e);
}

void HeadlessBackend::KeyDown(std::uint32_t vk, std::uint32_t modifiers, bool alt) {
    PushKey(EventKind::KeyDown, vk, modifiers, alt);
}

void HeadlessBackend::KeyUp(std::uint32_t vk, std::uint32_t modifiers, bool alt) {
    PushKey(EventKind::KeyUp, vk, modifiers, alt);
}

void HeadlessBackend::Key(std::uint32_t vk, bool alt) {
    KeyDown(vk, 0, alt);
    KeyUp(vk, 0, alt);
}

void HeadlessBackend::FocusKeyboard(NativeWindow* window) {
    auto* w = static_cast<HeadlessWindow*>(window);
    // With no keyboard window yet, a first nullptr call still passes, to set keyboardElsewhere_,
    // but queues nothing.
    if (w == keyboard_ && keyboardElsewhere_ == !w) return;
    Event e;
    if (keyboard_) {
        e.kind = EventKind::FocusLost;
        e.window = keyboard_;
        events_.push_back(e);
    }
    keyboard_ = w;
    keyboardElsewhere_ = !w;
    if (w) {
        e.kind = EventKind::FocusGained;
        e.window = w;
        events_.push_back(e);
    }
}

// The window is told it lost the pointer; the pointer is then over whatever lies beneath.
void HeadlessBackend::UnmapByOther(NativeWindow* window) {
    auto* w = static_cast<HeadlessWindow*>(window);
    w->mapped = false;
    if (grab_ == w) grab_ = nullptr;
    events_.push_back(PointerEvent(EventKind::PointerLost, w));
    // Cleared before WindowsChanged, or Cross would queue a leave on top of the pointer loss.
    if (pointerIn_ == w) pointerIn_ = nullptr;
    WindowsChanged();
}

// Mapped again, the window has lost what it showed and is asked to show it again.
void HeadlessBackend::MapByOther(NativeWindow* window) {
    auto* w = static_cast<HeadlessWindow*>(window);
    w->mapped = true;
    w->screen.Fill(w->screen.Bounds(), 0);
    Event expose;
    expose.kind = EventKind::Expose;
    expose.window = w;
    expose.rect = w->screen.Bounds();
    // Queued ahead of any motion that WindowsChanged adds for a window now under the pointer.
    events_.push_back(expose);
    WindowsChanged();
}

void HeadlessBackend::GrabByOther() {
    // Read before both fields are cleared. Button flags stay, and Press and Release keep updating
    // them during the foreign grab without queuing events.
    HeadlessWindow* holder = grab_ ? grab_ : pointerIn_;
    grab_ = nullptr;
    grabbedByOther_ = true;
    if (holder) events_.push_back(PointerEvent(EventKind::PointerLost, holder));
    pointerIn_ = nullptr;
}

// The pointer crosses back into the window it is over, if it is ours.
void HeadlessBackend::UngrabByOther() {
    grabbedByOther_ = false;
    Cross(WindowAt(pointerX_, pointerY_));
}

// Only queues the request; the window stays mapped until the program acts on it.
void HeadlessBackend::RequestClose(NativeWindow* window) {
    Event e;
    e.kind = EventKind::Close;
    e.window = window;
    events_.push_back(e);
}

void HeadlessBackend::EndSession() {
    Event e;
    e.kind = EventKind::EndSession;
    events_.push_back(e);
}

}  // namespace win::backend
