// Setup: the launcher's entry point. It prepares the application object, titles it "Setup", creates
// the launcher window as the main window and runs the message loop until that window is closed.
// The command line is ignored.
#include <cstdio>
#include <cstdlib>

#include "launcher/Main.h"
#include "vcl/Forms.h"
#include "win/MessageBox.h"
#include "win/backend/x11/X11Backend.h"

namespace {

constexpr const char* kApplicationTitle = "Setup";
constexpr const char* kApplicationErrorCaption = "Application Error";

// The last resort for an exception that escapes start-up: reported on standard error and in a
// task-modal box without owner.
void ShowApplicationError(const vcl::Exception& e) {
    std::string text = vcl::ApplicationErrorText(e);
    std::fprintf(stderr, "%s\n", text.c_str());
    win::MessageBox(nullptr, text, kApplicationErrorCaption, win::MB_OK | win::MB_ICONSTOP | win::MB_TASKMODAL);
}

std::unique_ptr<win::backend::Backend> OpenDisplay() {
    try {
        return win::backend::CreateX11Backend("");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "setup: %s\n", e.what());
        return nullptr;
    }
}

int RunLauncher() {
    using vcl::Application;
    try {
        Application->Initialize();
        Application->SetTitle(kApplicationTitle);
        Application->CreateForm(launcher::Form1);
        Application->Run();
        return EXIT_SUCCESS;
    } catch (const vcl::Exception& e) {
        ShowApplicationError(e);
        return EXIT_FAILURE;
    }
}

}  // namespace

int main() {
    auto display = OpenDisplay();
    if (!display) return EXIT_FAILURE;
    vcl::Platform platform(std::move(display));
    launcher::RegisterLauncherClasses();
    return RunLauncher();
}
