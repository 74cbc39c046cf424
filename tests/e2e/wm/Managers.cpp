// The managers and how one is started (see Managers.h).
#include "Managers.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "common/WindowManager.h"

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

constexpr const char* kCompositedFirstFrame =
    "the compositor first shows the client black for 5-20 ms, then the first frame";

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

std::string Tail(const std::string& file) {
    const std::string text = e2e::ReadText(file);
    return text.size() > 300 ? text.substr(text.size() - 300) : text;
}

}  // namespace

const std::vector<Manager>& Managers() {
    static const std::vector<Manager> managers = {
        {"openbox", {"openbox", "--sm-disable"}, true},
        {"icewm", {"icewm"}, true},
        {"jwm", {"jwm"}, true},
        {"fluxbox", {"fluxbox"}, true, {{".fluxbox/init", kFluxboxInit}, {".fluxbox/style", kFluxboxStyle}}},
        {.name = "twm", .argv = {"twm"}, .ewmh = false},
        {"fvwm", {"fvwm"}, true, {{".fvwm/config", kFvwmConfig}}},
        {"metacity", {"metacity"}, true},
        {"i3", {"i3"}, true, {{".config/i3/config", kI3Config}}},
        {.name = "awesome",
         .argv = {"awesome"},
         .ewmh = true,
         .knownFault = "on two busy cores the frame is first shown where awesome put it, then moved once"},
        // Tiling, without reparenting frames: where the launcher's own size and place count for nothing,
        // and its first frame must fill a tile larger than the window.
        {.name = "herbstluftwm", .argv = {"herbstluftwm", "--autostart", "/bin/true"}, .ewmh = true},
        {.name = "bspwm", .argv = {"bspwm"}, .ewmh = true},
        // Compositing managers: the screen shows what the compositor paints, not the window itself.
        {.name = "xfwm4",
         .argv = {"xfwm4", "--compositor=on"},
         .ewmh = true,
         .knownFault = kCompositedFirstFrame,
         .sessionBus = true},
        {.name = "marco",
         .argv = {"marco", "--composite"},
         .ewmh = true,
         .knownFault = kCompositedFirstFrame,
         .sessionBus = true},
    };
    return managers;
}

RunningManager::RunningManager(const Manager& manager, const std::string& displayName) {
    if (manager.cannotStart) {
        failure_ = manager.cannotStart;
        return;
    }
    std::vector<std::string> argv = manager.argv;
    if (manager.sessionBus) argv.insert(argv.begin(), {"dbus-run-session", "--"});
    for (const std::string& program : {argv[0], manager.argv[0]})
        if (!OnPath(program)) {
            failure_ = program + " is not installed";
            return;
        }
    const std::string home = home_.Path();
    for (const auto& [path, content] : manager.files) {
        const std::filesystem::path file = home + "/" + path;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file) << content;
    }
    const std::string log = home + "/manager.log";
    process_ = e2e::ChildProcess(
        argv,
        [&] {
            setenv("DISPLAY", displayName.c_str(), 1);
            setenv("HOME", home.c_str(), 1);
            unsetenv("XDG_CONFIG_HOME");
            unsetenv("DBUS_SESSION_BUS_ADDRESS");
            unsetenv("SESSION_MANAGER");
            setenv("NO_AT_BRIDGE", "1", 1);  // GTK's accessibility bus would outlive the manager's group
            e2e::WriteStreamsTo(log, {STDOUT_FILENO, STDERR_FILENO});
        },
        -1, true);  // with the bus and what it started
    const std::string missing = e2e::AwaitManagerReady(displayName, manager.ewmh, 20s);
    if (!missing.empty())
        failure_ = std::string(manager.name) + " is not ready: " + missing + "; " + Tail(log);
}

RunningManager::~RunningManager() { process_.Stop(SIGTERM, 2s); }

}  // namespace wm
