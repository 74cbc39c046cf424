// The private X server (see XTestServer.h).
#include "XTestServer.h"

#include <poll.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

#include "XQuery.h"

namespace e2e {
namespace {

// Xvfb writes its display number and a newline to the -displayfd descriptor once it accepts clients.
std::string ReadDisplayNumber(int fd, std::chrono::milliseconds limit) {
    std::string text;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (text.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        pollfd input = {fd, POLLIN, 0};
        if (poll(&input, 1, 100) <= 0) continue;
        char buffer[32];
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n <= 0) break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    if (text.find('\n') == std::string::npos) throw std::runtime_error("Xvfb did not start");
    return text.substr(0, text.find('\n'));
}

// Openbox names itself on the root before it handles requests: it is ready when it answers one.
bool AnswersFrameRequests(Display* display, std::chrono::milliseconds limit) {
    const Window root = DefaultRootWindow(display);
    if (LongProperty(display, root, "_NET_SUPPORTING_WM_CHECK", XA_WINDOW).empty()) return false;
    Window probe = XCreateSimpleWindow(display, root, 0, 0, 1, 1, 0, 0, 0);
    SendToRoot(display, probe, "_NET_REQUEST_FRAME_EXTENTS", {});
    bool answered = WaitUntil(
        [&] { return !LongProperty(display, probe, "_NET_FRAME_EXTENTS", XA_CARDINAL).empty(); }, limit);
    XDestroyWindow(display, probe);
    XSync(display, False);
    return answered;
}

}  // namespace

XTestServer::XTestServer(XTestServerOptions options) : options_(std::move(options)) {
    try {
        StartXvfb();
        if (options_.windowManager) StartWindowManager();
    } catch (...) {
        Kill(SIGKILL);  // no destructor runs for a half-made object
        throw;
    }
}

XTestServer::~XTestServer() { Kill(options_.stopSignal); }

void XTestServer::StartXvfb() {
    int fds[2];
    if (pipe(fds) != 0) throw std::runtime_error("pipe failed");
    xvfb_ = Spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", options_.screen, "-nolisten",
                   "tcp", "-noreset"},
                  {}, fds[1]);
    close(fds[1]);
    try {
        name_ = ":" + ReadDisplayNumber(fds[0], options_.startLimit);
    } catch (...) {
        close(fds[0]);
        throw;
    }
    close(fds[0]);
    client_ = XOpenDisplay(name_.c_str());
    if (!client_) throw std::runtime_error("cannot connect to the test's Xvfb " + name_);
}

void XTestServer::StartWindowManager() {
    if (options_.emptyHome) home_.emplace("e2e-home");
    const std::string home = home_ ? home_->Path() : std::string();
    windowManager_ = Spawn({"openbox", "--sm-disable"}, [&] {
        setenv("DISPLAY", name_.c_str(), 1);
        if (home.empty()) return;
        setenv("HOME", home.c_str(), 1);
        unsetenv("XDG_CONFIG_HOME");
    });
    if (!WaitUntil([&] { return AnswersFrameRequests(client_, options_.probeLimit); }, options_.startLimit))
        throw std::runtime_error("openbox did not start on " + name_);
}

void XTestServer::Kill(int signal) {
    if (client_) {
        XCloseDisplay(client_);
        client_ = nullptr;
    }
    Stop(windowManager_, signal);
    Stop(xvfb_, signal);
    windowManager_ = xvfb_ = -1;
}

}  // namespace e2e
