// The window managers the launcher is tried under, and one of them running on a test's own Xvfb under
// an empty home (no user configuration, no session bus).
#pragma once
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <X11/Xlib.h>

#include "common/Process.h"

namespace wm {

struct Manager {
    const char* name;
    std::vector<std::string> argv;
    bool ewmh;  // names itself on the root (_NET_SUPPORTING_WM_CHECK) once it runs
    // Files the manager reads from its home, written before it starts: where, and what each holds.
    std::vector<std::pair<const char*, const char*>> files = {};
    // Known not to start here, and why: the reason a case reports as its skip.
    const char* cannotStart = nullptr;
    // A fault of the launcher's first frame that this manager shows, known and to be mended: what it
    // breaks (the pictures while starting, the frame's centre) is reported as the case's skip with
    // this reason, while everything else is judged.
    const char* knownFault = nullptr;
    // Its settings come over a session bus: it runs under a bus of its own (dbus-run-session).
    bool sessionBus = false;
};

const std::vector<Manager>& Managers();
inline void PrintTo(const Manager& manager, std::ostream* out) { *out << manager.name; }

// The manager on a server, ended with the object. Running() is false, with the reason in Failure(),
// when it is not installed or did not answer a request in time (common/WindowManager.h).
class RunningManager {
public:
    RunningManager(const Manager& manager, const std::string& displayName);
    ~RunningManager();
    RunningManager(const RunningManager&) = delete;
    RunningManager& operator=(const RunningManager&) = delete;

    bool Running() const { return failure_.empty(); }
    const std::string& Failure() const { return failure_; }

private:
    e2e::TempDir home_{"wm-home"};
    e2e::ChildProcess process_;
    std::string failure_;
};

}  // namespace wm
