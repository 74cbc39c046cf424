// The managers and how one is started (see Managers.h).
#include "Managers.h"

#include <unistd.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "common/XQuery.h"

namespace wm {
namespace {

using namespace std::chrono_literals;

// Without a configuration of the user's own, i3 starts its first-run wizard, fvwm its default desktop
// with a splash banner and fluxbox a message that it cannot set a wallpaper: windows of their own over
// the screen while the launcher starts.
constexpr const char* kI3Config = "font pango:monospace 8\nfloating_modifier Mod1\n";
constexpr const char* kFvwmConfig = "# the built-in look and bindings, without the default desktop\n";
constexpr const char* kFluxboxInit = "session.styleFile: ~/.fluxbox/style\n";
constexpr const char* kFluxboxStyle = "background: flat\nbackground.color: black\n";

bool OnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    for (std::size_t start = 0; start <= dirs.size();) {
        std::size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        if (access((dirs.substr(start, end - start) + "/" + program).c_str(), X_OK) == 0) return true;
        start = end + 1;
    }
    return false;
}

// A manager has taken over once some client redirects the root's structure requests; one that speaks
// EWMH names itself on the root after that. Read without selecting anything on the root ourselves,
// which would keep the manager from taking it.
bool TookOver(Display* display, bool ewmh) {
    XWindowAttributes root;
    if (!XGetWindowAttributes(display, DefaultRootWindow(display), &root)) return false;
    if (!(root.all_event_masks & SubstructureRedirectMask)) return false;
    if (!ewmh) return true;
    auto check =
        e2e::LongProperty(display, DefaultRootWindow(display), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW);
    return !check.empty() && e2e::LongProperty(display, static_cast<Window>(check[0]),
                                               "_NET_SUPPORTING_WM_CHECK", XA_WINDOW) == check;
}

std::string Tail(const std::string& file) {
    std::ifstream in(file);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return text.size() > 300 ? text.substr(text.size() - 300) : text;
}

}  // namespace

const std::vector<Manager>& Managers() {
    static const std::vector<Manager> managers = {
        {"openbox", {"openbox", "--sm-disable"}, true},
        {"icewm", {"icewm"}, true},
        {"jwm", {"jwm"}, true},
        {"fluxbox", {"fluxbox"}, true, {{".fluxbox/init", kFluxboxInit}, {".fluxbox/style", kFluxboxStyle}}},
        {"twm", {"twm"}, false},
        {"fvwm", {"fvwm"}, true, {{".fvwm/config", kFvwmConfig}}},
        {"metacity", {"metacity"}, true},
        {"i3", {"i3"}, true, {{".config/i3/config", kI3Config}}},
        {"awesome", {"awesome"}, true},
        {"xfwm4",
         {"xfwm4", "--compositor=off"},
         true,
         {},
         "needs a session bus: its settings come from xfconf over D-Bus, and it ends without them"},
    };
    return managers;
}

RunningManager::RunningManager(const Manager& manager, Display* display, const std::string& displayName) {
    if (manager.cannotStart) {
        failure_ = manager.cannotStart;
        return;
    }
    if (!OnPath(manager.argv[0])) {
        failure_ = manager.argv[0] + " is not installed";
        return;
    }
    const std::string home = home_.Path();
    for (const auto& [path, content] : manager.files) {
        const std::filesystem::path file = home + "/" + path;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file) << content;
    }
    const std::string log = home + "/manager.log";
    pid_ = e2e::Spawn(manager.argv, [&] {
        setenv("DISPLAY", displayName.c_str(), 1);
        setenv("HOME", home.c_str(), 1);
        unsetenv("XDG_CONFIG_HOME");
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
        e2e::WriteStreamsTo(log, {STDOUT_FILENO, STDERR_FILENO});
    });
    if (!e2e::WaitUntil([&] { return TookOver(display, manager.ewmh); }, 20s))
        failure_ = std::string(manager.name) + " did not take over the screen: " + Tail(log);
}

RunningManager::~RunningManager() { e2e::Stop(pid_, SIGKILL); }

}  // namespace wm
