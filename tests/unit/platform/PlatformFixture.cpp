/*
 * Builds a program on a headless display whose controls write the mouse input they get into a log.
 * PlatformTest::SetUp makes the platform, and FormTest::SetUp then adds a form with two probes
 * that share one log, so entries of different controls keep their order. Tests move the pointer in
 * the form's client points, which are turned into screen points for the backend.
 */
#include "PlatformFixture.h"

#include <memory>

namespace platform_test {

namespace {
const char* ButtonName(vcl::TMouseButton b) { return b == vcl::mbLeft ? "L" : b == vcl::mbRight ? "R" : "M"; }
std::string At(int x, int y) { return " (" + std::to_string(x) + "," + std::to_string(y) + ")"; }
}  // namespace

// The log is borrowed and must outlive the probe.
Probe::Probe(vcl::TWinControl* parent, std::string tag, Log* log, win::TRect bounds)
    : vcl::TCustomControl(parent), tag_(std::move(tag)), log_(log) {
    SetBounds(bounds.Left, bounds.Top, bounds.Width(), bounds.Height());
    SetParent(parent);
}

void Probe::MouseDown(vcl::TMouseButton button, vcl::TShiftState, int x, int y) {
    log_->push_back(tag_ + ".down " + ButtonName(button) + At(x, y));
}
void Probe::MouseUp(vcl::TMouseButton button, vcl::TShiftState, int x, int y) {
    log_->push_back(tag_ + ".up " + ButtonName(button) + At(x, y));
}
void Probe::Click() {
    // Logged before the throw, so a failing click still leaves its entry.
    log_->push_back(tag_ + ".click");
    if (throwOnClick) throw vcl::EInvalidOperation("Cannot click here");
}
void Probe::DblClick() { log_->push_back(tag_ + ".dbl"); }
void Probe::CMMouseEnter(vcl::TMessage& m) {
    log_->push_back(tag_ + ".enter");
    vcl::TCustomControl::CMMouseEnter(m);
}
void Probe::CMMouseLeave(vcl::TMessage& m) {
    log_->push_back(tag_ + ".leave");
    vcl::TCustomControl::CMMouseLeave(m);
}

void PlatformTest::SetUp() {
    auto backend = std::make_unique<win::backend::HeadlessBackend>(win::TSize{1024, 768}, 96);
    // Taken before the move below empties the unique_ptr.
    headless = backend.get();
    platform.emplace(std::move(backend));
    vcl::Application->SetTitle("Setup");
}

void PlatformTest::TearDown() {
    // A hook may refer to a test's locals, so it must not stay for the next test.
    win::SetMessageBoxHook({});
    platform.reset();
}

void FormTest::SetUp() {
    PlatformTest::SetUp();
    vcl::Application->CreateForm(form);
    form->SetBounds(50, 60, 320, 240);
    a = new Probe(form, "A", &log, win::Bounds(10, 10, 50, 30));
    b = new Probe(form, "B", &log, win::Bounds(100, 10, 50, 30));
    form->Show();
    Pump();
    window = static_cast<win::backend::HeadlessWindow*>(win::GetNativeWindow(form->Handle()));
    ASSERT_NE(window, nullptr);
}

win::TPoint FormTest::ScreenOf(int x, int y) const {
    // Read afresh on each call, so the result follows the window if it moves.
    win::TRect c = window->ClientOnScreen();
    return {c.Left + x, c.Top + y};
}

void FormTest::MoveTo(int x, int y) {
    win::TPoint p = ScreenOf(x, y);
    headless->MovePointer(p.X, p.Y);
}

}  // namespace platform_test
