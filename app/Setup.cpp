// Setup: the launcher's entry point. It prepares the application object, gives it the taskbar title of
// the launcher description ("Setup" for the stock launcher), creates the launcher window as the main
// window and runs the message loop until that window is closed. The command line is ignored. The
// one difference between the systems is the display it opens: the X server, or the Win32 desktop.
#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>
#include <utility>

#include "app/BuildFirstFrame.h"
#include "launcher/Main.h"
#include "vcl/Forms.h"
#include "win/MessageBox.h"
#ifdef _WIN32
#include "win/backend/win32/Win32Backend.h"
#else
#include "win/backend/x11/X11Backend.h"
#endif

namespace {

constexpr const char* kApplicationErrorCaption = "Application Error";

// A parent may start us with standard input, output or error closed. The descriptors opened next
// (the signal pipe, the X socket) would take those numbers, and what is meant for standard error would
// go into the X connection; /dev/null holds the places instead.
void OpenMissingStandardDescriptors() {
#ifndef _WIN32
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (fcntl(fd, F_GETFD) != -1) continue;
        const int opened = open("/dev/null", O_RDWR);  // the lowest free number: fd itself
        if (opened > STDERR_FILENO) close(opened);
    }
#endif
}

// Returns the report's text after writing it to standard error, where it is the whole report when no
// box can be shown.
std::string ReportOnStandardError(std::exception_ptr error) noexcept {
    try {
        std::string text = vcl::ApplicationErrorText(std::move(error));
        std::fprintf(stderr, "%s\n", text.c_str());
        return text;
    } catch (...) {
        std::fputs("setup: an error escaped start-up and could not be described\n", stderr);
        return {};
    }
}

// The last resort for an exception that escapes start-up, of whatever type: reported on standard
// error and in a task-modal box without owner. Showing the box may fail in turn (out of memory); the
// line on standard error is written first and is the report then.
void ShowApplicationError(std::exception_ptr error) noexcept {
    const std::string text = ReportOnStandardError(std::move(error));
    if (text.empty()) return;
    try {
        win::MessageBox(nullptr, text, kApplicationErrorCaption,
                        win::MB_OK | win::MB_ICONSTOP | win::MB_TASKMODAL);
    } catch (...) {
        std::fputs("setup: the error box could not be shown\n", stderr);
    }
}

std::unique_ptr<win::backend::Backend> OpenDisplay() {
    try {
#ifdef _WIN32
        return win::backend::CreateWin32Backend();
#else
        return win::backend::CreateX11Backend("");
#endif
    } catch (const std::exception& e) {
        std::fprintf(stderr, "setup: %s\n", e.what());
        return nullptr;
    }
}

int RunLauncher() {
    using vcl::Application;
    try {
        launcher::RegisterLauncherClasses();
        launcher::UseBuildFirstFrame(&kBuildFirstFrame);
        Application->Initialize();
        Application->SetTitle(launcher::kTaskbarTitle);
        Application->CreateForm(launcher::Form1);
        Application->Run();
        return EXIT_SUCCESS;
    } catch (...) {
        ShowApplicationError(std::current_exception());
        return EXIT_FAILURE;
    }
}

}  // namespace

int main() {
    OpenMissingStandardDescriptors();
    auto display = OpenDisplay();
    if (!display) return EXIT_FAILURE;
    try {
        vcl::Platform platform(std::move(display));
        return RunLauncher();
    } catch (...) {
        // The platform itself could not be set up (out of memory): there is nothing to show a box
        // with, so standard error carries the report alone.
        ReportOnStandardError(std::current_exception());
        return EXIT_FAILURE;
    }
}
