// WinExec on Linux: command-line splitting, the case-forgiving lookup of the program on the medium,
// and a detached start by double fork. The intermediate child makes a new session, forks the program
// and exits at once, so the caller reaps it right away and the program is re-parented to init. A
// close-on-exec pipe brings execve's errno back, so the result is known when WinExec returns. A
// program the kernel refuses for want of an execute right is started through its interpreter or
// its loader where that can work.
#include "win/WinExec.h"

#include <dirent.h>
#include <elf.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "win/Text.h"

namespace win {
namespace {

// ---- Command line ----

constexpr std::string_view kBlanks = " \t";

struct CommandLine {
    std::string program;
    std::string arguments;
};

std::string_view TrimBlanks(std::string_view s) {
    const auto first = s.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) return {};
    return s.substr(first, s.find_last_not_of(kBlanks) - first + 1);
}

// The program token: the text between a leading pair of quotes, or up to the first blank.
CommandLine SplitProgramToken(std::string_view line) {
    if (line.starts_with('"')) {
        const auto close = line.find('"', 1);
        if (close == std::string_view::npos) return {std::string(line.substr(1)), {}};
        return {std::string(line.substr(1, close - 1)), std::string(line.substr(close + 1))};
    }
    const auto blank = line.find_first_of(kBlanks);
    if (blank == std::string_view::npos) return {std::string(line), {}};
    return {std::string(line.substr(0, blank)), std::string(line.substr(blank + 1))};
}

// Blanks separate arguments outside quotes; 2n backslashes before a quote give n backslashes and the
// quote toggles quoting, 2n+1 give n backslashes and a literal quote; other backslashes are literal.
std::vector<std::string> SplitArguments(std::string_view text) {
    std::vector<std::string> args;
    std::string current;
    bool inArgument = false, quoted = false;
    std::size_t backslashes = 0;
    for (const char c : text) {
        if (c == '\\') {
            ++backslashes;
            inArgument = true;
            continue;
        }
        current.append(c == '"' ? backslashes / 2 : backslashes, '\\');
        if (c == '"') {
            if (backslashes % 2 == 1)
                current += '"';
            else
                quoted = !quoted;
            inArgument = true;
        } else if (kBlanks.find(c) != std::string_view::npos && !quoted) {
            if (inArgument) args.push_back(std::move(current));
            current.clear();
            inArgument = false;
        } else {
            current += c;
            inArgument = true;
        }
        backslashes = 0;
    }
    current.append(backslashes, '\\');
    if (inArgument) args.push_back(std::move(current));
    return args;
}

// ---- Lookup ----

// From the nearest miss to the hit: a search that fails reports the nearest miss it met.
enum class Lookup { PathMissing, FileMissing, NotAProgram, Found };

struct Resolved {
    Lookup lookup = Lookup::PathMissing;
    std::string path;
    int error = 0;  // NotAProgram: what the entry in the program's place is (EISDIR, ENOENT, EACCES)
};

std::string Join(const std::string& dir, std::string_view name) {
    return dir.ends_with('/') ? dir + std::string(name) : dir + '/' + std::string(name);
}

// What the path's components lead to must be: a directory on the way, a regular file (or a link to
// one) at the end. A directory or a named pipe in the program's place is no program.
enum class Kind { Directory, Program };

bool EntryExists(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

bool IsKind(const std::string& path, Kind kind) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return false;
    return kind == Kind::Directory ? S_ISDIR(st.st_mode) : S_ISREG(st.st_mode);
}

// Why an entry that exists is not a program: a directory, a dangling link, a pipe or device.
int NotAProgramError(const std::string& path) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return errno;
    return S_ISDIR(st.st_mode) ? EISDIR : EACCES;
}

// The entry of dir that matches name ignoring case; several match only on case-sensitive media
// written with clashing names, and then the smallest name is taken so the choice never depends on
// the order of the directory.
std::optional<std::string> FindIgnoringCase(const std::string& dir, std::string_view name, Kind kind) {
    const std::unique_ptr<DIR, int (*)(DIR*)> entries(opendir(dir.c_str()), closedir);
    if (!entries) return std::nullopt;
    std::optional<std::string> best;
    while (const dirent* entry = readdir(entries.get())) {
        const std::string_view candidate = entry->d_name;
        if (candidate == "." || candidate == ".." || !SameText(candidate, name)) continue;
        if (!IsKind(Join(dir, candidate), kind)) continue;
        if (!best || candidate < *best) best = std::string(candidate);
    }
    if (!best) return std::nullopt;
    return Join(dir, *best);
}

// The path of the entry of dir named name that is of the kind wanted: the exact entry if it is,
// else the one that matches ignoring case.
std::optional<std::string> FindEntry(const std::string& dir, std::string_view name, Kind kind) {
    std::string exact = Join(dir, name);
    if (IsKind(exact, kind)) return exact;
    return FindIgnoringCase(dir, name, kind);
}

std::vector<std::string_view> SplitComponents(std::string_view path) {
    std::vector<std::string_view> components;
    while (!path.empty()) {
        const auto separator = path.find('/');
        const auto component = path.substr(0, separator);
        if (!component.empty()) components.push_back(component);
        if (separator == std::string_view::npos) break;
        path.remove_prefix(separator + 1);
    }
    return components;
}

Resolved ResolveUnder(std::string dir, const std::vector<std::string_view>& components) {
    for (std::size_t i = 0; i + 1 < components.size(); ++i) {
        auto next = FindEntry(dir, components[i], Kind::Directory);
        if (!next) return {Lookup::PathMissing, {}};
        dir = std::move(*next);
    }
    if (auto program = FindEntry(dir, components.back(), Kind::Program))
        return {Lookup::Found, std::move(*program)};
    std::string exact = Join(dir, components.back());
    if (EntryExists(exact)) return {Lookup::NotAProgram, exact, NotAProgramError(exact)};
    return {Lookup::FileMissing, {}};
}

std::optional<std::string> ExecutableDirectory() {
    char buffer[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer);
    if (length <= 0 || length == ssize_t(sizeof buffer)) return std::nullopt;
    std::string exe(buffer, std::size_t(length));
    return exe.substr(0, exe.find_last_of('/') + 1);
}

std::string CurrentDirectory() {
    char buffer[PATH_MAX];
    return getcwd(buffer, sizeof buffer) ? std::string(buffer) : std::string(".");
}

// Finds the program in the executable's directory, then in the current directory. When it is in
// neither, the nearest miss is reported: something that is no program in its place, else a missing
// file where some directory held the whole path up to the file, else a missing path.
Resolved ResolveProgram(std::string program) {
    for (char& c : program)
        if (c == '\\') c = '/';
    const auto components = SplitComponents(program);
    if (components.empty()) return {Lookup::FileMissing, {}};
    if (program.starts_with('/')) return ResolveUnder("/", components);

    std::vector<std::string> bases;
    if (auto exeDir = ExecutableDirectory()) bases.push_back(std::move(*exeDir));
    bases.push_back(CurrentDirectory());
    Resolved nearest;
    for (const auto& base : bases) {
        auto found = ResolveUnder(base, components);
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
    line = TrimBlanks(line);
    const auto whole = ResolveProgram(std::string(line));
    if (whole.lookup == Lookup::Found) return {whole, {}};
    const auto split = SplitProgramToken(line);
    if (split.program == line) return {whole, {}};
    return {ResolveProgram(split.program), SplitArguments(split.arguments)};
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
// interpreter or loader), which this system lacks.
Outcome FailedToExecute(int error) {
    Outcome outcome = Failed(error);
    if (error == ENOENT) outcome.failure = StartFailure::NotAProgram;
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

enum class Format { Other, Script, LinuxProgram, WindowsProgram };

struct FileHead {
    Format format = Format::Other;
    std::vector<std::string> runner;  // the interpreter (and its argument), or the loader
    bool codeMappable = false;        // the file system lets the file's code be mapped
};

// Linux's "#!" rule: the interpreter up to the first blank, the rest of the line, trimmed, as one
// argument; the line must end within the first 256 bytes, as the kernel reads no more.
std::optional<std::vector<std::string>> ScriptInterpreter(std::string_view head, bool wholeFile) {
    head.remove_prefix(2);
    const auto newline = head.find('\n');
    if (newline == std::string_view::npos && !wholeFile) return std::nullopt;
    const std::string_view line = TrimBlanks(head.substr(0, newline));
    const auto blank = line.find_first_of(kBlanks);
    const std::string_view interpreter = line.substr(0, blank);
    if (interpreter.empty()) return std::nullopt;
    std::vector<std::string> runner{std::string(interpreter)};
    if (blank != std::string_view::npos) runner.emplace_back(TrimBlanks(line.substr(blank)));
    return runner;
}

bool ReadFully(int fd, void* buffer, std::size_t size, off_t offset) {
    return pread(fd, buffer, size, offset) == ssize_t(size);
}

// The program's PT_INTERP, for programs of this machine's byte order; empty for a static program.
template <class Header, class ProgramHeader>
std::optional<std::string> ElfInterpreter(int fd) {
    Header header;
    if (!ReadFully(fd, &header, sizeof header, 0) || header.e_phentsize != sizeof(ProgramHeader))
        return std::nullopt;
    for (unsigned i = 0; i < header.e_phnum; ++i) {
        ProgramHeader segment;
        if (!ReadFully(fd, &segment, sizeof segment, off_t(header.e_phoff + i * sizeof segment))) break;
        if (segment.p_type != PT_INTERP) continue;
        if (segment.p_filesz < 2 || segment.p_filesz > PATH_MAX) return std::nullopt;
        std::string loader(std::size_t(segment.p_filesz), '\0');
        if (!ReadFully(fd, loader.data(), loader.size(), off_t(segment.p_offset))) return std::nullopt;
        loader.resize(std::strlen(loader.c_str()));
        if (!loader.starts_with('/')) return std::nullopt;
        return loader;
    }
    return std::nullopt;
}

std::optional<std::string> ElfLoader(int fd, std::string_view head) {
    constexpr unsigned char kNativeData =
        std::endian::native == std::endian::little ? ELFDATA2LSB : ELFDATA2MSB;
    if (head.size() < EI_NIDENT || static_cast<unsigned char>(head[EI_DATA]) != kNativeData)
        return std::nullopt;
    if (head[EI_CLASS] == ELFCLASS64) return ElfInterpreter<Elf64_Ehdr, Elf64_Phdr>(fd);
    if (head[EI_CLASS] == ELFCLASS32) return ElfInterpreter<Elf32_Ehdr, Elf32_Phdr>(fd);
    return std::nullopt;
}

// A noexec mount refuses executable mappings of its files, which is what a loader would need.
bool CodeMappable(int fd) {
    void* code = mmap(nullptr, 1, PROT_READ | PROT_EXEC, MAP_PRIVATE, fd, 0);
    if (code == MAP_FAILED) return false;
    munmap(code, 1);
    return true;
}

void Classify(int fd, std::string_view head, bool wholeFile, FileHead& file) {
    if (head.starts_with("MZ")) {
        file.format = Format::WindowsProgram;
    } else if (head.starts_with("#!")) {
        if (auto interpreter = ScriptInterpreter(head, wholeFile))
            file = {Format::Script, std::move(*interpreter)};
    } else if (head.starts_with("\177ELF")) {
        if (auto loader = ElfLoader(fd, head)) file = {Format::LinuxProgram, {std::move(*loader)}};
    }
}

// What the file is, read without following it into anything that could block; 0 or the errno.
int ReadFileHead(const std::string& path, FileHead& file) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return errno;
    char buffer[256];
    struct stat st;
    const ssize_t length =
        fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? pread(fd, buffer, sizeof buffer, 0) : -1;
    if (length >= 0) {
        Classify(fd, std::string_view(buffer, std::size_t(length)), length < ssize_t(sizeof buffer), file);
        file.codeMappable = CodeMappable(fd);
    }
    close(fd);
    return length >= 0 ? 0 : EACCES;
}

// The kernel refused the file (error EACCES or ENOEXEC): a Windows program is said to be one, a
// script or a Linux program without execute right is started the other way where that can work.
Outcome StartRefused(const std::string& path, const std::vector<std::string>& arguments, int error) {
    FileHead file;
    if (const int unreadable = ReadFileHead(path, file); unreadable != 0) return Failed(unreadable);
    if (file.format == Format::WindowsProgram)
        return {ERROR_BAD_FORMAT, ENOEXEC, StartFailure::WindowsProgram};
    if (error != EACCES) return Failed(error);
    if (file.format == Format::Script) return StartThrough(file.runner, path, arguments);
    if (!file.codeMappable) return {ERROR_ACCESS_DENIED, EACCES, StartFailure::ProgramsNotAllowed};
    if (file.format == Format::LinuxProgram) return StartThrough(file.runner, path, arguments);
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

// The caller looks at no result; a user at a terminal still learns why nothing started.
void ReportFailure(const char* cmdLine, int error) {
    std::fprintf(stderr, "setup: cannot start %s: %s\n", cmdLine, std::strerror(error));
}

thread_local StartFailure lastFailure = StartFailure::None;

}  // namespace

UINT WinExec(const char* cmdLine, UINT /*showCmd: no initial show state on Linux*/) {
    lastFailure = StartFailure::NotFound;
    if (cmdLine == nullptr) return ERROR_FILE_NOT_FOUND;
    Outcome outcome;
    try {
        outcome = Start(LocateCommand(cmdLine));
    } catch (const std::bad_alloc&) {
        outcome = {WINEXEC_OUT_OF_RESOURCES, ENOMEM, StartFailure::OutOfResources};
    }
    if (outcome.error != 0) ReportFailure(cmdLine, outcome.error);
    lastFailure = outcome.failure;
    return outcome.result;
}

StartFailure LastStartFailure() { return lastFailure; }

}  // namespace win
