// The X error handlers (see X11Errors.h).
#include "win/backend/x11/X11Errors.h"

#include <X11/Xproto.h>

#include <cstdio>
#include <cstdlib>
#include <string>

// libX11 has a per-connection exit handler from 1.7 on. It is referenced weakly, so that the program
// also starts on libX11 1.6, where it stays null and the process-wide handler alone ends the program.
extern "C" void XSetIOErrorExitHandler(Display*, void (*)(Display*, void*), void*) __attribute__((weak));

namespace win::backend::x11 {
namespace {

struct ExpectedError {
    int request;  // 0: any request
    int error;
};

// Errors the backend provokes on purpose or cannot avoid.
constexpr ExpectedError kExpectedErrors[] = {
    // A window can vanish at any moment: a stale window manager check window, a window another client
    // destroyed, or one of ours destroyed while requests about it were still on their way.
    {0, BadWindow},
    // Presenting into a window that has just been destroyed.
    {X_PutImage, BadDrawable},
};

bool IsExpected(const XErrorEvent& error) {
    for (const ExpectedError& e : kExpectedErrors)
        if (e.error == error.error_code && (e.request == 0 || e.request == error.request_code)) return true;
    return false;
}

std::string RequestName(Display* display, int request) {
    char name[128] = "";
    std::string code = std::to_string(request);
    XGetErrorDatabaseText(display, "XRequest", code.c_str(), "", name, sizeof name);
    return name[0] ? name : "an extension request";
}

int ReportError(Display* display, XErrorEvent* error) {
    if (IsExpected(*error)) return 0;
    char text[256] = "";
    XGetErrorText(display, error->error_code, text, sizeof text);
    std::fprintf(stderr, "setup: X error: %s; request %d (%s), minor code %d, resource 0x%lx\n", text,
                 error->request_code, RequestName(display, error->request_code).c_str(), error->minor_code,
                 error->resourceid);
    return 0;
}

[[noreturn]] void LoseConnection(Display* display) {
    std::fprintf(stderr, "setup: lost the connection to the X server (display %s)\n", DisplayString(display));
    std::_Exit(1);  // no destructors: they would talk to the server that has gone
}

int OnIoError(Display* display) { LoseConnection(display); }

void OnIoErrorExit(Display* display, void*) { LoseConnection(display); }

}  // namespace

void InstallErrorHandlers(Display* display) {
    XSetErrorHandler(ReportError);
    XSetIOErrorHandler(OnIoError);
    if (XSetIOErrorExitHandler) XSetIOErrorExitHandler(display, OnIoErrorExit, nullptr);
}

}  // namespace win::backend::x11
