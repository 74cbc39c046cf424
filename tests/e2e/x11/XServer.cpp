// The X test harness (see XServer.h).
#include "XServer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>
#include <thread>

namespace x11test {
namespace {

// In a forked child: end with the test process, keep the test's output clean, and run the program.
[[noreturn]] void ExecChild(const std::vector<std::string>& argv) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    int null = open("/dev/null", O_RDWR);
    dup2(null, STDIN_FILENO);
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
}

pid_t Spawn(const std::vector<std::string>& argv, const std::function<void()>& inChild = {}) {
    pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        if (inChild) inChild();
        ExecChild(argv);
    }
    return pid;
}

void Stop(pid_t pid) {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
}

// Xvfb writes its display number and a newline to the -displayfd descriptor once it accepts clients.
std::string ReadDisplayNumber(int fd) {
    std::string text;
    const auto deadline = std::chrono::steady_clock::now() + 20s;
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
bool AnswersFrameRequests(Display* display) {
    const Window root = DefaultRootWindow(display);
    if (LongProperty(display, root, "_NET_SUPPORTING_WM_CHECK", XA_WINDOW).empty()) return false;
    Window probe = XCreateSimpleWindow(display, root, 0, 0, 1, 1, 0, 0, 0);
    XEvent request = {};
    request.xclient.type = ClientMessage;
    request.xclient.window = probe;
    request.xclient.message_type = AtomNamed(display, "_NET_REQUEST_FRAME_EXTENTS");
    request.xclient.format = 32;
    XSendEvent(display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &request);
    XFlush(display);
    bool answered = WaitUntil(
        [&] { return !LongProperty(display, probe, "_NET_FRAME_EXTENTS", XA_CARDINAL).empty(); }, 100ms);
    XDestroyWindow(display, probe);
    XSync(display, False);
    return answered;
}

Window FindIn(Display* display, Window window, const std::string& name) {
    char* windowName = nullptr;
    if (XFetchName(display, window, &windowName) && windowName) {
        bool match = name == windowName;
        XFree(windowName);
        if (match) return window;
    }
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    Window found = 0;
    if (XQueryTree(display, window, &root, &parent, &children, &count)) {
        for (unsigned i = 0; i < count && !found; ++i) found = FindIn(display, children[i], name);
        if (children) XFree(children);
    }
    return found;
}

}  // namespace

XServer::XServer(ServerOptions options) {
    StartXvfb(options.screen);
    if (options.windowManager) StartWindowManager();
}

XServer::~XServer() {
    if (client_) XCloseDisplay(client_);
    Stop(windowManager_);
    Stop(xvfb_);
}

void XServer::StartXvfb(const std::string& screen) {
    int fds[2];
    if (pipe(fds) != 0) throw std::runtime_error("pipe failed");
    xvfb_ = Spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", screen, "-nolisten", "tcp",
                   "-noreset"},
                  [&] { close(fds[0]); });
    close(fds[1]);
    name_ = ":" + ReadDisplayNumber(fds[0]);
    close(fds[0]);
    client_ = XOpenDisplay(name_.c_str());
    if (!client_) throw std::runtime_error("cannot connect to the test's Xvfb " + name_);
}

void XServer::StartWindowManager() {
    windowManager_ = Spawn({"openbox", "--sm-disable"}, [&] { setenv("DISPLAY", name_.c_str(), 1); });
    if (!WaitUntil([&] { return AnswersFrameRequests(client_); }, 20s))
        throw std::runtime_error("openbox did not start on " + name_);
}

bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

std::optional<win::backend::Event> AwaitEvent(win::backend::Backend& backend,
                                              const std::function<bool(const win::backend::Event&)>& match,
                                              std::chrono::milliseconds limit) {
    std::optional<win::backend::Event> found;
    win::backend::Event event;
    WaitUntil(
        [&] {
            while (backend.PollEvent(event))
                if (match(event)) return found.emplace(event), true;
            return false;
        },
        limit);
    return found;
}

void DrainEvents(win::backend::Backend& backend) {
    win::backend::Event event;
    while (backend.PollEvent(event)) {
    }
}

Atom AtomNamed(Display* display, const char* name) { return XInternAtom(display, name, False); }

Window FindWindowByName(Display* display, const std::string& name, std::chrono::milliseconds limit) {
    Window found = 0;
    WaitUntil([&] { return (found = FindIn(display, DefaultRootWindow(display), name)) != 0; }, limit);
    return found;
}

Window TopLevelAncestor(Display* display, Window window) {
    for (;;) {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(display, window, &root, &parent, &children, &count)) return 0;
        if (children) XFree(children);
        if (parent == root) return window;
        window = parent;
    }
}

std::vector<long> LongProperty(Display* display, Window window, const char* property, Atom type) {
    Atom actual = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<long> values;
    if (XGetWindowProperty(display, window, AtomNamed(display, property), 0, 1 << 20, False, type, &actual,
                           &format, &count, &after, &data) == Success &&
        actual == type && format == 32)
        values.assign(reinterpret_cast<long*>(data), reinterpret_cast<long*>(data) + count);
    if (data) XFree(data);
    return values;
}

std::string BytesProperty(Display* display, Window window, const char* property, Atom type) {
    Atom actual = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string bytes;
    if (XGetWindowProperty(display, window, AtomNamed(display, property), 0, 1 << 20, False, type, &actual,
                           &format, &count, &after, &data) == Success &&
        actual == type && format == 8)
        bytes.assign(reinterpret_cast<char*>(data), count);
    if (data) XFree(data);
    return bytes;
}

std::vector<std::string> AtomNames(Display* display, const std::vector<long>& atoms) {
    std::vector<std::string> names;
    for (long atom : atoms) {
        char* name = XGetAtomName(display, static_cast<Atom>(atom));
        names.emplace_back(name ? name : "");
        if (name) XFree(name);
    }
    return names;
}

Box RootGeometry(Display* display, Window window) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes)) return {};
    int x = 0, y = 0;
    Window child = 0;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child);
    return {x, y, attributes.width, attributes.height};
}

std::vector<std::uint32_t> ScreenPixels(Display* display, const Box& box) {
    XImage* image =
        XGetImage(display, DefaultRootWindow(display), box.x, box.y, static_cast<unsigned>(box.width),
                  static_cast<unsigned>(box.height), AllPlanes, ZPixmap);
    std::vector<std::uint32_t> pixels;
    if (!image) return pixels;
    for (int y = 0; y < box.height; ++y)
        for (int x = 0; x < box.width; ++x)
            pixels.push_back(static_cast<std::uint32_t>(XGetPixel(image, x, y) & 0xFFFFFF));
    XDestroyImage(image);
    return pixels;
}

}  // namespace x11test
