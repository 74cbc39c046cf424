// Test harness for the X11 backend: a private Xvfb (and openbox, when a test needs a window manager)
// started for the tests and ended with them, plus what the tests read back from the server through
// their own connection: windows by name, properties, pixels, geometry.
#pragma once
#include <sys/types.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "win/backend/Backend.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#undef Expose  // X.h's event type; the tests mean EventKind::Expose

namespace x11test {

using namespace std::chrono_literals;

struct ServerOptions {
    std::string screen = "1024x768x24";
    bool windowManager = false;
};

class XServer {
public:
    explicit XServer(ServerOptions options = {});
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    const std::string& Name() const { return name_; }  // ":N"
    Display* Client() const { return client_; }        // the tests' own connection

private:
    void StartXvfb(const std::string& screen);
    void StartWindowManager();

    std::string name_;
    pid_t xvfb_ = -1;
    pid_t windowManager_ = -1;
    Display* client_ = nullptr;
};

// Polls the condition until it holds or the limit passes.
bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit = 5s);

// Takes events from the backend until one matches; the others are dropped.
std::optional<win::backend::Event> AwaitEvent(win::backend::Backend& backend,
                                              const std::function<bool(const win::backend::Event&)>& match,
                                              std::chrono::milliseconds limit = 5s);
void DrainEvents(win::backend::Backend& backend);

Atom AtomNamed(Display* display, const char* name);
// A top-level client window (anywhere in the tree, so also under a window manager's frame) by WM_NAME.
Window FindWindowByName(Display* display, const std::string& name, std::chrono::milliseconds limit = 5s);
// The ancestor that is a child of the root: the window manager's frame, or the window itself.
Window TopLevelAncestor(Display* display, Window window);

std::vector<long> LongProperty(Display* display, Window window, const char* property, Atom type);
std::string BytesProperty(Display* display, Window window, const char* property, Atom type);
std::vector<std::string> AtomNames(Display* display, const std::vector<long>& atoms);

struct Box {
    int x = 0, y = 0, width = 0, height = 0;
    friend bool operator==(const Box&, const Box&) = default;
};
Box RootGeometry(Display* display, Window window);  // position on the screen, size

// What the screen shows in the box, as 0x00RRGGBB.
std::vector<std::uint32_t> ScreenPixels(Display* display, const Box& box);

}  // namespace x11test
