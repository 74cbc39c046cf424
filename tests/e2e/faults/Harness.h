// Harness for the program under fault: a private Xvfb that a test may kill, a temporary medium holding
// a copy of the program and whatever the test puts in its installers' folders, the program started
// there with its standard error kept in a file, and what /proc says about it.
#pragma once
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <X11/Xlib.h>

namespace faults {

using namespace std::chrono_literals;

bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit);

class Xvfb {
public:
    Xvfb();
    ~Xvfb();
    Xvfb(const Xvfb&) = delete;
    Xvfb& operator=(const Xvfb&) = delete;

    const std::string& Name() const { return name_; }
    Display* Client() const { return client_; }
    // Closes the tests' own connection, then ends the server with the signal and reaps it.
    void Kill(int signal);

private:
    pid_t pid_ = -1;
    std::string name_;
    Display* client_ = nullptr;
};

// A temporary folder with a copy of the program; removed with everything in it.
class Medium {
public:
    Medium();
    ~Medium();
    const std::filesystem::path& Dir() const { return dir_; }
    std::filesystem::path Program() const { return dir_ / "setup"; }
    // An executable shell script at the path inside the medium.
    void Script(const std::string& relative, const std::string& body) const;

private:
    std::filesystem::path dir_;
};

struct Exit {
    bool exited = false;  // false: still running at the limit (or ended by a signal)
    int code = -1;
    int signal = 0;
};

// The program, started in the medium with DISPLAY as given (unset when nullopt).
class Launcher {
public:
    Launcher(const Medium& medium, const std::optional<std::string>& display);
    ~Launcher();  // kills it if it still runs
    pid_t Pid() const { return pid_; }
    Exit WaitExit(std::chrono::milliseconds limit);
    std::string Stderr() const;

private:
    pid_t pid_ = -1;
    bool reaped_ = false;
    std::filesystem::path errFile_;
};

constexpr const char* kTitle = "Stratalon Setup Launcher";

// The top-level window with that WM_NAME once it is viewable, or 0.
Window FindViewable(Display* display, const std::string& name, std::chrono::milliseconds limit);
// A left click (press and release, through XTest) at a client point of the window.
void ClickAt(Display* display, Window window, int x, int y);
// Moves there and presses the left button without releasing it.
void PressAt(Display* display, Window window, int x, int y);
// The close request a window manager sends.
void SendDeleteWindow(Display* display, Window window);

// What /proc says about a process.
int OpenDescriptors(pid_t pid);
long ResidentKiB(pid_t pid);
std::vector<pid_t> Children(pid_t pid);        // processes whose parent it is
std::vector<pid_t> ZombieChildren(pid_t pid);  // of those, the ones in state Z

}  // namespace faults
