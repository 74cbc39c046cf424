// Child processes, waits and temporary directories for the end-to-end harnesses: every program a test
// starts ends with the test, within a deadline, and keeps the test's output clean.
#pragma once
#include <sys/types.h>

#include <chrono>
#include <csignal>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

namespace e2e {

using namespace std::chrono_literals;

// Forks and runs argv (searched on PATH). The child dies with the test, has its standard streams on
// /dev/null and no other descriptor but keep; then setup runs there (environment, directory, output).
pid_t Spawn(const std::vector<std::string>& argv, const std::function<void()>& setup = {}, int keep = -1);

// For a setup in a spawned child: the streams written to the file, from its start or appended.
void WriteStreamsTo(const std::string& file, std::initializer_list<int> streams, bool append = false);

// Polls the condition every step until it holds or the limit passes: for what no event announces
// (a file, a property read on its own, a pixel).
bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit = 10s,
               std::chrono::milliseconds step = 5ms);

// One program a test runs: the launcher, a window manager, a shell, a command. The waits block on
// the process itself (a pidfd) until it ends or the limit passes; the object ends it with Stop.
class ChildProcess {
public:
    ChildProcess() = default;
    // ownGroup: the program leads a process group of its own (a session bus and what it starts), and
    // the signals go to all of it.
    explicit ChildProcess(const std::vector<std::string>& argv, const std::function<void()>& setup = {},
                          int keep = -1, bool ownGroup = false);
    ~ChildProcess() { Stop(); }
    ChildProcess(ChildProcess&& other) noexcept;
    ChildProcess& operator=(ChildProcess&& other) noexcept;

    pid_t Pid() const { return pid_; }
    bool Running();
    // The raw wait status once it has ended within the limit; nothing while it still runs.
    std::optional<int> WaitStatus(std::chrono::milliseconds limit);
    // Its exit code once it has ended within the limit; -1 when a signal ended it.
    std::optional<int> WaitExit(std::chrono::milliseconds limit);
    void Signal(int signal) const;
    // Sends the signal, and SIGKILL once the deadline has passed (and to what is left of its group);
    // returns the raw status. Nothing to do for a process that has ended already or never started.
    std::optional<int> Stop(int signal = SIGTERM, std::chrono::milliseconds deadline = 5s);

private:
    void Release();
    pid_t Target() const { return group_ ? -pid_ : pid_; }
    pid_t pid_ = -1;
    int pidfd_ = -1;
    bool group_ = false;
    std::optional<int> status_;
};

// How a program under test is started: in its directory, on its display (DISPLAY unset for none),
// its output to a file (standard output and error, or error alone), then whatever else the case
// does in the child (a hostile parent's state).
struct ProgramStart {
    std::string dir;
    std::optional<std::string> display;
    std::string output;  // nowhere when empty
    bool errorOnly = false;
    bool append = false;
    std::function<void()> inChild = {};
};
ChildProcess StartProgram(const std::vector<std::string>& argv, const ProgramStart& start);

// For a case that is aborted, whose children die with it but whose groups' other members would not:
// SIGTERM to every process group a ChildProcess leads that has not been stopped, and SIGKILL to each
// once its leader has ended or the deadline has passed. The TERM comes first because a program may
// pass it on to what it runs in sessions of its own (make-medium's build), which a SIGKILL to its
// group would leave running.
void EndOwnGroups(std::chrono::milliseconds deadline = 5s);

// Sends the signal to a process spawned with Spawn, SIGKILL past the deadline, and reaps it;
// nothing for pid <= 0.
void Stop(pid_t pid, int signal = SIGTERM, std::chrono::milliseconds deadline = 5s);

// A directory of its own in the temporary directory, removed with everything in it at the end.
class TempDir {
public:
    explicit TempDir(const std::string& prefix);  // named <prefix>-XXXXXX
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& Path() const { return path_; }
    std::vector<std::string> Entries() const;  // names in it, without "." and ".."

private:
    std::string path_;
};

// What the file holds, as far as it can be read; empty when it cannot be opened. Never throws, also
// for a file of /proc whose process ends while it is read.
std::string ReadText(const std::string& file);

}  // namespace e2e
