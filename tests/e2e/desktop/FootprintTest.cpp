// What the launcher needs from the system and leaves behind: the libraries it loads, the files it opens.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <regex>
#include <set>
#include <sstream>

#include "DesktopServer.h"

namespace desktop {
namespace {

std::string RunCommand(const std::string& command) {
    std::string text;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return text;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe)) text += buffer;
    pclose(pipe);
    return text;
}

// "libX11.so.6 => /lib/..." or "/lib64/ld-linux-x86-64.so.2 (0x...)": the library's file name.
std::vector<std::string> LddNames(const std::string& output) {
    std::vector<std::string> names;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string first;
        if (!(words >> first)) continue;
        names.push_back(first.substr(first.find_last_of('/') + 1));
    }
    return names;
}

// The libraries the launcher may load: the C library, libm, the loader, libX11 and what libX11 needs,
// and libX11-xcb, which hands out the XCB side of Xlib's connection for the cursor's requests.
const std::set<std::string> kAllowedLibraries = {
    "linux-vdso.so.1", "libc.so.6",   "libm.so.6",       "ld-linux-x86-64.so.2",
    "libX11.so.6",     "libxcb.so.1", "libXau.so.6",     "libXdmcp.so.6",
    "libbsd.so.0",     "libmd.so.0",  "libX11-xcb.so.1",
};

TEST(LauncherBinary, LinksOnlyTheCLibraryAndXlib) {
    const std::string output = RunCommand("ldd '" SETUP_PROGRAM "' 2>&1");
    const auto names = LddNames(output);
    ASSERT_FALSE(names.empty()) << output;
    for (const auto& name : names)
        EXPECT_TRUE(kAllowedLibraries.count(name)) << "unexpected library " << name << "\n" << output;
    for (const char* forbidden :
         {"libstdc++", "libgcc_s", "libfreetype", "libpng", "libz.", "libXft", "libfontconfig"})
        EXPECT_EQ(output.find(forbidden), std::string::npos) << forbidden << "\n" << output;
    for (const char* needed : {"libc.so.6", "libX11.so.6"})
        EXPECT_TRUE(std::find(names.begin(), names.end(), needed) != names.end()) << needed << "\n" << output;
}

struct Open {
    std::string path;
    std::string flags;
    std::string line;
};

// strace lines: `PID openat(AT_FDCWD, "path", FLAGS...) = N` (also open and creat).
std::vector<Open> Opens(const std::string& trace) {
    static const std::regex call(
        R"re(\b(open|openat|openat2|creat)\((?:[^,]*, )?"([^"]*)"(?:, ([A-Z_|]+))?)re");
    std::vector<Open> opens;
    std::istringstream lines(trace);
    std::string line;
    while (std::getline(lines, line)) {
        std::smatch m;
        if (!std::regex_search(line, m, call)) continue;
        std::string flags = m[3].str();
        if (m[1] == "creat") flags = "O_CREAT|O_WRONLY|O_TRUNC";
        opens.push_back({m[2].str(), flags, line});
    }
    return opens;
}

bool StartsWith(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }

bool AllowedPath(const std::string& path) {
    static const std::string kPrefixes[] = {
        "/lib/",
        "/lib64/",
        "/usr/lib/",
        "/usr/lib64/",       // the system's libraries (and gconv)
        "/etc/ld.so.cache",  // the loader
        "/usr/share/locale/",
        "/usr/share/X11/locale/",
        "/usr/lib/locale/",
        "/usr/share/i18n/",  // locales
        "/proc/self/",
    };
    for (const auto& prefix : kPrefixes)
        if (StartsWith(path, prefix)) return true;
    // The X authority.
    if (const char* xauthority = std::getenv("XAUTHORITY"); xauthority && path == xauthority) return true;
    if (const char* home = std::getenv("HOME"); home && path == std::string(home) + "/.Xauthority")
        return true;
    return false;
}

struct TracedRun {
    std::optional<int> status;
    std::string trace;
    std::vector<std::string> leftovers;  // what is left in its working directory
    std::string output;
};

// The launcher under strace: started, used a little (an entry hovered, which makes the hand cursor and
// paints the halo, then the picture), and closed as a window manager closes it.
TracedRun RunTraced() {
    TracedRun run;
    TempDir traceDir;
    const std::string tracePath = traceDir.Path() + "/trace.txt";
    XServer server;
    Display* d = server.Client();
    MovePointer(d, 1, 1);
    Launcher launcher(server,
                      {"strace", "-f", "-qq", "-e", "trace=open,openat,openat2,creat", "-o", tracePath});
    const Window window = AwaitLauncherWindow(d, false);
    if (window) {
        const Box client = RootGeometry(d, window);
        MovePointer(d, client.x + 300, client.y + 95);
        WaitUntil([&] {
            return CountColour(ScreenPixels(d, {client.x + 220, client.y + 83, 400, 26}), kHaloYellow) > 0;
        });
        MovePointer(d, client.x + 100, client.y + 180);
        Settle(d, window);
        SendProtocol(d, window, "WM_DELETE_WINDOW");
    }
    run.status = launcher.WaitExit(60s);
    std::ifstream in(tracePath);
    std::stringstream trace;
    trace << in.rdbuf();
    run.trace = trace.str();
    run.leftovers = launcher.WorkingDir().Entries();
    run.output = launcher.Output();
    return run;
}

bool HaveStrace() { return !RunCommand("command -v strace").empty(); }

// Fault found: making the hand cursor with XCreatePixmapCursor lets libX11 load libXcursor, which reads
// ~/.Xdefaults and ~/.Xdefaults-<host> and looks for a themed replacement of the bitmap under ~/.icons,
// /usr/share/icons and /usr/share/pixmaps.
TEST(LauncherFootprint, OpensOnlySystemFilesAndWritesNothing) {
    if (!HaveStrace()) GTEST_SKIP() << "strace is not installed";
    const TracedRun run = RunTraced();
    ASSERT_TRUE(run.status) << "the launcher did not end";
    ASSERT_TRUE(WIFEXITED(*run.status));
    EXPECT_EQ(WEXITSTATUS(*run.status), 0) << run.output;
    const auto opens = Opens(run.trace);
    ASSERT_FALSE(opens.empty()) << "no open in the trace:\n" << run.trace;
    std::set<std::string> reported;
    for (const auto& open : opens) {
        if (!AllowedPath(open.path) && reported.insert(open.path).second)
            ADD_FAILURE() << "opens " << open.path << ":\n  " << open.line;
        for (const char* writing : {"O_WRONLY", "O_RDWR", "O_CREAT", "O_TRUNC", "O_APPEND"})
            EXPECT_EQ(open.flags.find(writing), std::string::npos) << "opens for writing:\n  " << open.line;
    }
    EXPECT_TRUE(run.leftovers.empty()) << "left files in its directory";
}

// The libraries it loads while it runs are the ones it links: nothing comes in by dlopen.
TEST(LauncherFootprint, LoadsNoLibraryBeyondItsLinkedOnes) {
    if (!HaveStrace()) GTEST_SKIP() << "strace is not installed";
    const TracedRun run = RunTraced();
    ASSERT_TRUE(run.status) << "the launcher did not end";
    std::set<std::string> reported;
    for (const auto& open : Opens(run.trace)) {
        const std::string& path = open.path;
        if (path.find(".so") == std::string::npos || open.line.find("ENOENT") != std::string::npos) continue;
        const std::string name = path.substr(path.find_last_of('/') + 1);
        if (name == "ld.so.cache") continue;  // the loader's index, read at start
        if (!kAllowedLibraries.count(name) && reported.insert(name).second)
            ADD_FAILURE() << "loads " << path << " at run time:\n  " << open.line;
    }
}

}  // namespace
}  // namespace desktop
