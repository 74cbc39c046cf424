// The fault harness (see Harness.h).
#include "Harness.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace faults {
namespace fs = std::filesystem;

bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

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

// In a forked child: die with the test, no descriptors beyond the standard three (and keep).
void PrepareChild(int keep) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    for (int fd = 3; fd < 1024; ++fd)
        if (fd != keep) close(fd);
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

// Field 4 (parent) and field 3 (state) of /proc/PID/stat; the name in field 2 may hold blanks.
bool ReadStat(pid_t pid, char& state, pid_t& parent) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto close = text.rfind(')');
    if (close == std::string::npos) return false;
    std::istringstream rest(text.substr(close + 1));
    long ppid = 0;
    if (!(rest >> state >> ppid)) return false;
    parent = static_cast<pid_t>(ppid);
    return true;
}

}  // namespace

// ----- Xvfb

Xvfb::Xvfb() {
    int fds[2];
    if (pipe(fds) != 0) throw std::runtime_error("pipe failed");
    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
        PrepareChild(fds[1]);
        int null = open("/dev/null", O_RDWR);
        dup2(null, 0), dup2(null, 1), dup2(null, 2);
        std::string fd = std::to_string(fds[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
               "-noreset", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    try {
        name_ = ":" + ReadDisplayNumber(fds[0]);
    } catch (...) {
        close(fds[0]);
        Kill(SIGKILL);
        throw;
    }
    close(fds[0]);
    client_ = XOpenDisplay(name_.c_str());
    if (!client_) {
        Kill(SIGKILL);
        throw std::runtime_error("cannot connect to the test's Xvfb " + name_);
    }
}

Xvfb::~Xvfb() { Kill(SIGTERM); }

void Xvfb::Kill(int signal) {
    if (client_) {  // while the server still answers
        XCloseDisplay(client_);
        client_ = nullptr;
    }
    if (pid_ <= 0) return;
    kill(pid_, signal);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

// ----- Medium

Medium::Medium() {
    std::string pattern = (fs::temp_directory_path() / "faults-medium-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    dir_ = pattern;
    fs::copy_file(SETUP_EXE, Program());
    fs::permissions(Program(), fs::perms::owner_all);
}

Medium::~Medium() {
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
}

void Medium::Script(const std::string& relative, const std::string& body) const {
    const fs::path path = dir_ / relative;
    fs::create_directories(path.parent_path());
    std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
    fs::permissions(path, fs::perms::owner_all);
}

// ----- Launcher

Launcher::Launcher(const Medium& medium, const std::optional<std::string>& display) {
    errFile_ = medium.Dir() / "stderr.txt";
    const std::string program = medium.Program().string();
    const std::string dir = medium.Dir().string();
    const std::string err = errFile_.string();
    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
        PrepareChild(-1);
        int null = open("/dev/null", O_RDWR);
        int errFd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND, 0600);
        dup2(null, 0), dup2(null, 1), dup2(errFd, 2);
        if (null > 2) close(null);
        if (errFd > 2) close(errFd);
        if (chdir(dir.c_str()) != 0) _exit(126);
        if (display)
            setenv("DISPLAY", display->c_str(), 1);
        else
            unsetenv("DISPLAY");
        execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
}

Launcher::~Launcher() {
    if (!reaped_ && pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
}

Exit Launcher::WaitExit(std::chrono::milliseconds limit) {
    Exit result;
    int status = 0;
    WaitUntil([&] { return reaped_ || waitpid(pid_, &status, WNOHANG) == pid_ ? (reaped_ = true) : false; },
              limit);
    if (!reaped_) return result;
    if (WIFEXITED(status)) {
        result.exited = true;
        result.code = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        result.signal = WTERMSIG(status);
    }
    return result;
}

std::string Launcher::Stderr() const {
    std::ifstream in(errFile_);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// ----- X

Window FindViewable(Display* display, const std::string& name, std::chrono::milliseconds limit) {
    Window found = 0;
    WaitUntil(
        [&] {
            found = FindIn(display, DefaultRootWindow(display), name);
            XWindowAttributes attributes;
            return found && XGetWindowAttributes(display, found, &attributes) &&
                   attributes.map_state == IsViewable;
        },
        limit);
    return found;
}

void ClickAt(Display* display, Window window, int x, int y) {
    int rx = 0, ry = 0;
    Window child = 0;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), x, y, &rx, &ry, &child);
    XTestFakeMotionEvent(display, -1, rx, ry, CurrentTime);
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XSync(display, False);
}

void PressAt(Display* display, Window window, int x, int y) {
    int rx = 0, ry = 0;
    Window child = 0;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), x, y, &rx, &ry, &child);
    XTestFakeMotionEvent(display, -1, rx, ry, CurrentTime);
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XSync(display, False);
}

void SendDeleteWindow(Display* display, Window window) {
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XSync(display, False);
}

// ----- /proc

int OpenDescriptors(pid_t pid) {
    int count = 0;
    std::error_code error;
    for (fs::directory_iterator it("/proc/" + std::to_string(pid) + "/fd", error), end; !error && it != end;
         it.increment(error))
        ++count;
    return error ? -1 : count;
}

long ResidentKiB(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return -1;
}

std::vector<pid_t> Children(pid_t pid) {
    std::vector<pid_t> children;
    std::error_code error;
    for (fs::directory_iterator it("/proc", error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
        char state = 0;
        pid_t parent = 0;
        if (ReadStat(std::stoi(name), state, parent) && parent == pid) children.push_back(std::stoi(name));
    }
    return children;
}

std::vector<pid_t> ZombieChildren(pid_t pid) {
    std::vector<pid_t> zombies;
    for (pid_t child : Children(pid)) {
        char state = 0;
        pid_t parent = 0;
        if (ReadStat(child, state, parent) && state == 'Z') zombies.push_back(child);
    }
    return zombies;
}

}  // namespace faults
