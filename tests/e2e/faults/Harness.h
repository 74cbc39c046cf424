// Harness for the program under fault: a private Xvfb that a test may kill, a temporary medium holding
// a copy of the program and whatever the test puts in its installers' folders, the program started
// there with its standard error kept in a file, and what /proc says about it. The server, processes and
// X reads are the shared ones of common/; the medium, the program's run and /proc are this folder's own.
#pragma once
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <X11/Xlib.h>

#include "common/Process.h"
#include "common/XTestServer.h"

namespace faults {

using namespace std::chrono_literals;

using e2e::WaitUntil;

// The shared server on 1024x768x24; Kill(signal) ends it early, as a test's fault.
using Xvfb = e2e::XTestServer;

// A temporary folder with a copy of the program; removed with everything in it.
class Medium {
public:
    Medium();
    std::filesystem::path Dir() const { return dir_.Path(); }
    std::filesystem::path Program() const { return Dir() / "setup"; }
    // An executable shell script at the path inside the medium.
    void Script(const std::string& relative, const std::string& body) const;

private:
    e2e::TempDir dir_{"faults-medium"};
};

struct Exit {
    bool exited = false;  // false: still running at the limit (or ended by a signal)
    int code = -1;
    int signal = 0;
};

// The program, started in the medium with DISPLAY as given (unset when nullopt). inChild runs in the
// child just before the program starts: the state a hostile parent leaves it.
class Launcher {
public:
    Launcher(const Medium& medium, const std::optional<std::string>& display,
             const std::function<void()>& inChild = {});
    ~Launcher() { process_.Stop(SIGKILL); }
    pid_t Pid() const { return process_.Pid(); }
    Exit WaitExit(std::chrono::milliseconds limit);
    std::string Stderr() const { return e2e::ReadText(errFile_.string()); }

private:
    e2e::ChildProcess process_;
    std::filesystem::path errFile_;
};

constexpr const char* kTitle = "Stratalon Setup Launcher";

// While it lives, the tests' requests about windows that have gone meanwhile (BadWindow) are
// dropped instead of ending the test program, as Xlib's default handler does.
class TolerateVanishedWindows {
public:
    TolerateVanishedWindows();
    ~TolerateVanishedWindows();
    TolerateVanishedWindows(const TolerateVanishedWindows&) = delete;
    TolerateVanishedWindows& operator=(const TolerateVanishedWindows&) = delete;

private:
    int (*previous_)(Display*, XErrorEvent*);
};

// The windows on the root, whoever made them.
std::vector<Window> TopLevelWindows(Display* display);
// The top-level window with that WM_NAME once it is viewable, or 0.
Window FindViewable(Display* display, const std::string& name, std::chrono::milliseconds limit);
// A left click (press and release, through XTest) at a client point of the window.
void ClickAt(Display* display, Window window, int x, int y);
// Moves the pointer into the window (the keyboard follows it without a window manager) and presses
// and releases Return there.
void PressReturnIn(Display* display, Window window);
// Moves there and presses the left button without releasing it.
void PressAt(Display* display, Window window, int x, int y);

// What /proc says about a process.
int OpenDescriptors(pid_t pid);
long ResidentKiB(pid_t pid);
std::vector<pid_t> Children(pid_t pid);        // processes whose parent it is
std::vector<pid_t> ZombieChildren(pid_t pid);  // of those, the ones in state Z

}  // namespace faults
