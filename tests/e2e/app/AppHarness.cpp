// The launcher's end-to-end harness (see AppHarness.h).
#include "AppHarness.h"

#include <signal.h>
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

#include "common/Watchdog.h"

namespace apptest {
namespace {

// Drives a program from outside through X and observes what it starts. Medium lays out a scratch
// folder of installer scripts that append to one install.log, and LogLines and AwaitLogLines read
// it back. WindowsNamed collects windows by walking the tree from the root, and AwaitWindow
// repeats that until one is viewable. The input functions send XTest events and end with XSync,
// which waits for the X server but not for the program to react.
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

// Whether some process runs one of the medium's installers: its command line names one.
bool InstallerRuns(const std::string& medium) {
    std::error_code error;
    // The error_code forms keep a failure while walking /proc from throwing; the loop then ends
    // and the answer is false.
    for (std::filesystem::directory_iterator it("/proc", error), end; !error && it != end;
         it.increment(error)) {
        // A script started through its "#!" line appears as an argument of /bin/sh, so the path is
        // searched for anywhere in the command line. The slash after medium keeps a folder such as
        // /medium2 from matching /medium.
        const std::string cmdline = e2e::ReadText(it->path().string() + "/cmdline");
        if (cmdline.find(medium + "/") != std::string::npos &&
            cmdline.find("/setup.exe") != std::string::npos)
            return true;
    }
    return false;
}

}  // namespace

const std::vector<std::string>& Medium::InstallerFolders() {
    static const std::vector<std::string> folders = {"Stratalon50", "Win32client", "Ferrolinker11", "adobe"};
    return folders;
}

// path_ is built from scratch_, so scratch_ must be declared before it in the class.
Medium::Medium() : path_(scratch_.Path() + "/medium") {
    std::filesystem::create_directory(path_);
    for (const auto& folder : InstallerFolders()) {
        std::filesystem::create_directory(path_ + "/" + folder);
        const std::string script = path_ + "/" + folder + "/setup.exe";
        std::ofstream out(script);
        // Each run logs folder|arguments|working directory, with the arguments joined by spaces.
        // The folder and path_ are pasted between single quotes, so neither may contain one.
        out << "#!/bin/sh\nprintf '%s|%s|%s\\n' '" << folder << "' \"$*\" \"$(pwd)\" >> '" << path_
            << "/install.log'\n";
        out.close();
        chmod(script.c_str(), 0755);
    }
}

std::vector<std::string> Medium::LogLines() const {
    std::vector<std::string> lines;
    std::istringstream in(e2e::ReadText(path_ + "/install.log"));
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) lines.push_back(line);
    return lines;
}

// The log is read again after the installers have ended, so the result can hold more than count
// lines: waiting for 1 when two installers were started can return 2, which exposes an unwanted
// start.
std::vector<std::string> Medium::AwaitLogLines(std::size_t count, const std::function<void()>& settle) const {
    e2e::Step step("the installers' log holding " + std::to_string(count) + " lines");
    WaitUntil([&] { return LogLines().size() >= count; });
    if (settle) settle();
    WaitUntil([&] { return !InstallerRuns(path_); });
    return LogLines();
}

Program::Program(const std::string& executable, const std::string& cwd, const std::string& display,
                 const std::string& stderrFile, const std::vector<std::string>& arguments)
    : stderrFile_(stderrFile) {
    std::vector<std::string> argv = {executable};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    process_ = e2e::StartProgram(
        argv, {.dir = cwd, .display = display, .output = stderrFile, .errorOnly = true, .append = true});
}

std::vector<Window> WindowsNamed(Display* display, const std::string& name) {
    std::vector<Window> found;
    // The grab stops other clients from destroying windows during the walk; a window that vanished
    // between XQueryTree and the next request would raise an X error.
    XGrabServer(display);
    Collect(display, DefaultRootWindow(display), name, found);
    XUngrabServer(display);
    // Sends the ungrab at once; left in Xlib's output buffer, it would keep the other clients
    // blocked.
    XSync(display, False);
    return found;
}

Window AwaitWindow(Display* display, const std::string& name, std::chrono::milliseconds limit) {
    Window found = 0;
    WaitUntil(
        [&] {
            // The comma expression stores the window and then yields true. Windows that have the
            // name but are not yet viewable are passed over until a later poll.
            for (Window w : WindowsNamed(display, name))
                if (Viewable(display, w)) return (found = w), true;
            return false;
        },
        limit);
    return found;
}

// Translating the window's own (0, 0) to the root gives screen coordinates even when a window
// manager has put the window inside a frame.
Point ClientOrigin(Display* display, Window window) {
    Point p;
    Window child = 0;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &p.x, &p.y, &child);
    return p;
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
    // A fake button event carries no position and lands wherever the pointer is, so the move has
    // to settle before the press.
    SettleAt(display, x, y);
    Button(display, button, true);
    Button(display, button, false);
}

// No modifier is pressed, so a keysym that needs Shift produces its key's unshifted symbol. The
// keysym must be on the keyboard map, or the keycode is 0.
void Key(Display* display, unsigned long keysym) {
    KeyCode code = XKeysymToKeycode(display, keysym);
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    XTestFakeKeyEvent(display, code, False, CurrentTime);
    XSync(display, False);
}

void PressChord(Display* display, const Chord& chord) {
    // Keys go down in the order given and come up in reverse, so modifiers belong first: Alt, F4
    // gives Alt down, F4 down, F4 up, Alt up.
    for (KeySym k : chord) XTestFakeKeyEvent(display, XKeysymToKeycode(display, k), True, CurrentTime);
    for (auto k = chord.rbegin(); k != chord.rend(); ++k)
        XTestFakeKeyEvent(display, XKeysymToKeycode(display, *k), False, CurrentTime);
    XSync(display, False);
}

}  // namespace apptest
