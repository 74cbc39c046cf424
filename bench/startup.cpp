// Start-up of X11 programs, compared: runs each given program many times, alternating, and times
// from fork to its first mapped top-level window and to the first painted content of that window
// (the first look at the window's middle row that finds a pixel unlike the root's: a look of one row
// costs the server little, so it hardly delays what it measures). For each run it also reads the peak
// resident memory (VmHWM) just before closing the program, the CPU ticks used in the idle seconds
// after the window is shown (from the answer to a ping for a program that answers pings, which it
// gives once its start is done; else from the first frame), and, once, the shared libraries it has
// mapped. Prints markdown tables.
//
//   startup [--runs N] [--warmup N] [--idle SECONDS] [--poll-us N] [--server-pid PID] [--cold] [--managed]
//           [--from-medium] [--read-budget KIB] [--budget NAME=RATIO] [--memory-budget NAME=KIB] NAME=PROGRAM
//           ...
//
// With --server-pid (the X server's process) it also reports the processor time the server spent
// from each start to the first painted frame; the program's own time up to then is always reported.
// With --cold the page cache is dropped before every start, as when a medium has just been inserted
// (needs root; without it nothing is measured and it says so). --budget and --memory-budget hold the
// first program's first paint and peak memory against another program's: at most RATIO times its
// first paint, at most KIB more resident memory. Ratios are the medians of each round's ratio (the
// programs start in turn, so one round sees one state of the machine), with their 95% intervals.
//
// With --from-medium each program's own file is put out of the page cache before each start while
// the system's libraries stay in it, as when a medium has just been inserted into a running desktop
// (any user may: only the file's clean pages go), and the bytes of that file read up to the first
// frame and up to the end of the idle time are reported (its pages in the cache then, as fincore
// counts them: the reads, with the kernel's read-ahead).
//
// Running at a real-time priority, it starts each program one step below its own, so that it sees
// the program's first frame as it comes instead of when the program next blocks.
//
// The first program is the one measured, the others the floors it is compared with. Needs a display
// whose root window is uniform (Xvfb -br). Without a window manager a program's window is a direct
// child of the root; with --managed a window manager runs, and the first map is the manager's map of
// the program's window in its frame.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::duration;

constexpr auto kTimeout = std::chrono::seconds(10);
// Pause between two looks at the window; each look (a whole-window XGetImage) also costs the server.
std::chrono::microseconds pollPause{100};

struct Program {
    std::string name;
    std::string path;
};

struct Run {
    double mappedMs = -1;
    double paintedMs = -1;
    long hwmKiB = -1;
    long idleTicks = -1;
    double cpuToPaintMs = -1;     // the program's own processor time up to its first painted frame
    double serverToPaintMs = -1;  // the X server's, over the same span (with the looks at the window)
    long majorFaults = -1;        // the program's, up to its first painted frame
    long readToPaintKiB = -1;     // --from-medium: of the program's file, up to its first painted frame
    long readToIdleKiB = -1;      // and up to the end of the idle time
};

// A limit for the first program against another one.
struct Budget {
    std::string against;
    double limit = 0;
};

struct Options {
    int runs = 15;
    int warmup = 2;
    int idleSeconds = 2;
    pid_t serverPid = 0;
    bool cold = false;
    bool managed = false;
    bool fromMedium = false;
    long readBudgetKiB =
        -1;  // --read-budget: at most so much of the first program's file read to its first frame
    std::vector<Budget> paintBudgets;   // ratios of first paint
    std::vector<Budget> memoryBudgets;  // KiB of VmHWM more
    std::vector<Program> programs;
};

int xErrors = 0;
int CountError(Display*, XErrorEvent*) {
    ++xErrors;  // a window that went away between two requests: the caller sees a null result
    return 0;
}

double MsSince(Clock::time_point t0) { return duration<double, std::milli>(Clock::now() - t0).count(); }

// A field "Name:   value kB" of /proc/PID/status.
long StatusKiB(pid_t pid, const char* field) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    const std::string key = std::string(field) + ":";
    while (std::getline(in, line))
        if (line.rfind(key, 0) == 0) return std::stol(line.substr(key.size()));
    return -1;
}

// The numbered fields of /proc/PID/stat (1 the pid). The command name may hold blanks, so fields are
// counted from its closing parenthesis; the name and the state read as -1.
std::vector<long> StatFields(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto close = all.rfind(')');
    if (close == std::string::npos) return {};
    std::vector<long> fields{-1, long(pid), -1, -1};  // 0 unused, 1 pid, 2 name, 3 state
    std::istringstream rest(all.substr(close + 4));
    for (long f; rest >> f;) fields.push_back(f);
    return fields;
}

// utime + stime, in clock ticks.
long CpuTicks(pid_t pid) {
    const auto f = StatFields(pid);
    return f.size() > 15 ? f[14] + f[15] : -1;
}

// Page faults that had to read from the medium (majflt).
long MajorFaults(pid_t pid) {
    const auto f = StatFields(pid);
    return f.size() > 12 ? f[12] : -1;
}

// Processor time a process has run so far, from /proc/PID/schedstat (nanoseconds, unlike the ticks of
// /proc/PID/stat), in milliseconds.
double RunMs(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/schedstat");
    unsigned long long ns = 0;
    return in >> ns ? double(ns) / 1e6 : -1;
}

// The shared objects mapped into the process, by path.
std::set<std::string> SharedLibraries(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/maps");
    std::set<std::string> libs;
    std::string line;
    while (std::getline(in, line)) {
        auto slash = line.find('/');
        if (slash == std::string::npos) continue;
        std::string path = line.substr(slash);
        if (path.find(".so") != std::string::npos) libs.insert(path);
    }
    return libs;
}

// Drops the page cache (and clean dentries and inodes), so that the next start reads its files
// from the medium again.
bool DropPageCache() {
    sync();
    std::ofstream control("/proc/sys/vm/drop_caches");
    return bool(control << "3\n" << std::flush);
}

// Puts a file's pages out of the page cache: the next start reads it from its medium again.
void Evict(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    close(fd);
}

// The KiB of a file that are in the page cache.
long CachedKiB(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat s {};
    if (fd < 0 || fstat(fd, &s) != 0 || s.st_size == 0) {
        if (fd >= 0) close(fd);
        return -1;
    }
    void* map = mmap(nullptr, size_t(s.st_size), PROT_READ, MAP_SHARED, fd, 0);
    close(fd);
    if (map == MAP_FAILED) return -1;
    const long page = sysconf(_SC_PAGESIZE);
    std::vector<unsigned char> resident(size_t((s.st_size + page - 1) / page));
    long pages = 0;
    if (mincore(map, size_t(s.st_size), resident.data()) == 0)
        for (unsigned char r : resident) pages += r & 1;
    munmap(map, size_t(s.st_size));
    return pages * page / 1024;
}

// A real-time observer runs the program one step below itself.
void BelowObserver() {
    sched_param p{};
    if (sched_getscheduler(0) != SCHED_FIFO || sched_getparam(0, &p) != 0 || p.sched_priority <= 1) return;
    p.sched_priority -= 1;
    sched_setscheduler(0, SCHED_FIFO, &p);
}

pid_t Start(const std::string& path) {
    pid_t pid = fork();
    if (pid == 0) {
        BelowObserver();
        execl(path.c_str(), path.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    return pid;
}

bool Exited(pid_t pid) {
    int status = 0;
    return waitpid(pid, &status, WNOHANG) == pid;
}

// Waits for the first top-level window mapped after the start (the root's SubstructureNotify).
Window WaitMapped(Display* d, pid_t pid, Clock::time_point t0) {
    while (Clock::now() - t0 < kTimeout) {
        while (XPending(d)) {
            XEvent e;
            XNextEvent(d, &e);
            if (e.type == MapNotify && !e.xmap.override_redirect) return e.xmap.window;
        }
        if (Exited(pid)) return None;
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    return None;
}

// Under a window manager: the program's window is the first one it creates on the root; the manager
// maps it in its frame. Waits for that map (its StructureNotify).
Window WaitMappedByManager(Display* d, pid_t pid, Clock::time_point t0) {
    Window window = None;
    while (Clock::now() - t0 < kTimeout) {
        while (XPending(d)) {
            XEvent e;
            XNextEvent(d, &e);
            if (!window && e.type == CreateNotify && !e.xcreatewindow.override_redirect) {
                window = e.xcreatewindow.window;
                XSelectInput(d, window, StructureNotifyMask);
                XWindowAttributes a{};
                if (XGetWindowAttributes(d, window, &a) && a.map_state != IsUnmapped) return window;
            }
            if (window && e.type == MapNotify && e.xmap.window == window) return window;
        }
        if (Exited(pid)) return None;
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    return None;
}

// The colour of the (uniform) root window, which an unpainted window without background shows.
unsigned long RootPixel(Display* d) {
    XImage* image = XGetImage(d, DefaultRootWindow(d), 0, 0, 1, 1, AllPlanes, ZPixmap);
    const unsigned long pixel = image ? XGetPixel(image, 0, 0) : 0;
    if (image) XDestroyImage(image);
    return pixel;
}

bool Differs(XImage* image, unsigned long rootPixel) {
    for (int x = 0; x < image->width; ++x)
        if (XGetPixel(image, x, 0) != rootPixel) return true;
    return false;
}

// Polls the window's middle row until it shows something other than the root: its first painted
// frame. All the programs measured send their first frame whole.
bool WaitPainted(Display* d, Window w, unsigned long rootPixel, Clock::time_point t0) {
    XWindowAttributes a{};
    if (!XGetWindowAttributes(d, w, &a)) return false;
    while (Clock::now() - t0 < kTimeout) {
        XImage* image = XGetImage(d, w, 0, a.height / 2, unsigned(a.width), 1, AllPlanes, ZPixmap);
        if (image) {
            bool painted = Differs(image, rootPixel);
            XDestroyImage(image);
            if (painted) return true;
        }
        std::this_thread::sleep_for(pollPause);
    }
    return false;
}

// Asks the program to close its window, as a window manager would; SIGTERM, then SIGKILL, when it
// does not end in time.
void Close(Display* d, Window w, pid_t pid) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = long(XInternAtom(d, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(d, w, False, NoEventMask, &e);
    XFlush(d);
    for (int signal : {0, SIGTERM, SIGKILL}) {
        if (signal) kill(pid, signal);
        for (int i = 0; i < 300; ++i) {
            if (Exited(pid)) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
}

// A program that answers pings (_NET_WM_PING among its WM_PROTOCOLS) answers one when it is about to
// wait with everything before it handled and drawn: what its start does after its first frame (the
// launcher paints its surface behind a frame drawn at build time) is over then. Waits for that
// answer; false at once for a program that does not answer pings.
bool WaitStartDone(Display* d, Window w, pid_t pid) {
    const Atom ping = XInternAtom(d, "_NET_WM_PING", False);
    Atom* protocols = nullptr;
    int count = 0;
    bool answers = false;
    if (XGetWMProtocols(d, w, &protocols, &count)) {
        answers = std::find(protocols, protocols + count, ping) != protocols + count;
        XFree(protocols);
    }
    if (!answers) return false;
    constexpr long kStamp = 0x5eed;
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = long(ping);
    e.xclient.data.l[1] = kStamp;
    e.xclient.data.l[2] = long(w);
    XSendEvent(d, w, False, NoEventMask, &e);
    XFlush(d);
    const auto t0 = Clock::now();
    while (Clock::now() - t0 < kTimeout) {
        while (XPending(d)) {
            XEvent answer;
            XNextEvent(d, &answer);
            if (answer.type == ClientMessage && answer.xclient.data.l[0] == long(ping) &&
                answer.xclient.data.l[1] == kStamp)
                return true;
        }
        if (Exited(pid)) return false;
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    return false;
}

void Drain(Display* d) {
    XSync(d, False);
    while (XPending(d)) {
        XEvent e;
        XNextEvent(d, &e);
    }
}

Run MeasureOnce(Display* d, const Program& p, const Options& o, unsigned long rootPixel,
                std::set<std::string>* libs) {
    Run r;
    if (o.cold) DropPageCache();
    if (o.fromMedium) Evict(p.path);
    Drain(d);
    const double server0 = o.serverPid ? RunMs(o.serverPid) : -1;
    const auto t0 = Clock::now();
    const pid_t pid = Start(p.path);
    Window w = o.managed ? WaitMappedByManager(d, pid, t0) : WaitMapped(d, pid, t0);
    if (w == None) {
        std::fprintf(stderr, "startup: %s showed no window\n", p.name.c_str());
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        return r;
    }
    r.mappedMs = MsSince(t0);
    if (WaitPainted(d, w, rootPixel, t0)) {
        r.paintedMs = MsSince(t0);
        r.cpuToPaintMs = RunMs(pid);
        r.majorFaults = MajorFaults(pid);
        if (o.fromMedium) r.readToPaintKiB = CachedKiB(p.path);
        if (o.serverPid) r.serverToPaintMs = RunMs(o.serverPid) - server0;
    }
    if (const int idleSeconds = o.idleSeconds; idleSeconds > 0) {
        WaitStartDone(d, w, pid);
        const long before = CpuTicks(pid);
        std::this_thread::sleep_for(std::chrono::seconds(idleSeconds));
        r.idleTicks = CpuTicks(pid) - before;
    }
    if (o.fromMedium) r.readToIdleKiB = CachedKiB(p.path);
    if (libs) *libs = SharedLibraries(pid);
    r.hwmKiB = StatusKiB(pid, "VmHWM");
    Close(d, w, pid);
    return r;
}

double Median(std::vector<double> v) {
    v.erase(std::remove_if(v.begin(), v.end(), [](double x) { return x < 0; }), v.end());
    if (v.empty()) return -1;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

template <class F>
std::vector<double> Column(const std::vector<Run>& runs, F f) {
    std::vector<double> v;
    for (const Run& r : runs) v.push_back(f(r));
    return v;
}

double Max(const std::vector<double>& v) { return v.empty() ? -1 : *std::max_element(v.begin(), v.end()); }

long FileSize(const std::string& path) {
    struct stat s {};
    return stat(path.c_str(), &s) == 0 ? long(s.st_size) : -1;
}

// NAME=VALUE of --budget and --memory-budget.
bool ParseBudget(const char* text, std::vector<Budget>& out) {
    const std::string a = text;
    const auto eq = a.find('=');
    if (eq == std::string::npos) return false;
    out.push_back({a.substr(0, eq), std::atof(a.c_str() + eq + 1)});
    return true;
}

bool ParseOptions(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto number = [&](int& out) { return i + 1 < argc && (out = std::atoi(argv[++i]), true); };
        if (a == "--runs") {
            if (!number(o.runs)) return false;
        } else if (a == "--warmup") {
            if (!number(o.warmup)) return false;
        } else if (a == "--idle") {
            if (!number(o.idleSeconds)) return false;
        } else if (a == "--server-pid") {
            int pid = 0;
            if (!number(pid)) return false;
            o.serverPid = pid;
        } else if (a == "--poll-us") {
            int us = 0;
            if (!number(us)) return false;
            pollPause = std::chrono::microseconds(us);
        } else if (a == "--cold") {
            o.cold = true;
        } else if (a == "--managed") {
            o.managed = true;
        } else if (a == "--from-medium") {
            o.fromMedium = true;
        } else if (a == "--read-budget") {
            int kib = 0;
            if (!number(kib)) return false;
            o.readBudgetKiB = kib;
        } else if (a == "--budget" || a == "--memory-budget") {
            if (i + 1 >= argc || !ParseBudget(argv[++i], a == "--budget" ? o.paintBudgets : o.memoryBudgets))
                return false;
        } else if (auto eq = a.find('='); eq != std::string::npos) {
            o.programs.push_back({a.substr(0, eq), a.substr(eq + 1)});
        } else {
            return false;
        }
    }
    return o.programs.size() >= 2 && o.runs > 0;
}

double Quantile(std::vector<double> v, double q) {
    v.erase(std::remove_if(v.begin(), v.end(), [](double x) { return x < 0; }), v.end());
    if (v.empty()) return -1;
    std::sort(v.begin(), v.end());
    return v[std::size_t(q * double(v.size() - 1) + 0.5)];
}

// The medians of one program's runs.
struct Summary {
    double map, paint, hwm;
};

Summary Summarize(const std::vector<Run>& runs) {
    return {Median(Column(runs, [](const Run& r) { return r.mappedMs; })),
            Median(Column(runs, [](const Run& r) { return r.paintedMs; })),
            Median(Column(runs, [](const Run& r) { return double(r.hwmKiB); }))};
}

void PrintRunTable(const Options& o, const std::vector<std::vector<Run>>& results) {
    std::printf(
        "| program | runs | first map, median ms | first paint, median ms | first paint, quartiles ms | "
        "first paint, min-max ms | peak RSS (VmHWM), median KiB | idle CPU ticks in %d s, max | "
        "binary bytes |\n|---|---|---|---|---|---|---|---|---|\n",
        o.idleSeconds);
    for (size_t i = 0; i < o.programs.size(); ++i) {
        const auto& runs = results[i];
        const auto painted = Column(runs, [](const Run& r) { return r.paintedMs; });
        const Summary m = Summarize(runs);
        std::printf("| %s | %zu | %.2f | %.2f | %.2f-%.2f | %.2f-%.2f | %.0f | %.0f | %ld |\n",
                    o.programs[i].name.c_str(), runs.size(), m.map, m.paint, Quantile(painted, 0.25),
                    Quantile(painted, 0.75), Quantile(painted, 0), Max(painted), m.hwm,
                    Max(Column(runs, [](const Run& r) { return double(r.idleTicks); })),
                    FileSize(o.programs[i].path));
    }
}

// Each round's ratio of the first program's value to another's (rounds where either failed left out).
template <class F>
std::vector<double> RoundRatios(const std::vector<Run>& first, const std::vector<Run>& other, F f) {
    std::vector<double> ratios;
    for (size_t i = 0; i < first.size() && i < other.size(); ++i)
        if (f(first[i]) > 0 && f(other[i]) > 0) ratios.push_back(f(first[i]) / f(other[i]));
    return ratios;
}

// The median with its 95% interval: the order statistics that bound it (the binomial's normal
// approximation), so the interval needs no assumption about how the times spread.
struct Interval {
    double median = -1, low = -1, high = -1;
};

Interval MedianInterval(std::vector<double> v) {
    Interval m;
    if (v.empty()) return m;
    std::sort(v.begin(), v.end());
    const double n = double(v.size()), half = 1.96 * std::sqrt(n) / 2;
    m.median = Median(v);
    m.low = v[size_t(std::max(0.0, std::floor(n / 2 - half)))];
    m.high = v[size_t(std::min(n - 1, std::ceil(n / 2 + half)))];
    return m;
}

void PrintRatios(const Options& o, const std::vector<std::vector<Run>>& results) {
    const Summary first = Summarize(results[0]);
    std::printf(
        "\n| %s against | first map, ratio [95%%] | first paint, ratio [95%%] | peak RSS difference KiB |\n"
        "|---|---|---|---|\n",
        o.programs[0].name.c_str());
    for (size_t i = 1; i < o.programs.size(); ++i) {
        const Interval map =
            MedianInterval(RoundRatios(results[0], results[i], [](const Run& r) { return r.mappedMs; }));
        const Interval paint =
            MedianInterval(RoundRatios(results[0], results[i], [](const Run& r) { return r.paintedMs; }));
        std::printf("| %s | %.2fx [%.2f-%.2f] | %.2fx [%.2f-%.2f] | %+.0f |\n", o.programs[i].name.c_str(),
                    map.median, map.low, map.high, paint.median, paint.low, paint.high,
                    first.hwm - Summarize(results[i]).hwm);
    }
}

void PrintReads(const Options& o, const std::vector<std::vector<Run>>& results) {
    if (!o.fromMedium) return;
    std::printf(
        "\n| program | binary KiB | read from its medium to first paint, median KiB | to idle, median KiB | "
        "first paint from the medium, median ms |\n|---|---|---|---|---|\n");
    for (size_t i = 0; i < o.programs.size(); ++i)
        std::printf("| %s | %ld | %.0f | %.0f | %.2f |\n", o.programs[i].name.c_str(),
                    FileSize(o.programs[i].path) / 1024,
                    Median(Column(results[i], [](const Run& r) { return double(r.readToPaintKiB); })),
                    Median(Column(results[i], [](const Run& r) { return double(r.readToIdleKiB); })),
                    Summarize(results[i]).paint);
    if (o.readBudgetKiB < 0) return;
    const double read = Median(Column(results[0], [](const Run& r) { return double(r.readToPaintKiB); }));
    std::printf(
        "\n| budget of %s | measured | result |\n|---|---|---|\n| at most %ld KiB read from the medium "
        "before the first frame | %.0f KiB | %s |\n",
        o.programs[0].name.c_str(), o.readBudgetKiB, read,
        read <= double(o.readBudgetKiB) ? "met" : "**missed**");
}

void PrintCpu(const Options& o, const std::vector<std::vector<Run>>& results) {
    std::printf(
        "\n| program | own CPU to first paint, median ms | X server CPU over the same span, median ms | "
        "major page faults to first paint, median |\n|---|---|---|---|\n");
    for (size_t i = 0; i < o.programs.size(); ++i)
        std::printf("| %s | %.2f | %.2f | %.0f |\n", o.programs[i].name.c_str(),
                    Median(Column(results[i], [](const Run& r) { return r.cpuToPaintMs; })),
                    Median(Column(results[i], [](const Run& r) { return r.serverToPaintMs; })),
                    Median(Column(results[i], [](const Run& r) { return double(r.majorFaults); })));
}

void PrintLibraries(const Options& o, const std::vector<std::set<std::string>>& libs) {
    std::printf("\n| program | shared libraries mapped |\n|---|---|\n");
    for (size_t i = 0; i < o.programs.size(); ++i) {
        std::string list;
        for (const auto& l : libs[i]) list += (list.empty() ? "" : ", ") + l;
        std::printf("| %s (%zu) | %s |\n", o.programs[i].name.c_str(), libs[i].size(), list.c_str());
    }
}

size_t ProgramIndex(const Options& o, const std::string& name) {
    for (size_t i = 0; i < o.programs.size(); ++i)
        if (o.programs[i].name == name) return i;
    return o.programs.size();
}

void PrintBudgets(const Options& o, const std::vector<std::vector<Run>>& results) {
    if (o.paintBudgets.empty() && o.memoryBudgets.empty()) return;
    const Summary first = Summarize(results[0]);
    std::printf("\n| budget of %s%s | measured | result |\n|---|---|---|\n", o.programs[0].name.c_str(),
                o.cold ? ", cold" : "");
    for (const Budget& b : o.paintBudgets) {
        const size_t i = ProgramIndex(o, b.against);
        if (i == o.programs.size()) continue;
        const Interval ratio =
            MedianInterval(RoundRatios(results[0], results[i], [](const Run& r) { return r.paintedMs; }));
        std::printf("| first paint at most %.2fx %s's | %.2f ms against %.2f ms: %.2fx [%.2f-%.2f] | %s |\n",
                    b.limit, b.against.c_str(), first.paint, Summarize(results[i]).paint, ratio.median,
                    ratio.low, ratio.high, ratio.median <= b.limit ? "met" : "**missed**");
    }
    for (const Budget& b : o.memoryBudgets) {
        const size_t i = ProgramIndex(o, b.against);
        if (i == o.programs.size()) continue;
        const double more = first.hwm - Summarize(results[i]).hwm;
        std::printf("| peak RSS at most %s's + %.0f KiB | %+.0f KiB | %s |\n", b.against.c_str(), b.limit,
                    more, more <= b.limit ? "met" : "**missed**");
    }
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (!ParseOptions(argc, argv, o)) {
        std::fprintf(
            stderr,
            "usage: startup [--runs N] [--warmup N] [--idle SECONDS] [--poll-us N] [--server-pid PID] "
            "[--cold] [--managed] [--from-medium] [--read-budget KIB] [--budget NAME=RATIO] [--memory-budget "
            "NAME=KIB] NAME=PROGRAM "
            "NAME=PROGRAM...\n");
        return 2;
    }
    if (o.cold && (geteuid() != 0 || !DropPageCache())) {
        std::printf(
            "Cold start-up not measured: dropping the page cache (/proc/sys/vm/drop_caches) needs root.\n");
        return 0;
    }
    Display* d = XOpenDisplay(nullptr);
    if (!d) {
        std::fprintf(stderr, "startup: cannot open display\n");
        return 1;
    }
    XSetErrorHandler(CountError);
    XSelectInput(d, DefaultRootWindow(d), SubstructureNotifyMask);
    // The pointer waits in a corner, away from where the windows appear: no program starts with
    // the pointer over one of its controls.
    XWarpPointer(d, None, DefaultRootWindow(d), 0, 0, 0, 0, 0, 0);
    XSync(d, False);
    const unsigned long rootPixel = RootPixel(d);

    const size_t n = o.programs.size();
    Options warmup = o;
    warmup.idleSeconds = 0;
    for (int i = 0; i < o.warmup; ++i)
        for (const auto& p : o.programs) MeasureOnce(d, p, warmup, rootPixel, nullptr);
    std::vector<std::vector<Run>> results(n);
    std::vector<std::set<std::string>> libs(n);
    for (int i = 0; i < o.runs; ++i)
        for (size_t k = 0; k < n; ++k)  // alternating, so that drift hits every program alike
            results[k].push_back(MeasureOnce(d, o.programs[k], o, rootPixel, i == 0 ? &libs[k] : nullptr));
    PrintRunTable(o, results);
    PrintRatios(o, results);
    PrintBudgets(o, results);
    PrintCpu(o, results);
    PrintReads(o, results);
    PrintLibraries(o, libs);
    XCloseDisplay(d);
    return 0;
}
