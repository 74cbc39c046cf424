// Harness for the launcher program's end-to-end tests: a private Xvfb per test, a temporary medium
// directory with four stand-in installers, the program run as a child process in that directory, and
// what the tests read back from the X server through their own connection. The server, processes and
// X reads are the shared ones of common/; the medium, the program's run and the input are this folder's.
#pragma once
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <X11/Xlib.h>

#include "common/Process.h"
#include "common/XQuery.h"
#include "common/XTestServer.h"

namespace apptest {

using namespace std::chrono_literals;

// The shared server on 1024x768x24, killed outright with the object.
class XServer : public e2e::XTestServer {
public:
    XServer() : e2e::XTestServer({.stopSignal = SIGKILL}) {}
};

// A temporary directory with the installer folders, each holding an executable setup.exe that appends
// "<folder>|<arguments>|<working directory>" to the log file; removed with the object.
class Medium {
public:
    static const std::vector<std::string>& InstallerFolders();

    Medium();
    Medium(const Medium&) = delete;
    Medium& operator=(const Medium&) = delete;

    const std::string& Path() const { return path_; }
    const std::string& Scratch() const { return scratch_.Path(); }  // outside the medium
    std::vector<std::string> LogLines() const;
    // Waits until the log holds at least count lines; then settle runs (a ping through the launcher:
    // every start it was asked for has begun), and the wait goes on until no installer of this medium
    // runs any more, so that a stray extra start shows too.
    std::vector<std::string> AwaitLogLines(std::size_t count, const std::function<void()>& settle = {}) const;

private:
    e2e::TempDir scratch_{"launcher-e2e"};
    std::string path_;
};

// The program, started in a directory with DISPLAY set; stderr goes to a file.
class Program {
public:
    Program(const std::string& executable, const std::string& cwd, const std::string& display,
            const std::string& stderrFile, const std::vector<std::string>& arguments = {});
    ~Program() { process_.Stop(SIGKILL); }

    // The exit code once it has ended within the limit; -1 for a signal; nullopt while it runs.
    std::optional<int> WaitExit(std::chrono::milliseconds limit = 15s) { return process_.WaitExit(limit); }
    bool Running() { return process_.Running(); }
    std::string Stderr() const { return e2e::ReadText(stderrFile_); }

private:
    e2e::ChildProcess process_;
    std::string stderrFile_;
};

// Polls the condition until it holds or the limit passes; every 10ms, as a poll may walk the tree.
inline bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit = 10s) {
    return e2e::WaitUntil(condition, limit, 10ms);
}

using e2e::AtomNamed;
using e2e::ScreenPixel;
using e2e::Settle;
using e2e::SettleAt;
using e2e::Viewable;

// All windows anywhere in the tree whose WM_NAME is name.
std::vector<Window> WindowsNamed(Display* display, const std::string& name);
// Waits until a viewable window of that name exists; 0 when none appears.
Window AwaitWindow(Display* display, const std::string& name, std::chrono::milliseconds limit = 15s);

struct Point {
    int x = 0, y = 0;
};
Point ClientOrigin(Display* display, Window window);  // via XTranslateCoordinates

// Pixels the screen shows, as 0x00RRGGBB, row by row.
inline std::vector<std::uint32_t> ScreenPixels(Display* display, int x, int y, int width, int height) {
    return e2e::ScreenPixels(display, {x, y, width, height});
}
constexpr std::uint32_t Rgb(int r, int g, int b) {
    return static_cast<std::uint32_t>((r << 16) | (g << 8) | b);
}
std::string Hex(std::uint32_t rgb);

// Real input through XTest, at screen coordinates. A click first lets the client under the point
// see the pointer arrive (a ping answered there).
void MovePointer(Display* display, int x, int y);
void Button(Display* display, unsigned button, bool press);
void Click(Display* display, int x, int y, unsigned button = 1);
void Key(Display* display, unsigned long keysym);
using Chord = std::vector<KeySym>;  // pressed in order, released in reverse
void PressChord(Display* display, const Chord& chord);

}  // namespace apptest
