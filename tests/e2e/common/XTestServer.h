// A private X server for one test or suite: Xvfb on a free display (-displayfd), openbox on it when
// asked, and the tests' own connection; all of it ended with the object, or earlier by Kill.
#pragma once
#include <chrono>
#include <csignal>
#include <optional>
#include <string>

#include <X11/Xlib.h>

#include "Process.h"

namespace e2e {

struct XTestServerOptions {
    std::string screen = "1024x768x24";
    bool windowManager = false;                  // openbox, started once Xvfb accepts clients
    bool emptyHome = false;                      // openbox under an empty HOME: no user configuration
    std::chrono::milliseconds startLimit = 20s;  // for Xvfb to accept clients, again for openbox
    int stopSignal = SIGTERM;                    // what ends the server with the object
};

class XTestServer {
public:
    explicit XTestServer(XTestServerOptions options = {});
    ~XTestServer();
    XTestServer(const XTestServer&) = delete;
    XTestServer& operator=(const XTestServer&) = delete;

    const std::string& Name() const { return name_; }  // ":N"
    Display* Client() const { return client_; }        // the tests' own connection

    // Starts openbox and waits until it has answered a request (common/WindowManager.h); for a server
    // made without it, once the test has prepared the root.
    void StartWindowManager();
    // Closes the tests' connection while the server still answers, then ends openbox and Xvfb with the
    // signal (SIGKILL for one that outlasts its deadline) and reaps them.
    void Kill(int signal);

private:
    void StartXvfb();

    XTestServerOptions options_;
    std::string name_;
    std::optional<TempDir> home_;
    ChildProcess xvfb_;
    ChildProcess windowManager_;
    Display* client_ = nullptr;
};

}  // namespace e2e
