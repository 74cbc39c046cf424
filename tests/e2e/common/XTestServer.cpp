// The private X server (see XTestServer.h).
#include "XTestServer.h"

#include <poll.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

#include "Watchdog.h"
#include "WindowManager.h"

namespace e2e {
namespace {

// Xvfb writes its display number and a newline to the -displayfd descriptor once it accepts clients.
std::string ReadDisplayNumber(int fd, std::chrono::milliseconds limit) {
    std::string text;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // The number may come in pieces, so only the newline ends it: a first read of "1" could be the
    // start of "12".
    while (text.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        pollfd input = {fd, POLLIN, 0};
        // Waits in slices of 100 ms so that the deadline is looked at again while nothing comes.
        if (poll(&input, 1, 100) <= 0) continue;
        char buffer[32];
        ssize_t n = read(fd, buffer, sizeof buffer);
        // End of file: nobody holds the write end any more, so no number can come.
        if (n <= 0) break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    if (text.find('\n') == std::string::npos) throw std::runtime_error("Xvfb did not start");
    return text.substr(0, text.find('\n'));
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
    Step step("Xvfb starting");
    xvfb_ = ChildProcess({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", options_.screen,
                          "-nolisten", "tcp", "-noreset"},
                         {}, fds[1]);
    // Our copy of the write end has to go, or an Xvfb that dies early would give no end of file
    // and the read would last until the limit.
    close(fds[1]);
    try {
        // The text "7\n" becomes the display name ":7".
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
    // Must come before the start below, which takes its HOME from this folder.
    if (options_.emptyHome) home_.emplace("e2e-home");
    const std::string home = home_ ? home_->Path() : std::string();
    windowManager_ = ChildProcess({"openbox", "--sm-disable"}, [&] {
        setenv("DISPLAY", name_.c_str(), 1);
        if (home.empty()) return;
        setenv("HOME", home.c_str(), 1);
        // XDG_CONFIG_HOME takes precedence over HOME/.config, so the user's configuration could
        // still be found through it.
        unsetenv("XDG_CONFIG_HOME");
    });
    const std::string missing = AwaitManagerReady(name_, true, options_.startLimit);
    if (!missing.empty()) throw std::runtime_error("openbox is not ready on " + name_ + ": " + missing);
}

// May run twice, as when a test calls it before the destructor does: client_ is cleared, so the
// connection is closed once.
void XTestServer::Kill(int signal) {
    if (client_) {
        XCloseDisplay(client_);
        client_ = nullptr;
    }
    // The manager goes before its server, so that the signal ends it and not the loss of its
    // connection.
    windowManager_.Stop(signal);
    xvfb_.Stop(signal);
}

}  // namespace e2e
