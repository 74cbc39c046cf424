// The desktop harness (see DesktopServer.h).
#include "DesktopServer.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <X11/extensions/XTest.h>
#include <X11/extensions/Xfixes.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace desktop {
namespace {

// In a forked child: die with the test process, keep the test's output clean, and run the program.
[[noreturn]] void ExecChild(const std::vector<std::string>& argv, const std::string& output) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    int null = open("/dev/null", O_RDWR);
    int out = output.empty() ? null : open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(null, STDIN_FILENO);
    dup2(out, STDOUT_FILENO);
    dup2(out, STDERR_FILENO);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
}

pid_t Spawn(const std::vector<std::string>& argv, const std::function<void()>& inChild = {},
            const std::string& output = {}) {
    pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        if (inChild) inChild();
        ExecChild(argv, output);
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
    const auto deadline = std::chrono::steady_clock::now() + 30s;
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
        [&] { return !LongProperty(display, probe, "_NET_FRAME_EXTENTS", XA_CARDINAL).empty(); }, 200ms);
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

struct AwaitedPing {
    Atom protocols;
    Atom ping;
    long stamp;
};

Bool IsPingAnswer(Display*, XEvent* event, XPointer arg) {
    const auto* awaited = reinterpret_cast<const AwaitedPing*>(arg);
    return event->type == ClientMessage && event->xclient.message_type == awaited->protocols &&
           event->xclient.format == 32 && static_cast<Atom>(event->xclient.data.l[0]) == awaited->ping &&
           event->xclient.data.l[1] == awaited->stamp;
}

// A request about a window that has just gone, or pixels off the screen, fails; the test notices by
// what it reads back, so the error must not end the test process.
int IgnoreError(Display*, XErrorEvent*) { return 0; }

}  // namespace

XServer::XServer(ServerOptions options) {
    XSetErrorHandler(IgnoreError);
    StartXvfb(options.screen);
    if (!options.resources.empty()) {
        XChangeProperty(client_, DefaultRootWindow(client_), XA_RESOURCE_MANAGER, XA_STRING, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(options.resources.data()),
                        static_cast<int>(options.resources.size()));
        XSync(client_, False);
    }
    if (options.windowManager) StartWindowManager();
}

XServer::~XServer() {
    if (client_) XCloseDisplay(client_);
    Stop(windowManager_);
    Stop(xvfb_);
    if (!home_.empty()) std::filesystem::remove_all(home_);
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
    // Ping answers come back on the root.
    XSelectInput(client_, DefaultRootWindow(client_), SubstructureNotifyMask);
    // XFixes wants its version agreed before the cursor is asked for; XTest must be there.
    int major = 5, minor = 0, event = 0, error = 0;
    if (!XFixesQueryExtension(client_, &event, &error) || !XFixesQueryVersion(client_, &major, &minor))
        throw std::runtime_error("the test's Xvfb has no XFixes");
    if (!XTestQueryExtension(client_, &event, &error, &major, &minor))
        throw std::runtime_error("the test's Xvfb has no XTest");
}

void XServer::StartWindowManager() {
    char pattern[] = "/tmp/desktop-home-XXXXXX";
    if (!mkdtemp(pattern)) throw std::runtime_error("mkdtemp failed");
    home_ = pattern;
    windowManager_ = Spawn({"openbox", "--sm-disable"}, [&] {
        setenv("DISPLAY", name_.c_str(), 1);
        setenv("HOME", home_.c_str(), 1);
        unsetenv("XDG_CONFIG_HOME");
    });
    if (!WaitUntil([&] { return AnswersFrameRequests(client_); }, 30s))
        throw std::runtime_error("openbox did not start on " + name_);
}

TempDir::TempDir() {
    char pattern[] = "/tmp/desktop-run-XXXXXX";
    if (!mkdtemp(pattern)) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir() { std::filesystem::remove_all(path_); }

std::vector<std::string> TempDir::Entries() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path_))
        names.push_back(entry.path().filename().string());
    return names;
}

Launcher::Launcher(const XServer& server, std::vector<std::string> wrapper) {
    std::vector<std::string> argv = std::move(wrapper);
    argv.push_back(SETUP_PROGRAM);
    const std::string display = server.Name();
    const std::string dir = dir_.Path();
    pid_ = Spawn(
        argv,
        [&] {
            setenv("DISPLAY", display.c_str(), 1);
            if (chdir(dir.c_str()) != 0) _exit(126);
        },
        outputDir_.Path() + "/output.txt");
}

Launcher::~Launcher() {
    if (pid_ > 0 && !status_) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
}

std::string Launcher::Output() const {
    std::ifstream in(outputDir_.Path() + "/output.txt");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::optional<int> Launcher::WaitExit(std::chrono::milliseconds limit) {
    if (status_) return status_;
    int status = 0;
    WaitUntil(
        [&] {
            if (waitpid(pid_, &status, WNOHANG) != pid_) return false;
            status_ = status;
            return true;
        },
        limit);
    return status_;
}

bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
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

std::vector<std::string> AtomListProperty(Display* display, Window window, const char* property) {
    return AtomNames(display, LongProperty(display, window, property, XA_ATOM));
}

Box RootGeometry(Display* display, Window window) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes)) return {};
    int x = 0, y = 0;
    Window child = 0;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child);
    return {x, y, attributes.width, attributes.height};
}

std::optional<Frame> FrameExtents(Display* display, Window window) {
    auto values = LongProperty(display, window, "_NET_FRAME_EXTENTS", XA_CARDINAL);
    if (values.size() != 4) return std::nullopt;
    return Frame{static_cast<int>(values[0]), static_cast<int>(values[1]), static_cast<int>(values[2]),
                 static_cast<int>(values[3])};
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

std::uint32_t ScreenPixel(Display* display, int x, int y) {
    auto pixels = ScreenPixels(display, {x, y, 1, 1});
    return pixels.empty() ? 0xFFFFFFFF : pixels[0];
}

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
            const int x = std::min(client.x + client.width, DisplayWidth(display, DefaultScreen(display))) - 5;
            const int y = std::min(client.y + client.height, DisplayHeight(display, DefaultScreen(display))) - 5;
            return ScreenPixel(display, x, y) == kWindowColour;
        },
        20s);
    return ready ? window : 0;
}

bool Settle(Display* display, Window launcher, int rounds) {
    static long stamp = 0x5E77;
    const Atom protocols = AtomNamed(display, "WM_PROTOCOLS");
    const Atom ping = AtomNamed(display, "_NET_WM_PING");
    for (int i = 0; i < rounds; ++i) {
        AwaitedPing awaited{protocols, ping, ++stamp};
        XEvent event = {};
        event.xclient.type = ClientMessage;
        event.xclient.window = launcher;
        event.xclient.message_type = protocols;
        event.xclient.format = 32;
        event.xclient.data.l[0] = static_cast<long>(ping);
        event.xclient.data.l[1] = awaited.stamp;
        event.xclient.data.l[2] = static_cast<long>(launcher);
        XSendEvent(display, launcher, False, NoEventMask, &event);
        XFlush(display);
        XEvent answer;
        bool answered = WaitUntil(
            [&] {
                XSync(display, False);
                return XCheckIfEvent(display, &answer, IsPingAnswer, reinterpret_cast<XPointer>(&awaited)) ==
                       True;
            },
            10s);
        if (!answered) return false;
    }
    return true;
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

PointerImage CurrentCursor(Display* display) {
    PointerImage shape;
    XFixesCursorImage* image = XFixesGetCursorImage(display);
    if (!image) return shape;
    shape.width = image->width;
    shape.height = image->height;
    shape.xhot = image->xhot;
    shape.yhot = image->yhot;
    shape.argb.assign(image->pixels, image->pixels + image->width * image->height);
    XFree(image);
    return shape;
}

int MulDiv(int a, int b, int c) {
    long long product = static_cast<long long>(a) * b;
    long long half = (c < 0 ? -c : c) / 2;
    bool negative = (product < 0) != (c < 0);
    long long magnitude = (product < 0 ? -product : product) + half;
    long long quotient = magnitude / (c < 0 ? -c : c);
    return static_cast<int>(negative ? -quotient : quotient);
}

void SendToRoot(Display* display, Window window, const char* type, std::vector<long> data) {
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = AtomNamed(display, type);
    event.xclient.format = 32;
    for (std::size_t i = 0; i < data.size() && i < 5; ++i) event.xclient.data.l[i] = data[i];
    XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask,
               &event);
    XFlush(display);
}

}  // namespace desktop
