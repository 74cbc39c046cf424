// The fault harness (see Harness.h).
#include "Harness.h"

#include "common/XQuery.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

namespace faults {
namespace fs = std::filesystem;

namespace {

// Field 4 (parent) and field 3 (state) of /proc/PID/stat; the name in field 2 may hold blanks.
bool ReadStat(pid_t pid, char& state, pid_t& parent) {
    const std::string text = e2e::ReadText("/proc/" + std::to_string(pid) + "/stat");
    // The last ')' closes the name even when the name holds one itself: "7 (a) b) Z 3 ..." leaves
    // " Z 3 ...", so state is 'Z' and parent 3. Searching from the front would take "b)" for the
    // state.
    auto close = text.rfind(')');
    if (close == std::string::npos) return false;
    std::istringstream rest(text.substr(close + 1));
    long ppid = 0;
    if (!(rest >> state >> ppid)) return false;
    parent = static_cast<pid_t>(ppid);
    return true;
}

}  // namespace

// ----- Medium

Medium::Medium() {
    fs::copy_file(SETUP_EXE, Program());
    fs::permissions(Program(), fs::perms::owner_all);
}

void Medium::Script(const std::string& relative, const std::string& body) const {
    const fs::path path = Dir() / relative;
    fs::create_directories(path.parent_path());
    // The temporary stream closes at the end of this statement, so the whole script is written
    // before its mode changes. A file made this way has no execute permission until the next line
    // grants it.
    std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
    fs::permissions(path, fs::perms::owner_all);
}

// ----- Launcher

Launcher::Launcher(const Medium& medium, const std::optional<std::string>& display,
                   const std::function<void()>& inChild) {
    // Set before the start below, which takes the path as the program's output file; Stderr()
    // reads the same file later, also while the program runs.
    errFile_ = medium.Dir() / "stderr.txt";
    process_ = e2e::StartProgram({medium.Program().string()}, {.dir = medium.Dir().string(),
                                                               .display = display,
                                                               .output = errFile_.string(),
                                                               .errorOnly = true,
                                                               .inChild = inChild});
}

// The three outcomes stay distinct: an exit with status 1 gives exited and code 1, a SIGKILL gives
// signal 9 with code still -1, and a program still running at the limit leaves all defaults.
// Callers that poll must therefore test both exited and signal.
Exit Launcher::WaitExit(std::chrono::milliseconds limit) {
    Exit result;
    const auto ended = process_.WaitStatus(limit);
    if (!ended) return result;
    const int status = *ended;
    if (WIFEXITED(status)) {
        result.exited = true;
        result.code = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        result.signal = WTERMSIG(status);
    }
    return result;
}

// ----- X

Window FindViewable(Display* display, const std::string& name, std::chrono::milliseconds limit) {
    Window found = 0;
    WaitUntil(
        [&] {
            found = e2e::FindInTree(display, DefaultRootWindow(display), name);
            return found && e2e::Viewable(display, found);
        },
        limit);
    return found;
}

namespace {
// Xlib's handler is a plain function without a user pointer, so DropBadWindow can reach the
// handler it replaced only through a global.
int (*g_previousErrorHandler)(Display*, XErrorEvent*) = nullptr;

int DropBadWindow(Display* display, XErrorEvent* error) {
    if (error->error_code == BadWindow) return 0;
    return g_previousErrorHandler ? g_previousErrorHandler(display, error) : 0;
}
}  // namespace

TolerateVanishedWindows::TolerateVanishedWindows() : previous_(XSetErrorHandler(DropBadWindow)) {
    g_previousErrorHandler = previous_;
}

TolerateVanishedWindows::~TolerateVanishedWindows() { XSetErrorHandler(previous_); }

std::vector<Window> TopLevelWindows(Display* display) {
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    std::vector<Window> windows;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
        windows.assign(children, children + count);
    // The list belongs to the caller once Xlib returns it, and it is null when the root has no
    // children.
    if (children) XFree(children);
    return windows;
}

void PressAt(Display* display, Window window, int x, int y) {
    int rx = 0, ry = 0;
    Window child = 0;
    // XTest moves the pointer in root coordinates, so the client point is converted first.
    XTranslateCoordinates(display, window, DefaultRootWindow(display), x, y, &rx, &ry, &child);
    XTestFakeMotionEvent(display, -1, rx, ry, CurrentTime);
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    // Waits until the server has handled the press, so that a test may kill the server next with
    // the button really down.
    XSync(display, False);
}

void PressReturnIn(Display* display, Window window) {
    XWindowAttributes attributes;
    // A box may close between being found and being answered; then no key is sent, as it would
    // land in whatever window is under the pointer.
    if (!XGetWindowAttributes(display, window, &attributes)) return;
    int rx = 0, ry = 0;
    Window child = 0;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), attributes.width / 2,
                          attributes.height / 2, &rx, &ry, &child);
    XTestFakeMotionEvent(display, -1, rx, ry, CurrentTime);
    const KeyCode key = XKeysymToKeycode(display, XK_Return);
    XTestFakeKeyEvent(display, key, True, CurrentTime);
    XTestFakeKeyEvent(display, key, False, CurrentTime);
    XSync(display, False);
}

void ClickAt(Display* display, Window window, int x, int y) {
    PressAt(display, window, x, y);
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XSync(display, False);
}

// ----- /proc

int OpenDescriptors(pid_t pid) {
    // An error on opening the folder or midway through gives -1 rather than a partial count.
    int count = 0;
    std::error_code error;
    for (fs::directory_iterator it("/proc/" + std::to_string(pid) + "/fd", error), end; !error && it != end;
         it.increment(error))
        ++count;
    return error ? -1 : count;
}

long ResidentKiB(pid_t pid) {
    std::istringstream in(e2e::ReadText("/proc/" + std::to_string(pid) + "/status"));
    // The number follows the six characters of "VmRSS:"; stol skips the blanks and stops at the
    // unit, so "VmRSS:   5120 kB" gives 5120. Without such a line the result is -1.
    for (std::string line; std::getline(in, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return -1;
}

std::vector<pid_t> Children(pid_t pid) {
    std::vector<pid_t> children;
    std::error_code error;
    for (fs::directory_iterator it("/proc", error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        // Only the entries named by digits alone are processes.
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
        char state = 0;
        pid_t parent = 0;
        if (ReadStat(std::stoi(name), state, parent) && parent == pid) children.push_back(std::stoi(name));
    }
    return children;
}

// A zombie keeps its /proc entry until its parent waits for it, so Children still lists it. The
// state is read anew here, and a child gone since then is passed over.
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
