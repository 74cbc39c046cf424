// Child processes, polling and temporary directories for the end-to-end harnesses: every program a
// test starts ends with the test and keeps the test's output clean.
#pragma once
#include <sys/types.h>

#include <chrono>
#include <csignal>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace e2e {

using namespace std::chrono_literals;

// Forks and runs argv (searched on PATH). The child dies with the test, has its standard streams on
// /dev/null and no other descriptor but keep; then setup runs there (environment, directory, output).
pid_t Spawn(const std::vector<std::string>& argv, const std::function<void()>& setup = {}, int keep = -1);

// Sends the signal and reaps the child; nothing for pid <= 0.
void Stop(pid_t pid, int signal = SIGTERM);

// For a setup in a spawned child: the streams written to the file, from its start or appended.
void WriteStreamsTo(const std::string& file, std::initializer_list<int> streams, bool append = false);

// Polls the condition every step until it holds or the limit passes.
bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit = 10s,
               std::chrono::milliseconds step = 5ms);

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

}  // namespace e2e
