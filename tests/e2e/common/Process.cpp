// Child processes, polling and temporary directories (see Process.h).
#include "Process.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <utility>

namespace e2e {
namespace {

// Descriptors the test holds (its X connection, pipes) must not reach a program under test.
void CloseDescriptorsBut(int keep) {
    for (int fd = 3; fd < 1024; ++fd)
        if (fd != keep) close(fd);
}

// In a forked child: end with the test process, keep the test's output clean, and run the program.
[[noreturn]] void ExecChild(const std::vector<std::string>& argv, const std::function<void()>& setup,
                            int keep) {
    // The kernel ties this signal to the thread that forked, so a child also dies when that thread
    // ends. The setting survives execvp but is not inherited by further forks: what the program
    // starts itself is reached only through its process group.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    int null = open("/dev/null", O_RDWR);
    dup2(null, STDIN_FILENO);
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    CloseDescriptorsBut(keep);
    // Runs after the redirection and the closing, so WriteStreamsTo in a setup replaces /dev/null,
    // and a descriptor opened here without close-on-exec reaches the program.
    if (setup) setup();
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    // Reached only when execvp fails. _exit skips the exit handlers and the stdio buffers copied
    // from the test process, which would otherwise run or be written twice.
    _exit(127);
}

// The process groups ChildProcess objects lead, for EndOwnGroups.
std::mutex groupsMutex;
// A leader stays listed from the constructor until Stop, even once WaitStatus has reaped it, since
// members of its group may outlive it. Moving a ChildProcess needs no change here, as the pid
// stays the same.
std::set<pid_t> groups;

void AddGroup(pid_t leader) {
    std::lock_guard lock(groupsMutex);
    groups.insert(leader);
}

void RemoveGroup(pid_t leader) {
    std::lock_guard lock(groupsMutex);
    groups.erase(leader);
}

// A descriptor that becomes readable when the process ends; -1 where the kernel has none.
int OpenPidfd(pid_t pid) { return static_cast<int>(syscall(SYS_pidfd_open, pid, 0)); }

// Reaps the child once it has ended within the limit: blocks on its pidfd, or polls without one.
std::optional<int> Reap(pid_t pid, int pidfd, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        int status = 0;
        const pid_t reaped = waitpid(pid, &status, WNOHANG);
        if (reaped == pid) return status;
        if (reaped < 0 && errno != EINTR) return 0;  // not ours to wait for (reaped elsewhere)
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        // Tested after waitpid, so a limit of 0 still gets one attempt, which Running relies on.
        // The cast truncates towards zero: 0.3 ms past the deadline still counts as 0, and the
        // loop goes round once more.
        if (left.count() < 0) return std::nullopt;
        if (pidfd < 0) {
            std::this_thread::sleep_for(std::min(left, std::chrono::milliseconds(5)));
            continue;
        }
        pollfd ended = {pidfd, POLLIN, 0};
        // The extra millisecond makes up for the truncation: with 4.7 ms left, left is 4 and poll
        // waits up to 5, rather than waking early and spinning on a timeout of 0. A readable pidfd
        // only ends the wait; the next waitpid does the reaping.
        poll(&ended, 1, static_cast<int>(left.count()) + 1);
    }
}

// target: the pid, or the negated pid for its whole group.
std::optional<int> StopPid(pid_t pid, pid_t target, int pidfd, int signal,
                           std::chrono::milliseconds deadline) {
    kill(target, signal);
    auto status = Reap(pid, pidfd, deadline);
    if (!status) kill(target, SIGKILL);
    if (!status) status = Reap(pid, pidfd, 24h);  // SIGKILL cannot be refused
    // The leader is reaped by now, but its group lives on while it has members. With none left,
    // kill just fails.
    if (target < 0) kill(target, SIGKILL);        // what the group's leader left
    return status;
}

}  // namespace

pid_t Spawn(const std::vector<std::string>& argv, const std::function<void()>& setup, int keep) {
    pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) ExecChild(argv, setup, keep);
    return pid;
}

ChildProcess StartProgram(const std::vector<std::string>& argv, const ProgramStart& start) {
    return ChildProcess(argv, [&] {
        // The order matters: the output file is opened before chdir, so a relative name counts
        // from the test's own directory, and inChild comes last, so it can override the streams,
        // directory and DISPLAY set here.
        if (!start.output.empty())
            WriteStreamsTo(start.output,
                           start.errorOnly ? std::initializer_list<int>{STDERR_FILENO}
                                           : std::initializer_list<int>{STDOUT_FILENO, STDERR_FILENO},
                           start.append);
        if (!start.dir.empty() && chdir(start.dir.c_str()) != 0) _exit(126);
        if (start.display)
            setenv("DISPLAY", start.display->c_str(), 1);
        else
            unsetenv("DISPLAY");
        if (start.inChild) start.inChild();
    });
}

void EndOwnGroups(std::chrono::milliseconds deadline) {
    std::lock_guard lock(groupsMutex);
    // One deadline serves all the groups: if the first leader takes 3 of 5 s, the next has 2 s
    // left, and once the time is spent poll only looks. The lock is held throughout, so creating
    // or stopping a group leader in another thread blocks meanwhile.
    const auto until = std::chrono::steady_clock::now() + deadline;
    for (pid_t leader : groups) kill(-leader, SIGTERM);
    for (pid_t leader : groups) {
        // Not reaped here: the case's own thread may be waiting for it.
        if (const int pidfd = OpenPidfd(leader); pidfd >= 0) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                until - std::chrono::steady_clock::now());
            pollfd ended = {pidfd, POLLIN, 0};
            poll(&ended, 1, static_cast<int>(std::max<long long>(0, left.count())));
            close(pidfd);
        }
        // Also sent when no pidfd could be opened, as for a leader already reaped whose group
        // still has members.
        kill(-leader, SIGKILL);
    }
}

void Stop(pid_t pid, int signal, std::chrono::milliseconds deadline) {
    if (pid <= 0) return;
    const int pidfd = OpenPidfd(pid);
    StopPid(pid, pid, pidfd, signal, deadline);
    if (pidfd >= 0) close(pidfd);
}

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const std::function<void()>& setup, int keep,
                           bool ownGroup)
    : group_(ownGroup) {
    pid_ = Spawn(
        argv,
        [&] {
            if (ownGroup) setpgid(0, 0);
            if (setup) setup();
        },
        keep);
    // The parent's call makes the group exist before the constructor returns, so a signal to the
    // negated pid finds it; the child's makes it exist before the program can start anything.
    // Whichever comes second changes nothing, so its result is ignored.
    if (ownGroup) setpgid(pid_, pid_);  // either side may come first
    if (ownGroup) AddGroup(pid_);
    pidfd_ = OpenPidfd(pid_);
}

ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)),
      pidfd_(std::exchange(other.pidfd_, -1)),
      group_(other.group_),
      status_(std::exchange(other.status_, std::nullopt)) {}

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
    if (this != &other) {
        // The process held so far must end first: overwriting pid_ would leave nothing to stop or
        // reap it by.
        Stop();
        pid_ = std::exchange(other.pid_, -1);
        pidfd_ = std::exchange(other.pidfd_, -1);
        group_ = other.group_;
        status_ = std::exchange(other.status_, std::nullopt);
    }
    return *this;
}

bool ChildProcess::Running() { return pid_ > 0 && !WaitStatus(0ms); }

std::optional<int> ChildProcess::WaitStatus(std::chrono::milliseconds limit) {
    if (!status_ && pid_ > 0) status_ = Reap(pid_, pidfd_, limit);
    // Only the pidfd goes. pid_ stays, because Stop still needs it to take the group off the list.
    if (status_) Release();
    return status_;
}

std::optional<int> ChildProcess::WaitExit(std::chrono::milliseconds limit) {
    const auto status = WaitStatus(limit);
    if (!status) return std::nullopt;
    return WIFEXITED(*status) ? WEXITSTATUS(*status) : -1;
}

void ChildProcess::Signal(int signal) const {
    // Once a status is stored the child has been reaped, and the kernel may give its pid to an
    // unrelated process.
    if (pid_ > 0 && !status_) kill(Target(), signal);
}

std::optional<int> ChildProcess::Stop(int signal, std::chrono::milliseconds deadline) {
    if (pid_ > 0 && !status_) status_ = StopPid(pid_, Target(), pidfd_, signal, deadline);
    if (group_ && pid_ > 0) RemoveGroup(pid_);
    Release();
    return status_;
}

void ChildProcess::Release() {
    if (pidfd_ >= 0) close(pidfd_);
    pidfd_ = -1;
}

void WriteStreamsTo(const std::string& file, std::initializer_list<int> streams, bool append) {
    int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | (append ? 0 : O_TRUNC), 0644);
    for (int stream : streams) dup2(fd, stream);
    if (fd > STDERR_FILENO) close(fd);
}

bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit,
               std::chrono::milliseconds step) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // The condition is tested before the clock, so it is tried at least once even with a limit of
    // 0, and once more after the last sleep.
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(step);
    }
    return true;
}

TempDir::TempDir(const std::string& prefix) {
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    // mkdtemp replaces the X's in place, so pattern holds the real name afterwards.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;  // a destructor must not throw
    std::filesystem::remove_all(path_, ignored);
}

std::vector<std::string> TempDir::Entries() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path_))
        names.push_back(entry.path().filename().string());
    return names;
}

// With read(2), not a stream: a stream's buffer throws when a read fails, as one of /proc does when
// the process ends meanwhile.
std::string ReadText(const std::string& file) {
    std::string text;
    const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return text;
    char buffer[4096];
    for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) != 0;) {
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    close(fd);
    return text;
}

}  // namespace e2e
