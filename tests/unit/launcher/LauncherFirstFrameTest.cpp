// The launcher's first frame as the build coded it (tools/framecode): the very pixels the window
// paints first, shown before it paints where the display takes it, and the window's own paint
// where anything could make it differ.
#include <memory>
#include <optional>
#include <vector>

#include "LauncherFixture.h"
#include "app/BuildFirstFrame.h"

namespace {

using testing_support::LauncherTest;

std::vector<win::Pixel> PixelsOf(const win::Surface& s) { return {s.Pixels().begin(), s.Pixels().end()}; }

std::vector<win::Pixel> Decoded(const win::backend::CodedFrame& frame) {
    win::Surface surface;
    win::backend::DrawCodedFrame(frame, surface);
    return PixelsOf(surface);
}

TEST_F(LauncherTest, TheBuildsCodedFrameIsTheWindowsFirstPaint) {
    ASSERT_GT(kBuildFirstFrame.width, 0) << "this build drew no first frame";
    EXPECT_EQ(kBuildFirstFrame.width, window->screen.Width());
    EXPECT_EQ(kBuildFirstFrame.height, window->screen.Height());
    EXPECT_EQ(Decoded(kBuildFirstFrame), PixelsOf(window->screen));
    EXPECT_TRUE(win::backend::HoldsCodedFrame(window->screen, kBuildFirstFrame));
    // One pixel off, in a rectangle or in the frame's own colour, and it is another picture.
    for (const win::TPoint at : {win::TPoint{0, 0}, win::TPoint{kBuildFirstFrame.colours[0].rects[0].x,
                                                                kBuildFirstFrame.colours[0].rects[0].y}}) {
        win::Surface changed = window->screen;
        changed.Set(at.X, at.Y, changed.At(at.X, at.Y) ^ 1);
        EXPECT_FALSE(win::backend::HoldsCodedFrame(changed, kBuildFirstFrame)) << at.X << "," << at.Y;
    }
}

// The launcher as it first shows, on a display that takes coded frames or one that does not; the
// pointer comes to entry 1 before the window paints when asked.
struct Session {
    explicit Session(bool coded, bool pointerBeforeThePaint = false, int dpi = 96) {
        auto backend = std::make_unique<win::backend::HeadlessBackend>(win::TSize{1024, 768}, dpi);
        headless = backend.get();
        headless->TakeCodedFrames(coded);
        platform.emplace(std::move(backend));
        launcher::RegisterLauncherClasses();
        launcher::UseBuildFirstFrame(&kBuildFirstFrame);
        vcl::Application->CreateForm(launcher::Form1);
        launcher::Form1->Show();
        window = static_cast<win::backend::HeadlessWindow*>(win::GetNativeWindow(launcher::Form1->Handle()));
        if (pointerBeforeThePaint) MoveToEntry1();
        vcl::Application->ProcessMessages();
    }
    ~Session() {
        launcher::UseBuildFirstFrame(nullptr);
        platform.reset();
    }
    void MoveToEntry1() {
        const win::TRect c = window->ClientOnScreen();
        headless->MovePointer(c.Left + 300, c.Top + 95);
    }
    std::vector<win::Pixel> Shown() const { return PixelsOf(window->screen); }

    std::optional<vcl::Platform> platform;
    win::backend::HeadlessBackend* headless = nullptr;
    win::backend::HeadlessWindow* window = nullptr;
};

std::vector<win::Pixel> UsualLook(bool entry1Lit) {
    Session usual(false, entry1Lit);
    EXPECT_EQ(usual.window->codedFramesShown, 0);
    return usual.Shown();
}

TEST(CodedFirstFrame, GoesOutBeforeThePaintAndThePaintOfItsPixelsIsNotSentAgain) {
    const auto usualFirst = UsualLook(false), usualLit = UsualLook(true);
    Session s(true);
    EXPECT_EQ(s.window->codedFramesShown, 1);
    EXPECT_EQ(s.window->presented.size(), 1u) << "the paint of the same pixels was presented again";
    EXPECT_EQ(s.Shown(), usualFirst);
    s.MoveToEntry1();
    vcl::Application->ProcessMessages();
    EXPECT_GT(s.window->presented.size(), 1u);
    EXPECT_EQ(s.Shown(), usualLit)
        << "what the window paints after the coded frame does not reach the screen";
}

// An event between the coded frame and the end of the paint may change what is drawn: the paint is
// presented then.
TEST(CodedFirstFrame, AnEventBeforeThePaintEndsHasThePaintPresented) {
    const auto usualLit = UsualLook(true);
    Session s(true, true);
    EXPECT_EQ(s.window->codedFramesShown, 1);
    EXPECT_EQ(s.Shown(), usualLit);
}

TEST(CodedFirstFrame, AScaledLauncherPaintsItsFirstFrameItself) {
    Session s(true, false, 144);
    EXPECT_EQ(s.window->codedFramesShown, 0);
    EXPECT_GT(s.window->screen.Width(), kBuildFirstFrame.width);
}

}  // namespace
