// The headless backend.
#include "win/backend/headless/Headless.h"

#include <algorithm>

namespace win::backend {

HeadlessWindow::HeadlessWindow(HeadlessBackend* backend, const WindowParams& p)
    : params(p), title(p.title), outerX(p.x), outerY(p.y), frame(backend->frame_), backend_(backend) {
    screen.Resize(p.clientWidth, p.clientHeight);
}

HeadlessWindow::~HeadlessWindow() { backend_->Forget(this); }

void HeadlessWindow::SetClientSize(int width, int height) { screen.Resize(width, height); }

void HeadlessWindow::MoveTo(int x, int y) {
    outerX = x;
    outerY = y;
}

void HeadlessWindow::Show(ShowMode mode) {
    lastShow = mode;
    mapped = mode != ShowMode::MinimizedNoActivate;
}

void HeadlessWindow::Present(const Surface& surface, std::span<const TRect> dirty) {
    for (const TRect& r : dirty) {
        TRect c;
        if (!IntersectRect(c, r, surface.Bounds()) || !IntersectRect(c, c, screen.Bounds())) continue;
        for (int y = c.Top; y < c.Bottom; ++y)
            std::copy(surface.Row(y) + c.Left, surface.Row(y) + c.Right, screen.Row(y) + c.Left);
        presented.push_back(c);
    }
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
    if (InstalledHeadless() == this) InstalledHeadless() = nullptr;
}

HeadlessBackend* Headless() { return Installed() ? InstalledHeadless() : nullptr; }

std::unique_ptr<NativeWindow> HeadlessBackend::CreateNativeWindow(const WindowParams& params) {
    auto w = std::make_unique<HeadlessWindow>(this, params);
    windows_.push_back(w.get());
    return w;
}

void HeadlessBackend::Forget(HeadlessWindow* w) {
    std::erase(windows_, w);
    if (pointerIn_ == w) pointerIn_ = nullptr;
    if (grab_ == w) grab_ = nullptr;
}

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
    return e;
}

void HeadlessBackend::MovePointer(int x, int y) {
    pointerX_ = x;
    pointerY_ = y;
    HeadlessWindow* under = WindowAt(x, y);
    if (pointerIn_ && pointerIn_ != under) events_.push_back(PointerEvent(EventKind::Leave, pointerIn_));
    pointerIn_ = under;
    // While a button is held the grabbing window gets the motion wherever the pointer is.
    if (HeadlessWindow* target = grab_ ? grab_ : under) events_.push_back(PointerEvent(EventKind::Motion, target));
}

void HeadlessBackend::Press(int button) {
    HeadlessWindow* target = grab_ ? grab_ : pointerIn_;
    buttons_ |= 1 << button;
    if (!target) return;
    grab_ = target;
    Event e = PointerEvent(EventKind::ButtonDown, target);
    e.button = button;
    events_.push_back(e);
}

void HeadlessBackend::Release(int button) {
    HeadlessWindow* target = grab_ ? grab_ : pointerIn_;
    buttons_ &= ~(1 << button);
    if (buttons_ == 0) grab_ = nullptr;
    if (!target) return;
    Event e = PointerEvent(EventKind::ButtonUp, target);
    e.button = button;
    events_.push_back(e);
}

void HeadlessBackend::Key(std::uint32_t vk) {
    HeadlessWindow* target = TopWindow();
    if (!target) return;
    Event e;
    e.kind = EventKind::KeyDown;
    e.window = target;
    e.key = vk;
    e.time = now_;
    events_.push_back(e);
}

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
