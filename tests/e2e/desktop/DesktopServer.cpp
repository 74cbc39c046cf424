// The desktop harness (see DesktopServer.h).
#include "DesktopServer.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <X11/extensions/XTest.h>
#include <X11/extensions/Xfixes.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace desktop {
namespace {

// A request about a window that has just gone, or pixels off the screen, fails; the test notices by
// what it reads back, so the error must not end the test process.
int IgnoreError(Display*, XErrorEvent*) { return 0; }

// This folder's server: longer limits than the shared ones, openbox under an empty home, and openbox
// left to the constructor so that the resources come first.
e2e::XTestServerOptions SharedOptions(const ServerOptions& options) {
    return {.screen = options.screen, .emptyHome = true, .startLimit = 30s};
}

}  // namespace

XServer::XServer(ServerOptions options) : server_(SharedOptions(options)) {
    XSetErrorHandler(IgnoreError);
    Display* client = server_.Client();
    // Ping answers come back on the root.
    XSelectInput(client, DefaultRootWindow(client), SubstructureNotifyMask);
    // XFixes wants its version agreed before the cursor is asked for; XTest must be there.
    int major = 5, minor = 0, event = 0, error = 0;
    if (!XFixesQueryExtension(client, &event, &error) || !XFixesQueryVersion(client, &major, &minor))
        throw std::runtime_error("the test's Xvfb has no XFixes");
    if (!XTestQueryExtension(client, &event, &error, &major, &minor))
        throw std::runtime_error("the test's Xvfb has no XTest");
    if (!options.resources.empty()) {
        XChangeProperty(client, DefaultRootWindow(client), XA_RESOURCE_MANAGER, XA_STRING, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(options.resources.data()),
                        static_cast<int>(options.resources.size()));
        XSync(client, False);
    }
    if (options.windowManager) server_.StartWindowManager();
}

Launcher::Launcher(const XServer& server, std::vector<std::string> wrapper) {
    std::vector<std::string> argv = std::move(wrapper);
    argv.push_back(SETUP_PROGRAM);
    const std::string output = outputDir_.Path() + "/output.txt";
    process_ = e2e::StartProgram(argv, {.dir = dir_.Path(), .display = server.Name(), .output = output});
}

std::string Launcher::Output() const { return e2e::ReadText(outputDir_.Path() + "/output.txt"); }

int CountColour(const std::vector<std::uint32_t>& pixels, std::uint32_t colour) {
    int n = 0;
    for (auto p : pixels) n += p == colour;
    return n;
}

Window AwaitLauncherWindow(Display* display, bool framed) {
    Window window = FindWindowByName(display, kLauncherTitle);
    if (!window) return 0;
    bool ready = WaitUntil(
        [&] {
            XWindowAttributes attributes;
            if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable)
                return false;
            if (framed && (!FrameExtents(display, window) || TopLevelAncestor(display, window) == window))
                return false;
            const Box client = RootGeometry(display, window);
            const int x =
                std::min(client.x + client.width, DisplayWidth(display, DefaultScreen(display))) - 5;
            const int y =
                std::min(client.y + client.height, DisplayHeight(display, DefaultScreen(display))) - 5;
            return ScreenPixel(display, x, y) == kWindowColour;
        },
        20s);
    return ready ? window : 0;
}

void MovePointer(Display* display, int rootX, int rootY) {
    XTestFakeMotionEvent(display, -1, rootX, rootY, CurrentTime);
    XSync(display, False);
}

void Click(Display* display, int rootX, int rootY, unsigned button) {
    MovePointer(display, rootX, rootY);
    XTestFakeButtonEvent(display, button, True, CurrentTime);
    XTestFakeButtonEvent(display, button, False, CurrentTime);
    XSync(display, False);
}

void PressKeys(Display* display, const std::vector<KeySym>& chord) {
    for (KeySym key : chord) XTestFakeKeyEvent(display, XKeysymToKeycode(display, key), True, CurrentTime);
    for (auto key = chord.rbegin(); key != chord.rend(); ++key)
        XTestFakeKeyEvent(display, XKeysymToKeycode(display, *key), False, CurrentTime);
    XSync(display, False);
}

int MulDiv(int a, int b, int c) {
    long long product = static_cast<long long>(a) * b;
    long long half = (c < 0 ? -c : c) / 2;
    bool negative = (product < 0) != (c < 0);
    long long magnitude = (product < 0 ? -product : product) + half;
    long long quotient = magnitude / (c < 0 ? -c : c);
    return static_cast<int>(negative ? -quotient : quotient);
}

}  // namespace desktop
