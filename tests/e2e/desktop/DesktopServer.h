// Harness for the launcher as a user's desktop sees it: a private Xvfb (and openbox where a window
// manager is needed), the launcher program started in an empty temporary directory, and what the tests
// read back or do through their own connection: properties, geometry, pixels, the pointer's cursor,
// pointer and keyboard input through XTest. The server, processes and X reads are the shared ones of
// common/; what is about the launcher and its input is this folder's own.
#pragma once
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/Process.h"
#include "common/XQuery.h"
#include "common/XTestServer.h"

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

// The shared server with what these tests need of it: X errors ignored, ping answers selected on the
// root, XFixes and XTest present, the resources in place before openbox comes.
class XServer {
public:
    explicit XServer(ServerOptions options = {});

    const std::string& Name() const { return server_.Name(); }  // ":N"
    Display* Client() const { return server_.Client(); }        // the tests' own connection

private:
    e2e::XTestServer server_;
};

// A directory of its own under the temporary directory, removed with everything in it at the end.
class TempDir : public e2e::TempDir {
public:
    TempDir() : e2e::TempDir("desktop-run") {}
};

// The launcher program (optionally under a wrapper such as strace), started on the given display in an
// empty temporary directory. Its output goes to a file outside that directory.
class Launcher {
public:
    Launcher(const XServer& server, std::vector<std::string> wrapper = {});
    ~Launcher() { process_.Stop(SIGKILL); }
    Launcher(const Launcher&) = delete;
    Launcher& operator=(const Launcher&) = delete;

    pid_t Pid() const { return process_.Pid(); }
    const TempDir& WorkingDir() const { return dir_; }
    std::string Output() const;  // what it wrote on standard output and error

    // The raw wait status once the process has ended, or nothing when it still runs after the limit.
    std::optional<int> WaitExit(std::chrono::milliseconds limit = 20s) { return process_.WaitStatus(limit); }

private:
    TempDir dir_;
    TempDir outputDir_;
    e2e::ChildProcess process_;
};

using e2e::WaitUntil;  // polls until the condition holds; 10s unless told

using e2e::AtomListProperty;
using e2e::AtomNamed;
using e2e::AtomNames;
using e2e::Box;
using e2e::BytesProperty;
using e2e::CurrentCursor;
using e2e::Frame;
using e2e::FrameExtents;
using e2e::LongProperty;
using e2e::LongPropertyOnceSet;
using e2e::PointerImage;
using e2e::RootGeometry;
using e2e::ScreenPixel;
using e2e::ScreenPixels;
using e2e::SendProtocol;
using e2e::SendToRoot;
using e2e::Settle;
using e2e::TopLevelAncestor;

// A client window by WM_NAME anywhere in the tree (also below a window manager's frame).
inline Window FindWindowByName(Display* display, const std::string& name,
                               std::chrono::milliseconds limit = 20s) {
    return e2e::FindWindowByName(display, name, limit);
}

int CountColour(const std::vector<std::uint32_t>& pixels, std::uint32_t colour);

// The launcher's window found, mapped and painted (its lower right corner shows the window colour);
// under a window manager also framed. 0 when that does not happen in time.
Window AwaitLauncherWindow(Display* display, bool framed);

// Real input through XTest.
void MovePointer(Display* display, int rootX, int rootY);
void Click(Display* display, int rootX, int rootY, unsigned button = 1);
void PressKeys(Display* display, const std::vector<KeySym>& chord);  // all down in order, then up in reverse

// Windows' MulDiv as the layout uses it: a*b/c rounded to the nearest, halves away from zero.
int MulDiv(int a, int b, int c);

}  // namespace desktop
