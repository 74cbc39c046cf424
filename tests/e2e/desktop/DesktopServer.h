// Harness for the launcher as a user's desktop sees it: a private Xvfb (and openbox where a window
// manager is needed), the launcher program started in an empty temporary directory, and what the tests
// read back or do through their own connection: properties, geometry, pixels, the pointer's cursor,
// pointer and keyboard input through XTest.
#pragma once
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace desktop {

using namespace std::chrono_literals;

constexpr const char* kLauncherTitle = "Stratalon Setup Launcher";
constexpr std::uint32_t kWindowColour = 0xFFFFFA;  // RGB(255, 255, 250)
constexpr std::uint32_t kHaloYellow = 0xFFFF00;    // RGB(255, 255, 0)

struct ServerOptions {
    std::string screen = "1024x768x24";
    bool windowManager = false;
    std::string resources;  // put into the root's RESOURCE_MANAGER before anything starts, when not empty
};

class XServer {
public:
    explicit XServer(ServerOptions options = {});
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    const std::string& Name() const { return name_; }  // ":N"
    Display* Client() const { return client_; }        // the tests' own connection

private:
    void StartXvfb(const std::string& screen);
    void StartWindowManager();

    std::string name_;
    std::string home_;  // an empty home for openbox, so no user configuration changes its behaviour
    pid_t xvfb_ = -1;
    pid_t windowManager_ = -1;
    Display* client_ = nullptr;
};

// A directory of its own under /tmp, removed with everything in it at the end.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& Path() const { return path_; }
    std::vector<std::string> Entries() const;  // names in it, without "." and ".."

private:
    std::string path_;
};

// The launcher program (optionally under a wrapper such as strace), started on the given display in an
// empty temporary directory. Its output goes to a file outside that directory.
class Launcher {
public:
    Launcher(const XServer& server, std::vector<std::string> wrapper = {});
    ~Launcher();  // kills it when it still runs
    Launcher(const Launcher&) = delete;
    Launcher& operator=(const Launcher&) = delete;

    pid_t Pid() const { return pid_; }
    const TempDir& WorkingDir() const { return dir_; }
    std::string Output() const;  // what it wrote on standard output and error

    // The raw wait status once the process has ended, or nothing when it still runs after the limit.
    std::optional<int> WaitExit(std::chrono::milliseconds limit = 20s);

private:
    TempDir dir_;
    TempDir outputDir_;
    pid_t pid_ = -1;
    std::optional<int> status_;
};

// Polls the condition until it holds or the limit passes.
bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit = 10s);

Atom AtomNamed(Display* display, const char* name);
// A client window by WM_NAME anywhere in the tree (also below a window manager's frame).
Window FindWindowByName(Display* display, const std::string& name, std::chrono::milliseconds limit = 20s);
// The ancestor that is a child of the root: the window manager's frame, or the window itself.
Window TopLevelAncestor(Display* display, Window window);

std::vector<long> LongProperty(Display* display, Window window, const char* property, Atom type);
std::string BytesProperty(Display* display, Window window, const char* property, Atom type);
std::vector<std::string> AtomNames(Display* display, const std::vector<long>& atoms);
std::vector<std::string> AtomListProperty(Display* display, Window window, const char* property);

struct Box {
    int x = 0, y = 0, width = 0, height = 0;
    friend bool operator==(const Box&, const Box&) = default;
};
Box RootGeometry(Display* display, Window window);  // position on the screen, size

struct Frame {
    int left = 0, right = 0, top = 0, bottom = 0;
};
std::optional<Frame> FrameExtents(Display* display, Window window);

// What the screen shows in the box, as 0x00RRGGBB, row by row.
std::vector<std::uint32_t> ScreenPixels(Display* display, const Box& box);
std::uint32_t ScreenPixel(Display* display, int x, int y);
int CountColour(const std::vector<std::uint32_t>& pixels, std::uint32_t colour);

// The launcher's window found, mapped and painted (its lower right corner shows the window colour);
// under a window manager also framed. 0 when that does not happen in time.
Window AwaitLauncherWindow(Display* display, bool framed);

// The launcher answers _NET_WM_PING on its one thread: once the answer is back, every event sent to it
// before has been handled and whatever it drew or changed for them has reached the server.
bool Settle(Display* display, Window launcher, int rounds = 2);

// Real input through XTest.
void MovePointer(Display* display, int rootX, int rootY);
void Click(Display* display, int rootX, int rootY, unsigned button = 1);
void PressKeys(Display* display, const std::vector<KeySym>& chord);  // all down in order, then up in reverse

// The cursor the server shows at the moment (XFixes).
struct PointerImage {
    int width = 0, height = 0, xhot = 0, yhot = 0;
    std::vector<unsigned long> argb;
    friend bool operator==(const PointerImage&, const PointerImage&) = default;
};
PointerImage CurrentCursor(Display* display);

// Windows' MulDiv as the layout uses it: a*b/c rounded to the nearest, halves away from zero.
int MulDiv(int a, int b, int c);

// Sends a client message to the root as pagers and taskbars do.
void SendToRoot(Display* display, Window window, const char* type, std::vector<long> data);

}  // namespace desktop
