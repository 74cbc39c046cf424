// autorun.sh on its own, with a stand-in for the launcher: it runs the setup of its own folder even
// when that folder's name ends in a newline, and on a noexec medium, where it runs a private copy,
// every signal that can end it ends the copy and removes the copy's folder.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <tuple>

#include "common/Process.h"

namespace mediumtest {
namespace {

namespace fs = std::filesystem;

const fs::path kAutorun = fs::path(SETUP_SOURCE_DIR) / "app/autorun.sh";

std::string Read(const fs::path& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteScript(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
    fs::permissions(path, fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read);
}

// The exit code of the child once it has ended, or nullopt when it does not end in time.
std::optional<int> WaitExit(pid_t pid) {
    int status = 0;
    std::optional<int> code;
    e2e::WaitUntil([&] {
        if (waitpid(pid, &status, WNOHANG) != pid) return false;
        code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return true;
    });
    return code;
}

struct Shell {
    const char* name;
    std::vector<std::string> command;
};

void PrintTo(const Shell& shell, std::ostream* out) { *out << shell.name; }

// /bin/sh (dash on Debian), bash in its POSIX mode, and bash as the /bin/sh it is on Fedora: started
// under the name sh, as such a system starts it.
const Shell kShells[] = {{"sh", {"/bin/sh"}},
                         {"bash_posix", {"bash", "--posix"}},
                         {"bash_as_sh", {"bash", "-c", "exec -a sh bash \"$@\"", "bash"}}};

class AutorunPathTest : public ::testing::TestWithParam<Shell> {};

// Desktops may start it by its full path; a folder "m\n" beside a folder "m" is still its own.
TEST_P(AutorunPathTest, RunsTheSetupOfItsOwnFolderWhenItsNameEndsInANewline) {
    e2e::TempDir dir{"autorun-path"};
    const fs::path medium = dir.Path() + "/m\n", decoy = dir.Path() + "/m";
    const std::string report = dir.Path() + "/report";
    WriteScript(medium / "setup", "#!/bin/sh\npwd > \"$REPORT\"\n");
    WriteScript(decoy / "setup", "#!/bin/sh\necho decoy > \"$REPORT\"\n");
    fs::copy_file(kAutorun, medium / "autorun.sh");
    std::vector<std::string> command = GetParam().command;
    command.push_back((medium / "autorun.sh").string());
    const pid_t pid = e2e::Spawn(command, [&] {
        if (chdir("/") != 0) _exit(126);
        setenv("REPORT", report.c_str(), 1);
        setenv("XDG_RUNTIME_DIR", dir.Path().c_str(), 1);
    });
    EXPECT_EQ(WaitExit(pid), std::optional<int>(0));
    EXPECT_EQ(Read(report), medium.string() + "\n");
}

INSTANTIATE_TEST_SUITE_P(Shells, AutorunPathTest, ::testing::ValuesIn(kShells),
                         [](const auto& test) { return std::string(test.param.name); });

// ---- Signals, on a noexec medium ----

struct Signal {
    const char* name;
    int number;
};

void PrintTo(const Signal& signal, std::ostream* out) { *out << signal.name; }

// Every signal whose default ends a shell and that a shell can catch.
const Signal kSignals[] = {{"HUP", SIGHUP},   {"INT", SIGINT},   {"QUIT", SIGQUIT}, {"ABRT", SIGABRT},
                           {"USR1", SIGUSR1}, {"USR2", SIGUSR2}, {"PIPE", SIGPIPE}, {"ALRM", SIGALRM},
                           {"TERM", SIGTERM}, {"XCPU", SIGXCPU}, {"XFSZ", SIGXFSZ}, {"VTALRM", SIGVTALRM},
                           {"PROF", SIGPROF}, {"SYS", SIGSYS},   {"TRAP", SIGTRAP}};

class AutorunSignalTest : public ::testing::TestWithParam<std::tuple<Signal, Shell>> {
protected:
    void SetUp() override {
        fs::create_directories(medium_);
        if (mount("tmpfs", medium_.c_str(), "tmpfs", MS_NOEXEC | MS_NOSUID | MS_NODEV,
                  "size=16m,mode=0755") != 0)
            GTEST_SKIP() << "no noexec mount can be made here (needs root): " << std::strerror(errno);
        mounted_ = true;
        fs::copy_file(kAutorun, medium_ / "autorun.sh");
        fs::copy_file(WINEXEC_PROBE, medium_ / "setup");  // a dynamically linked program, held running
        fs::create_directories(runtime_);
    }
    void TearDown() override {
        if (pid_ > 0) e2e::Stop(pid_, SIGKILL);
        if (mounted_) umount2(medium_.c_str(), MNT_DETACH);
    }

    // The copy's folder and whether a process runs from it.
    bool CopyRuns() const {
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator("/proc", ec)) {
            std::error_code linkError;
            const fs::path exe = fs::read_symlink(entry.path() / "exe", linkError);
            if (!linkError && exe.string().starts_with(runtime_.string())) return true;
        }
        return false;
    }

    e2e::TempDir dir_{"autorun-signal"};
    fs::path medium_ = dir_.Path() + "/ACME_TOOLS", runtime_ = dir_.Path() + "/run";
    std::string report_ = dir_.Path() + "/report";
    bool mounted_ = false;
    pid_t pid_ = -1;
};

TEST_P(AutorunSignalTest, EndsTheCopyAndRemovesItsFolder) {
    const auto& [signal, shell] = GetParam();
    std::vector<std::string> command = shell.command;
    command.push_back("autorun.sh");
    pid_ = e2e::Spawn(command, [&] {
        if (chdir(medium_.c_str()) != 0) _exit(126);
        setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
        setenv("WINEXEC_PROBE_REPORT", report_.c_str(), 1);
        setenv("WINEXEC_PROBE_HOLD", "1", 1);
    });
    ASSERT_TRUE(e2e::WaitUntil([&] { return fs::exists(report_); })) << "the copy never ran";
    // Named after the medium's folder, which a mounted medium's label names.
    std::vector<std::string> copies;
    for (const auto& entry : fs::directory_iterator(runtime_)) copies.push_back(entry.path().filename());
    ASSERT_EQ(copies, std::vector<std::string>{"ACME_TOOLS-setup." + std::to_string(pid_)});
    ASSERT_TRUE(CopyRuns());

    ASSERT_EQ(kill(pid_, signal.number), 0);
    const std::optional<int> code = WaitExit(pid_);
    pid_ = -1;
    EXPECT_EQ(code, std::optional<int>(128 + SIGTERM)) << "the copy's own end, by the TERM passed on";
    EXPECT_FALSE(CopyRuns()) << "the copy outlived autorun.sh";
    EXPECT_TRUE(fs::is_empty(runtime_)) << "the copy's folder outlived autorun.sh";
}

INSTANTIATE_TEST_SUITE_P(Signals, AutorunSignalTest,
                         ::testing::Combine(::testing::ValuesIn(kSignals), ::testing::ValuesIn(kShells)),
                         [](const auto& test) {
                             return std::string(std::get<Signal>(test.param).name) + "_" +
                                    std::get<Shell>(test.param).name;
                         });

}  // namespace
}  // namespace mediumtest
