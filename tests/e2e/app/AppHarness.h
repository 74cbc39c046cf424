// Harness for the launcher program's end-to-end tests: a private Xvfb per test, a temporary medium
// directory with four stand-in installers, the program run as a child process in that directory, and
// what the tests read back from the X server through their own connection.
#pragma once
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <X11/Xlib.h>

namespace apptest {

using namespace std::chrono_literals;

// An Xvfb on a free display (-displayfd), 1024x768x24, no TCP; killed with the object.
class XServer {
public:
    XServer();
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    const std::string& Name() const { return name_; }  // ":N"
    Display* Client() const { return client_; }

private:
    std::string name_;
    pid_t xvfb_ = -1;
    Display* client_ = nullptr;
};

// A temporary directory with the installer folders, each holding an executable setup.exe that appends
// "<folder>|<arguments>|<working directory>" to the log file; removed with the object.
class Medium {
public:
    static const std::vector<std::string>& InstallerFolders();

    Medium();
    ~Medium();
    Medium(const Medium&) = delete;
    Medium& operator=(const Medium&) = delete;

    const std::string& Path() const { return path_; }
    const std::string& Scratch() const { return scratch_; }  // outside the medium
    std::vector<std::string> LogLines() const;

private:
    std::string scratch_;
    std::string path_;
};

// The program, started with fork/exec in a directory with DISPLAY set; stderr goes to a file.
class Program {
public:
    Program(const std::string& executable, const std::string& cwd, const std::string& display,
            const std::string& stderrFile, const std::vector<std::string>& arguments = {});
    ~Program();  // kills it if it still runs
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // The exit code once it has ended within the limit; -1 for a signal; nullopt while it runs.
    std::optional<int> WaitExit(std::chrono::milliseconds limit = 15s);
    bool Running();
    std::string Stderr() const;

private:
    pid_t pid_ = -1;
    std::optional<int> status_;
    std::string stderrFile_;
};

bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit = 10s);

Atom AtomNamed(Display* display, const char* name);
// All windows anywhere in the tree whose WM_NAME is name.
std::vector<Window> WindowsNamed(Display* display, const std::string& name);
// Waits until a viewable window of that name exists; 0 when none appears.
Window AwaitWindow(Display* display, const std::string& name, std::chrono::milliseconds limit = 15s);
bool Viewable(Display* display, Window window);

struct Point {
    int x = 0, y = 0;
};
Point ClientOrigin(Display* display, Window window);  // via XTranslateCoordinates

// Pixels the screen shows, as 0x00RRGGBB, row by row.
std::vector<std::uint32_t> ScreenPixels(Display* display, int x, int y, int width, int height);
std::uint32_t ScreenPixel(Display* display, int x, int y);
constexpr std::uint32_t Rgb(int r, int g, int b) {
    return static_cast<std::uint32_t>((r << 16) | (g << 8) | b);
}
std::string Hex(std::uint32_t rgb);

// Real input through XTest, at screen coordinates.
void MovePointer(Display* display, int x, int y);
void Button(Display* display, unsigned button, bool press);
void Click(Display* display, int x, int y, unsigned button = 1);
void Key(Display* display, unsigned long keysym);

}  // namespace apptest
