// Stand-in installer for the WinExec tests. It writes what it was started with (arguments, working
// directory, session, signal state, open descriptors) to the file named by WINEXEC_PROBE_REPORT,
// one "key value" line each, then exits, or with WINEXEC_PROBE_HOLD set waits to be killed.
#include <dirent.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// Listed before anything else is opened, so that only inherited descriptors show.
std::string OpenDescriptors() {
    DIR* dir = opendir("/proc/self/fd");
    if (!dir) return "unknown";
    std::string fds;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == ".." || std::stoi(name) == dirfd(dir)) continue;
        fds += (fds.empty() ? "" : " ") + name;
    }
    closedir(dir);
    return fds;
}

std::string SigchldDisposition() {
    struct sigaction current = {};
    sigaction(SIGCHLD, nullptr, &current);
    if (current.sa_handler == SIG_DFL) return "default";
    return current.sa_handler == SIG_IGN ? "ignored" : "caught";
}

// The SigBlk, SigIgn and SigCgt lines of /proc/self/status, as the kernel shows them.
std::string SignalStatus() {
    std::ifstream status("/proc/self/status");
    std::string line, out;
    while (std::getline(status, line))
        if (line.starts_with("SigBlk:") || line.starts_with("SigIgn:") || line.starts_with("SigCgt:"))
            out += line.substr(0, 6) + " " + line.substr(line.find_first_not_of(" \t", 7)) + "\n";
    return out;
}

std::string CurrentDirectory() {
    char buffer[4096];
    return getcwd(buffer, sizeof buffer) ? buffer : "unknown";
}

}  // namespace

int main(int argc, char** argv) {
    const std::string fds = OpenDescriptors();
    const char* reportPath = std::getenv("WINEXEC_PROBE_REPORT");
    if (!reportPath) return 2;

    std::ostringstream report;
    report << "fds " << fds << "\n"
           << "pid " << getpid() << "\nppid " << getppid() << "\n"
           << "sid " << getsid(0) << "\npgid " << getpgid(0) << "\n"
           << "cwd " << CurrentDirectory() << "\n"
           << "sigchld " << SigchldDisposition() << "\n"
           << SignalStatus() << "argc " << argc << "\n";
    for (int i = 0; i < argc; ++i) report << "arg" << i << " " << argv[i] << "\n";

    // Written under a temporary name and renamed, so a reader never sees half a report.
    const std::string temporary = std::string(reportPath) + ".part";
    std::ofstream(temporary) << report.str();
    std::rename(temporary.c_str(), reportPath);

    if (std::getenv("WINEXEC_PROBE_HOLD")) {
        alarm(60);  // never outlive a test that failed to kill it
        pause();
    }
    return 0;
}
