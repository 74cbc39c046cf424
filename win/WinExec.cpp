// WinExec, StartProgram and ShellExecute on Linux: the program (or the document) found by the
// medium's rules (win/Medium.h: splitting, the case-forgiving lookup, file kinds, the launcher's
// own folder), and a detached start by double fork. The intermediate child makes a new session,
// forks the program and exits at once, so the caller reaps it right away and the program is
// re-parented to init. A close-on-exec pipe brings execve's errno back, so the result is known when
// WinExec returns. A program the kernel refuses for want of an execute right is started through its
// interpreter or its loader where that can work.
#include "win/WinExec.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "win/Medium.h"

namespace win {
namespace {

using medium::Lookup;
using medium::Resolved;

std::string CurrentDirectory() {
    char buffer[PATH_MAX];
    return getcwd(buffer, sizeof buffer) ? std::string(buffer) : std::string(".");
}

// Finds the file in the launcher's folder, then in the current directory. When it is in neither,
// the nearest miss is reported: something that is not what was wanted in its place, else a missing
// file where some directory held the whole path up to the file, else a missing path.
Resolved ResolvePath(const std::string& path, medium::Wanted wanted = medium::Wanted::File) {
    const auto components = medium::SplitComponents(path);
    if (path.starts_with('/') || path.starts_with('\\')) return medium::ResolveUnder("/", components, wanted);
    if (components.empty() && wanted == medium::Wanted::File) return {Lookup::FileMissing, {}};

    std::vector<std::string> bases;
    if (auto launcherDir = medium::LauncherDirectory()) bases.push_back(std::move(*launcherDir));
    bases.push_back(CurrentDirectory());
    Resolved nearest;
    for (const auto& base : bases) {
        auto found = medium::ResolveUnder(base, components, wanted);
        if (found.lookup == Lookup::Found) return found;
        if (found.lookup > nearest.lookup) nearest = std::move(found);
    }
    return nearest;
}

struct Command {
    Resolved program;
    std::vector<std::string> arguments;
};

// The whole line is tried first as the program, the way the platform finds unquoted paths with
// spaces; only when it names no file is it split into program and arguments.
Command LocateCommand(std::string_view line) {
    line = medium::TrimBlanks(line);
    const auto whole = ResolvePath(std::string(line));
    if (whole.lookup == Lookup::Found) return {whole, {}};
    const auto split = medium::SplitProgramToken(line);
    if (split.program == line) return {whole, {}};
    return {ResolvePath(split.program), medium::SplitArguments(split.arguments)};
}

// ---- Results ----

// What an errno from the lookup or the start means: the result, and the reason a user is given.
struct ErrorMeaning {
    int error;
    UINT result;
    StartFailure failure;
};

constexpr ErrorMeaning kErrorMeanings[] = {
    {ENOENT, ERROR_FILE_NOT_FOUND, StartFailure::NotFound},
    {ENOTDIR, ERROR_PATH_NOT_FOUND, StartFailure::NotFound},
    {ELOOP, ERROR_PATH_NOT_FOUND, StartFailure::NotFound},
    {ENAMETOOLONG, ERROR_PATH_NOT_FOUND, StartFailure::NotFound},
    {EACCES, ERROR_ACCESS_DENIED, StartFailure::AccessDenied},
    {EPERM, ERROR_ACCESS_DENIED, StartFailure::AccessDenied},
    {ETXTBSY, ERROR_ACCESS_DENIED, StartFailure::AccessDenied},
    {ENOEXEC, ERROR_BAD_FORMAT, StartFailure::NotAProgram},
    {EISDIR, ERROR_BAD_FORMAT, StartFailure::NotAProgram},
    {ELIBBAD, ERROR_BAD_FORMAT, StartFailure::NotAProgram},
    {EINVAL, ERROR_BAD_FORMAT, StartFailure::NotAProgram},
};

// ENOMEM, EAGAIN, EMFILE, E2BIG and whatever else is not in the table.
constexpr ErrorMeaning kOutOfResources = {0, WINEXEC_OUT_OF_RESOURCES, StartFailure::OutOfResources};

const ErrorMeaning& MeaningOf(int error) {
    for (const auto& meaning : kErrorMeanings)
        if (meaning.error == error) return meaning;
    return kOutOfResources;
}

struct Outcome {
    UINT result = WINEXEC_STARTED;
    int error = 0;  // the reason it did not start, as an errno
    StartFailure failure = StartFailure::None;
};

Outcome Failed(int error) { return {MeaningOf(error).result, error, MeaningOf(error).failure}; }

// An error of execve for a program that was found: ENOENT then names what the program needs (its
// interpreter or loader), which this system lacks; ELOOP a "#!" line that leads back to a script
// (itself, or one whose line leads back), which the kernel follows only so deep.
Outcome FailedToExecute(int error) {
    Outcome outcome = Failed(error);
    if (error == ENOENT) outcome.failure = StartFailure::NotAProgram;
    if (error == ELOOP) outcome = {ERROR_BAD_FORMAT, ELOOP, StartFailure::InterpreterLoop};
    return outcome;
}

// Rejects what execve must not be given before any process is made: a directory, and non-regular
// files, which the kernel refuses anyway but which (a named pipe) could block an open.
int CheckRunnable(const std::string& path) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return errno;
    if (S_ISDIR(st.st_mode)) return EISDIR;
    if (!S_ISREG(st.st_mode)) return EACCES;
    return 0;
}

// ---- Detached start ----
// Everything below that runs in a child calls only async-signal-safe functions: the parent may
// have had other threads at the fork.

[[noreturn]] void ReportErrorAndExit(int errorPipe, int error) {
    [[maybe_unused]] const auto written = write(errorPipe, &error, sizeof error);
    _exit(127);
}

void ResetSignals() {
    struct sigaction defaultAction = {};
    defaultAction.sa_handler = SIG_DFL;
    sigemptyset(&defaultAction.sa_mask);
    for (int sig = 1; sig < NSIG; ++sig) sigaction(sig, &defaultAction, nullptr);  // fails on KILL, STOP
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
}

bool ParseDescriptor(const char* name, int& fd) {
    if (*name == '\0') return false;
    long value = 0;
    for (; *name; ++name) {
        if (*name < '0' || *name > '9' || value > INT_MAX / 10) return false;
        value = value * 10 + (*name - '0');
    }
    fd = int(value);
    return true;
}

// Fallback for kernels without close_range: walks /proc/self/fd with getdents64 into a stack buffer
// (opendir would allocate).
bool MarkCloseOnExecFromProc() {
    const int dir = open("/proc/self/fd", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return false;
    alignas(dirent64) char buffer[4096];
    long length;
    while ((length = syscall(SYS_getdents64, dir, buffer, sizeof buffer)) > 0) {
        for (long offset = 0; offset < length;) {
            const auto* entry = reinterpret_cast<const dirent64*>(buffer + offset);
            int fd;
            if (ParseDescriptor(entry->d_name, fd) && fd > STDERR_FILENO && fd != dir)
                fcntl(fd, F_SETFD, FD_CLOEXEC);
            offset += entry->d_reclen;
        }
    }
    close(dir);
    return length == 0;
}

// Last fallback, without /proc (a bare chroot or sandbox): every descriptor below the open-files limit.
bool MarkCloseOnExecBelowLimit() {
    rlimit files = {};
    if (getrlimit(RLIMIT_NOFILE, &files) != 0) return false;
    const rlim_t limit = std::min<rlim_t>(files.rlim_cur, INT_MAX);  // RLIM_INFINITY is the largest
    for (rlim_t fd = STDERR_FILENO + 1; fd < limit; ++fd) fcntl(static_cast<int>(fd), F_SETFD, FD_CLOEXEC);
    return true;
}

// close_range with CLOSE_RANGE_CLOEXEC came with Linux 5.11 and glibc 2.34. It is called by the kernel
// headers' number (glibc 2.31's SYS_ names stop before it), so that a build on older headers keeps
// it; older kernels answer ENOSYS or EINVAL, and the fallbacks do the work there.
bool MarkCloseOnExecFromDescriptor(unsigned first) {
#ifdef __NR_close_range
    constexpr unsigned kCloseRangeCloexec = 1U << 2;  // CLOSE_RANGE_CLOEXEC of <linux/close_range.h>
    return syscall(__NR_close_range, first, ~0U, kCloseRangeCloexec) == 0;
#else
    (void)first;
    return false;
#endif
}

// Marks rather than closes, so that the error pipe stays usable until execve succeeds.
bool MarkInheritedDescriptorsCloseOnExec() {
    return MarkCloseOnExecFromDescriptor(STDERR_FILENO + 1) || MarkCloseOnExecFromProc() ||
           MarkCloseOnExecBelowLimit();
}

[[noreturn]] void RunProgram(int errorPipe, char* const argv[]) {
    ResetSignals();
    if (!MarkInheritedDescriptorsCloseOnExec()) ReportErrorAndExit(errorPipe, EMFILE);
    execve(argv[0], argv, environ);
    ReportErrorAndExit(errorPipe, errno);
}

// The intermediate child: leaves the caller's session, starts the program and exits, all with every
// signal blocked so that no handler of the caller runs here.
[[noreturn]] void RunIntermediate(int errorPipe, char* const argv[]) {
    setsid();
    const pid_t program = fork();
    if (program == 0) RunProgram(errorPipe, argv);
    if (program < 0) ReportErrorAndExit(errorPipe, errno);
    _exit(0);
}

void Reap(pid_t child) {
    while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
}

// The errno sent by a child, or 0 when the pipe closed empty: execve succeeded.
int ReadChildError(int errorPipe) {
    int error = 0;
    ssize_t got;
    while ((got = read(errorPipe, &error, sizeof error)) < 0 && errno == EINTR) {
    }
    return got == ssize_t(sizeof error) ? error : 0;
}

// Returns 0 when the program was started, else the errno that stopped it. argv[0] is the file run.
int StartDetached(const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    int errorPipe[2];
    if (pipe2(errorPipe, O_CLOEXEC) != 0) return errno;
    sigset_t all, saved;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &saved);
    const pid_t intermediate = fork();
    if (intermediate == 0) RunIntermediate(errorPipe[1], argv.data());
    const int forkError = intermediate < 0 ? errno : 0;
    pthread_sigmask(SIG_SETMASK, &saved, nullptr);
    close(errorPipe[1]);
    if (intermediate > 0) Reap(intermediate);
    const int error = forkError != 0 ? forkError : ReadChildError(errorPipe[0]);
    close(errorPipe[0]);
    return error;
}

// Starts the file through the runner (an interpreter and its argument, or a loader): the runner
// gets the file's path and the arguments after its own.
Outcome StartThrough(std::vector<std::string> runner, const std::string& path,
                     const std::vector<std::string>& arguments) {
    runner.push_back(path);
    runner.insert(runner.end(), arguments.begin(), arguments.end());
    const int error = StartDetached(runner);
    return error == 0 ? Outcome{} : FailedToExecute(error);
}

// ---- Programs the kernel refuses to execute ----
// FAT sticks mounted with showexec keep execute bits only on .exe, .bat and .com files, and a noexec
// mount refuses every program. What the kernel would have done with the file is still possible
// where it needs no execute right: reading a script into its interpreter, and mapping a program
// through its loader, which a noexec mount refuses as well.

using medium::FileKind;
using medium::Format;

// The kernel refused the file (error EACCES or ENOEXEC): a Windows program is said to be one, a
// script or a Linux program without execute right is started the other way where that can work.
Outcome StartRefused(const std::string& path, const std::vector<std::string>& arguments, int error) {
    FileKind file;
    if (const int unreadable = medium::ReadFileKind(path, file); unreadable != 0) return Failed(unreadable);
    if (file.format == Format::WindowsProgram)
        return {ERROR_BAD_FORMAT, ENOEXEC, StartFailure::WindowsProgram};
    if (error != EACCES) return Failed(error);
    if (file.format == Format::Script) return StartThrough(file.runner, path, arguments);
    if (!file.codeMappable) return {ERROR_ACCESS_DENIED, EACCES, StartFailure::ProgramsNotAllowed};
    if (file.format == Format::LinuxProgram && !file.runner.empty())
        return StartThrough(file.runner, path, arguments);
    return Failed(error);
}

Outcome Start(const Command& command) {
    switch (command.program.lookup) {
        case Lookup::PathMissing:
            return {ERROR_PATH_NOT_FOUND, ENOENT, StartFailure::NotFound};
        case Lookup::FileMissing:
            return {ERROR_FILE_NOT_FOUND, ENOENT, StartFailure::NotFound};
        case Lookup::NotAProgram:
            return Failed(command.program.error);
        case Lookup::Found:
            break;
    }
    const std::string& path = command.program.path;
    if (const int error = CheckRunnable(path); error != 0) return Failed(error);
    std::vector<std::string> argv{path};
    argv.insert(argv.end(), command.arguments.begin(), command.arguments.end());
    const int error = StartDetached(argv);
    if (error == EACCES || error == ENOEXEC) return StartRefused(path, command.arguments, error);
    return error == 0 ? Outcome{} : FailedToExecute(error);
}

// ---- Opening documents, pages and folders ----

// The desktop's opener, found on PATH as a shell would find it; an empty entry (the current
// directory) is skipped, as the current directory is not the desktop's.
std::optional<std::string> FindOpener() {
    const char* path = std::getenv("PATH");
    std::string_view rest = path ? path : "";
    while (!rest.empty()) {
        const auto colon = rest.find(':');
        const std::string dir(rest.substr(0, colon));
        rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
        if (!dir.starts_with('/')) continue;
        const std::string candidate = dir + "/" + kOpener;
        struct stat st;
        if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return std::nullopt;
}

Outcome Open(std::string_view target) {
    target = medium::TrimBlanks(target);
    std::string what(target);
    if (!medium::IsWebAddress(target)) {
        const Resolved found = ResolvePath(what, medium::Wanted::Either);
        if (found.lookup != Lookup::Found) return {ERROR_FILE_NOT_FOUND, ENOENT, StartFailure::NotFound};
        what = found.path;
        if (what.ends_with("/.")) what.resize(what.size() - 2);
    }
    const auto opener = FindOpener();
    if (!opener) return {SE_ERR_NOASSOC, ENOENT, StartFailure::NoOpener};
    const int error = StartDetached({*opener, what});
    return error == 0 ? Outcome{} : Failed(error);
}

// The caller looks at no result; a user at a terminal still learns why nothing started.
void ReportFailure(const char* verb, std::string_view what, int error) {
    std::fprintf(stderr, "setup: cannot %s %.*s: %s\n", verb, int(what.size()), what.data(),
                 std::strerror(error));
}

thread_local StartFailure lastFailure = StartFailure::None;

// Runs one start, with its report and its failure remembered for LastStartFailure.
template <class Starting>
UINT Report(const char* verb, std::string_view what, Starting start) {
    Outcome outcome;
    try {
        outcome = start();
    } catch (const std::bad_alloc&) {
        outcome = {WINEXEC_OUT_OF_RESOURCES, ENOMEM, StartFailure::OutOfResources};
    }
    if (outcome.error != 0) ReportFailure(verb, what, outcome.error);
    lastFailure = outcome.failure;
    return outcome.result;
}

}  // namespace

UINT WinExec(const char* cmdLine, UINT /*showCmd: no initial show state on Linux*/) {
    lastFailure = StartFailure::NotFound;
    if (cmdLine == nullptr) return ERROR_FILE_NOT_FOUND;
    return Report("start", cmdLine, [&] { return Start(LocateCommand(cmdLine)); });
}

UINT StartProgram(const char* program, std::span<const char* const> arguments) {
    lastFailure = StartFailure::NotFound;
    if (program == nullptr) return ERROR_FILE_NOT_FOUND;
    return Report("start", program, [&] {
        return Start({ResolvePath(std::string(medium::TrimBlanks(program))),
                      std::vector<std::string>(arguments.begin(), arguments.end())});
    });
}

UINT ShellExecute(const char* target) {
    lastFailure = StartFailure::NotFound;
    if (target == nullptr) return ERROR_FILE_NOT_FOUND;
    return Report("open", target, [&] { return Open(target); });
}

StartFailure LastStartFailure() { return lastFailure; }

}  // namespace win
