// The headless first frame (see HeadlessFrame.h).
#include "HeadlessFrame.h"

#include <map>
#include <memory>

#include "launcher/Main.h"
#include "vcl/Forms.h"
#include "win/backend/headless/Headless.h"

namespace wintest {

const Frame& HeadlessFirstFrame(int dpi, int screenWidth, int screenHeight) {
    // Keyed by dpi alone: a repeat call at 96 returns the stored frame whatever screen size it
    // passes, so callers keep to one size per resolution. Map nodes stay put, so references
    // returned earlier survive later insertions.
    static std::map<int, Frame> frames;
    if (auto it = frames.find(dpi); it != frames.end()) return it->second;
    Frame frame;
    {
        auto backend =
            std::make_unique<win::backend::HeadlessBackend>(win::TSize{screenWidth, screenHeight}, dpi);
        vcl::Platform platform(std::move(backend));
        launcher::RegisterLauncherClasses();
        vcl::Application->SetTitle(launcher::kTaskbarTitle);
        vcl::Application->CreateForm(launcher::Form1);
        launcher::Form1->Show();
        // Runs the messages pending after Show, before the pixels are read below.
        vcl::Application->ProcessMessages();
        const auto* window =
            static_cast<win::backend::HeadlessWindow*>(win::GetNativeWindow(launcher::Form1->Handle()));
        const auto pixels = window->screen.Pixels();
        // Copies the pixels while the platform still lives; the frame outlasts this block.
        frame = {window->screen.Width(), window->screen.Height(), {pixels.begin(), pixels.end()}};
    }
    return frames[dpi] = std::move(frame);
}

}  // namespace wintest
