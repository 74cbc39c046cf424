// The launcher's end-to-end harness (see AppHarness.h).
#include "AppHarness.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace apptest {
namespace {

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

void Collect(Display* display, Window window, const std::string& name, std::vector<Window>& found) {
    char* windowName = nullptr;
    if (XFetchName(display, window, &windowName) && windowName) {
        if (name == windowName) found.push_back(window);
        XFree(windowName);
    }
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (XQueryTree(display, window, &root, &parent, &children, &count)) {
        for (unsigned i = 0; i < count; ++i) Collect(display, children[i], name, found);
        if (children) XFree(children);
    }
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

XServer::XServer() {
    int fds[2];
    if (pipe(fds) != 0) throw std::runtime_error("pipe failed");
    xvfb_ = fork();
    if (xvfb_ < 0) throw std::runtime_error("fork failed");
    if (xvfb_ == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        close(fds[0]);
        int null = open("/dev/null", O_RDWR);
        dup2(null, STDIN_FILENO);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        std::string fd = std::to_string(fds[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
               "-noreset", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    name_ = ":" + ReadDisplayNumber(fds[0]);
    close(fds[0]);
    client_ = XOpenDisplay(name_.c_str());
    if (!client_) throw std::runtime_error("cannot connect to the test's Xvfb " + name_);
}

XServer::~XServer() {
    if (client_) XCloseDisplay(client_);
    if (xvfb_ > 0) {
        kill(xvfb_, SIGKILL);
        waitpid(xvfb_, nullptr, 0);
    }
}

const std::vector<std::string>& Medium::InstallerFolders() {
    static const std::vector<std::string> folders = {"Stratalon50", "Win32client", "Ferrolinker11", "adobe"};
    return folders;
}

Medium::Medium() {
    char pattern[] = "/tmp/launcher-e2e-XXXXXX";
    if (!mkdtemp(pattern)) throw std::runtime_error("mkdtemp failed");
    scratch_ = pattern;
    path_ = scratch_ + "/medium";
    std::filesystem::create_directory(path_);
    for (const auto& folder : InstallerFolders()) {
        std::filesystem::create_directory(path_ + "/" + folder);
        const std::string script = path_ + "/" + folder + "/setup.exe";
        std::ofstream out(script);
        out << "#!/bin/sh\nprintf '%s|%s|%s\\n' '" << folder << "' \"$*\" \"$(pwd)\" >> '" << path_
            << "/install.log'\n";
        out.close();
        chmod(script.c_str(), 0755);
    }
}

Medium::~Medium() {
    std::error_code ignored;
    std::filesystem::remove_all(scratch_, ignored);
}

std::vector<std::string> Medium::LogLines() const {
    std::vector<std::string> lines;
    std::istringstream in(ReadFile(path_ + "/install.log"));
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) lines.push_back(line);
    return lines;
}

Program::Program(const std::string& executable, const std::string& cwd, const std::string& display,
                 const std::string& stderrFile, const std::vector<std::string>& arguments)
    : stderrFile_(stderrFile) {
    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (chdir(cwd.c_str()) != 0) _exit(126);
        setenv("DISPLAY", display.c_str(), 1);
        int null = open("/dev/null", O_RDWR);
        int err = open(stderrFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        dup2(null, STDIN_FILENO);
        dup2(null, STDOUT_FILENO);
        dup2(err, STDERR_FILENO);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(executable.c_str()));
        for (const auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(executable.c_str(), argv.data());
        _exit(127);
    }
}

Program::~Program() {
    if (!status_ && pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
}

std::optional<int> Program::WaitExit(std::chrono::milliseconds limit) {
    WaitUntil([&] { return !Running(); }, limit);
    return status_;
}

bool Program::Running() {
    if (status_) return false;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) != pid_) return true;
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return false;
}

std::string Program::Stderr() const { return ReadFile(stderrFile_); }

bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

Atom AtomNamed(Display* display, const char* name) { return XInternAtom(display, name, False); }

std::vector<Window> WindowsNamed(Display* display, const std::string& name) {
    std::vector<Window> found;
    XGrabServer(display);
    Collect(display, DefaultRootWindow(display), name, found);
    XUngrabServer(display);
    XSync(display, False);
    return found;
}

bool Viewable(Display* display, Window window) {
    XWindowAttributes attributes;
    return XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable;
}

Window AwaitWindow(Display* display, const std::string& name, std::chrono::milliseconds limit) {
    Window found = 0;
    WaitUntil(
        [&] {
            for (Window w : WindowsNamed(display, name))
                if (Viewable(display, w)) return (found = w), true;
            return false;
        },
        limit);
    return found;
}

Point ClientOrigin(Display* display, Window window) {
    Point p;
    Window child = 0;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &p.x, &p.y, &child);
    return p;
}

std::vector<std::uint32_t> ScreenPixels(Display* display, int x, int y, int width, int height) {
    XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, static_cast<unsigned>(width),
                              static_cast<unsigned>(height), AllPlanes, ZPixmap);
    std::vector<std::uint32_t> pixels;
    if (!image) return pixels;
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column)
            pixels.push_back(static_cast<std::uint32_t>(XGetPixel(image, column, row) & 0xFFFFFF));
    XDestroyImage(image);
    return pixels;
}

std::uint32_t ScreenPixel(Display* display, int x, int y) {
    auto pixels = ScreenPixels(display, x, y, 1, 1);
    return pixels.empty() ? 0xFFFFFFFFu : pixels[0];
}

std::string Hex(std::uint32_t rgb) {
    char text[16];
    std::snprintf(text, sizeof text, "#%06X", rgb);
    return text;
}

void MovePointer(Display* display, int x, int y) {
    XTestFakeMotionEvent(display, DefaultScreen(display), x, y, CurrentTime);
    XSync(display, False);
}

void Button(Display* display, unsigned button, bool press) {
    XTestFakeButtonEvent(display, button, press ? True : False, CurrentTime);
    XSync(display, False);
}

void Click(Display* display, int x, int y, unsigned button) {
    MovePointer(display, x, y);
    std::this_thread::sleep_for(50ms);  // let the program see the pointer arrive before the press
    Button(display, button, true);
    Button(display, button, false);
}

void Key(Display* display, unsigned long keysym) {
    KeyCode code = XKeysymToKeycode(display, keysym);
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    XTestFakeKeyEvent(display, code, False, CurrentTime);
    XSync(display, False);
}

}  // namespace apptest
