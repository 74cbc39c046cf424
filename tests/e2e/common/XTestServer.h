// A private X server for one test or suite: Xvfb on a free display (-displayfd), openbox on it when
// asked, and the tests' own connection; all of it ended with the object, or earlier by Kill.
#pragma once
#include <sys/types.h>

#include <chrono>
#include <csignal>
#include <optional>
#include <string>

#include <X11/Xlib.h>

#include "Process.h"

namespace e2e {

struct XTestServerOptions {
    std::string screen = "1024x768x24";
    bool windowManager = false;                    // openbox, started once Xvfb accepts clients
    bool emptyHome = false;                        // openbox under an empty HOME: no user configuration
    std::chrono::milliseconds startLimit = 20s;    // for Xvfb to accept clients, again for openbox
    std::chrono::milliseconds probeLimit = 100ms;  // for one frame-extents answer while openbox starts
    int stopSignal = SIGTERM;                      // what ends the server with the object
};

class XTestServer {
public:
    explicit XTestServer(XTestServerOptions options = {});
    ~XTestServer();
    XTestServer(const XTestServer&) = delete;
    XTestServer& operator=(const XTestServer&) = delete;

    const std::string& Name() const { return name_; }  // ":N"
    Display* Client() const { return client_; }        // the tests' own connection

    // Starts openbox and waits until it handles requests; for a server made without it, once the test
    // has prepared the root.
    void StartWindowManager();
    // Closes the tests' connection while the server still answers, then ends openbox and Xvfb with the
    // signal and reaps them.
    void Kill(int signal);

private:
    void StartXvfb();

    XTestServerOptions options_;
    std::string name_;
    std::optional<TempDir> home_;
    pid_t xvfb_ = -1;
    pid_t windowManager_ = -1;
    Display* client_ = nullptr;
};

}  // namespace e2e
