// WinExec against temporary trees: one beside this test binary (the executable's directory) and one
// under a temporary current directory, both reached by the same relative command line. The probe
// program stands in for the installers and reports what it was started with.
#include "win/WinExec.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "win/Window.h"  // SW_SHOW

namespace {

namespace fs = std::filesystem;
using win::UINT;

// Starts real processes through WinExec, StartProgram and ShellExecute and checks the returned
// code, the error text, the recorded failure and what the started program saw. A test puts files
// into one or both trees and writes '@' for their common prefix, which Command fills in. RunProbe
// names a new report file in the environment, starts the command and waits for the file. The probe
// renames its finished report into place, so one that can be opened is complete. The current
// directory and the environment belong to the whole process, so fixtures and scoped helpers reset
// them after use.
const fs::path kProbe = WINEXEC_PROBE;

// The "key value" lines of a probe report.
using Report = std::map<std::string, std::string>;

// Splits each line at its first blank only, so "arg1 two words" gives the value "two words", and
// an empty argument, written as "arg2 ", reads back as an empty string. A value must not contain a
// line break, since its rest would be taken for another key.
Report ParseReport(std::istream& in) {
    Report report;
    std::string line;
    while (std::getline(in, line)) {
        const auto space = line.find(' ');
        report[line.substr(0, space)] = space == std::string::npos ? "" : line.substr(space + 1);
    }
    return report;
}

// The probe writes its report once it runs; wait for it, but not forever.
std::optional<Report> WaitForReport(const fs::path& path) {
    // 2000 tries, 10 ms apart: it gives up after about 20 seconds.
    for (int attempt = 0; attempt < 2000; ++attempt) {
        // The file appears under this name by a rename, so being able to open it means that it is
        // complete.
        if (std::ifstream in(path); in) return ParseReport(in);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return std::nullopt;
}

// argc counts the program itself, so the arguments proper begin at arg1. An argc of 1 gives an
// empty list.
std::vector<std::string> ArgumentsAfterProgram(const Report& report) {
    std::vector<std::string> args;
    for (int i = 1; i < std::stoi(report.at("argc")); ++i)
        args.push_back(report.at("arg" + std::to_string(i)));
    return args;
}

// Sets a variable for the length of a scope, so that a program started within it inherits the
// value. The destructor removes the variable and does not bring back an earlier value, so this
// suits only variables that belong to the tests. The name is kept as a pointer and must outlive
// the object, as a literal does.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : name_(name) { setenv(name, value.c_str(), 1); }
    ~ScopedEnv() { unsetenv(name_); }

private:
    const char* name_;
};

int ZombieChildrenOfThisProcess() {
    int zombies = 0;
    std::error_code ec;
    // With an error code, a /proc that cannot be opened gives an empty walk instead of an
    // exception.
    for (const auto& entry : fs::directory_iterator("/proc", ec)) {
        std::ifstream statFile(entry.path() / "stat");
        std::string line;
        if (!std::getline(statFile, line)) continue;  // not a process, or gone meanwhile
        // The second field is the program's name in brackets and may itself contain blanks and
        // brackets, so reading starts after the last ")": "42 (a) b) Z 7" leaves "Z 7", the state
        // and the parent.
        std::istringstream fields(line.substr(line.rfind(')') + 2));
        char state = 0;
        pid_t parent = 0;
        fields >> state >> parent;
        if (parent == getpid() && state == 'Z') ++zombies;
    }
    return zombies;
}

// Links to the probe instead of copying it. The report's arg0 still shows the path by which it was
// started, and that is what the lookup tests compare.
void AddProgram(const fs::path& at) {
    fs::create_directories(at.parent_path());
    fs::create_symlink(kProbe, at);
}

void AddFile(const fs::path& at, const std::string& content, fs::perms perms) {
    fs::create_directories(at.parent_path());
    // The stream is a temporary and closes at the end of this statement; Linux refuses to execute
    // a file that is still open for writing.
    std::ofstream(at) << content;
    // Set outright after the file is made, so the mode does not depend on the umask.
    fs::permissions(at, perms);
}

// Every test gets a tree named <prefix> beside the test binary and another one in a fresh current
// directory, so that the command line "<prefix>\X" can be found in either.
class WinExecTest : public ::testing::Test {
protected:
    void SetUp() override {
        static int serial = 0;
        // The process id keeps runs side by side apart, the serial number the tests of one run.
        prefix_ = "winexec-" + std::to_string(getpid()) + "-" + std::to_string(++serial);
        // Resolved through /proc, so the tree lies beside the real binary even if the test was
        // started through a link.
        exeTree_ = fs::read_symlink("/proc/self/exe").parent_path() / prefix_;
        cwd_ = fs::temp_directory_path() / (prefix_ + "-cwd");
        fs::create_directories(exeTree_);
        fs::create_directories(cwd_ / prefix_);
        // Must be read before the change of directory, for TearDown to return to.
        savedCwd_ = fs::current_path();
        fs::current_path(cwd_);
        cwd_ = fs::current_path();  // as getcwd spells it
    }

    void TearDown() override {
        // Leaves the temporary directory before removing it, so that the process does not stand in
        // a deleted folder when the next test asks for its current path.
        fs::current_path(savedCwd_);
        fs::remove_all(exeTree_);
        fs::remove_all(cwd_);
    }

    fs::path ExeTree() const { return exeTree_; }
    fs::path CwdTree() const { return cwd_ / prefix_; }

    // A command line for a path inside the trees: '@' stands for the trees' common prefix.
    std::string Command(std::string text) const {
        // Goes on searching behind the prefix just inserted, so every '@' of the text is replaced
        // once.
        for (auto at = text.find('@'); at != std::string::npos; at = text.find('@', at + prefix_.size()))
            text.replace(at, 1, prefix_);
        return text;
    }

    // Starts commandLine, which must name the probe, and returns its report.
    Report RunProbe(const std::string& commandLine) {
        // A new name for each start: a second start in the same test must not find the first one's
        // report.
        const fs::path reportPath = cwd_ / ("report-" + std::to_string(++reports_));
        // Set before the start, because the program gets its environment then, and kept until the
        // report has arrived.
        ScopedEnv report("WINEXEC_PROBE_REPORT", reportPath.string());
        const UINT started = win::WinExec(commandLine.c_str(), win::SW_SHOW);
        EXPECT_EQ(started, win::WINEXEC_STARTED) << commandLine;
        // Waits only if something was started; otherwise a failed start would cost the full
        // waiting time as well.
        auto result = started == win::WINEXEC_STARTED ? WaitForReport(reportPath) : std::nullopt;
        if (!result) ADD_FAILURE() << "no report from the probe for " << commandLine;
        return result.value_or(Report{{"arg0", ""}, {"argc", "1"}});
    }

private:
    std::string prefix_;
    fs::path exeTree_, cwd_, savedCwd_;
    int reports_ = 0;
};

TEST_F(WinExecTest, LooksInTheExecutableDirectoryBeforeTheCurrentDirectory) {
    AddProgram(ExeTree() / "Stratalon50/setup.exe");
    AddProgram(CwdTree() / "Stratalon50/setup.exe");
    EXPECT_EQ(RunProbe(Command("@\\Stratalon50\\setup.exe"))["arg0"], ExeTree() / "Stratalon50/setup.exe");

    // With the first tree's program gone, the same command line must now reach the one under the
    // current directory.
    fs::remove_all(ExeTree() / "Stratalon50");
    EXPECT_EQ(RunProbe(Command("@\\Stratalon50\\setup.exe"))["arg0"], CwdTree() / "Stratalon50/setup.exe");
}

TEST_F(WinExecTest, TakesAbsolutePathsAsTheyAreWithTheCaseFallback) {
    AddProgram(ExeTree() / "ADOBE/SETUP.EXE");
    // Joins an absolute folder written with slashes to a tail with backslashes and small letters,
    // so it checks that both separators work and that ADOBE/SETUP.EXE is found although only its
    // case differs.
    const std::string command = ExeTree().string() + "\\adobe\\setup.exe";
    EXPECT_EQ(RunProbe(command)["arg0"], ExeTree() / "ADOBE/SETUP.EXE");
}

// ---- Case of names ----

struct CaseLookup {
    // Paths at which the probe is placed in either tree before the start, with the exact spelling
    // they shall have on disk.
    std::vector<std::string> inExeTree, inCwdTree;
    std::string command;   // relative to the trees
    std::string expected;  // in the executable's tree, else in the current directory's
    bool expectedInExeTree = true;
};

void PrintTo(const CaseLookup& lookup, std::ostream* out) { *out << lookup.command; }

class WinExecCaseTest : public WinExecTest, public ::testing::WithParamInterface<CaseLookup> {};

TEST_P(WinExecCaseTest, PrefersTheExactNameAndElseIgnoresCase) {
    const auto& lookup = GetParam();
    for (const auto& path : lookup.inExeTree) AddProgram(ExeTree() / path);
    for (const auto& path : lookup.inCwdTree) AddProgram(CwdTree() / path);
    const auto tree = lookup.expectedInExeTree ? ExeTree() : CwdTree();
    // arg0 is the path the program was started by, so this comparison shows both which tree was
    // used and which spelling on the disk was chosen.
    EXPECT_EQ(RunProbe(Command("@\\" + lookup.command))["arg0"], tree / lookup.expected);
}

// With Adobe and adobe both there, ADOBE matches neither exactly, and Adobe is taken because it is
// smaller in byte order, although it was created second. The last case has its program only under
// the current directory and is written with a slash.
INSTANTIATE_TEST_SUITE_P(
    Names, WinExecCaseTest,
    ::testing::Values(
        CaseLookup{{"ADOBE/SETUP.EXE"}, {}, "adobe\\setup.exe", "ADOBE/SETUP.EXE"},
        CaseLookup{{"Adobe/setup.exe", "adobe/setup.exe"}, {}, "adobe\\setup.exe", "adobe/setup.exe"},
        CaseLookup{{"Adobe/setup.exe", "adobe/setup.exe"}, {}, "Adobe\\setup.exe", "Adobe/setup.exe"},
        // Two names that both match only by case: the choice must not depend on the
        // order of the directory.
        CaseLookup{{"adobe/setup.exe", "Adobe/setup.exe"}, {}, "ADOBE\\SETUP.EXE", "Adobe/setup.exe"},
        // Each directory is searched in full, case fallback included, before the next.
        CaseLookup{{"ADOBE/SETUP.EXE"}, {"adobe/setup.exe"}, "adobe\\setup.exe", "ADOBE/SETUP.EXE"},
        CaseLookup{
            {}, {"FerroLinker11/Setup.Exe"}, "Ferrolinker11/setup.exe", "FerroLinker11/Setup.Exe", false}));

// ---- Command lines with spaces and arguments ----

struct Arguments {
    std::string command;  // '@' is the trees' prefix
    std::string program;  // in the executable's tree
    std::vector<std::string> expected;
};

void PrintTo(const Arguments& arguments, std::ostream* out) { *out << arguments.command; }

class WinExecArgumentsTest : public WinExecTest, public ::testing::WithParamInterface<Arguments> {};

TEST_P(WinExecArgumentsTest, PassesTheArgumentsAfterTheProgram) {
    // Both programs exist in every case, so choosing the right one is part of what is checked.
    AddProgram(ExeTree() / "My Installers/setup.exe");
    AddProgram(ExeTree() / "Win32client/setup.exe");
    const auto report = RunProbe(Command(GetParam().command));
    EXPECT_EQ(report.at("arg0"), ExeTree() / GetParam().program);
    EXPECT_EQ(ArgumentsAfterProgram(report), GetParam().expected);
}

// A path with a blank is found without quotes too: the first case must not try to start "My" with
// an argument. In the third, blanks around the words fall away, a\b keeps its backslash, x\"y
// becomes x"y, and "" arrives as an empty argument instead of vanishing.
INSTANTIATE_TEST_SUITE_P(
    CommandLines, WinExecArgumentsTest,
    ::testing::Values(Arguments{"@\\My Installers\\setup.exe", "My Installers/setup.exe", {}},
                      Arguments{"\"@\\My Installers\\setup.exe\" /S \"two words\"",
                                "My Installers/setup.exe",
                                {"/S", "two words"}},
                      Arguments{"  @\\Win32client\\setup.exe  -q  a\\b \"c d\" x\\\"y \"\"",
                                "Win32client/setup.exe",
                                {"-q", "a\\b", "c d", "x\"y", ""}},
                      // No shell: what a shell would act on arrives as plain text.
                      Arguments{"@\\Win32client\\setup.exe $(touch pwned);ls |more",
                                "Win32client/setup.exe",
                                {"$(touch", "pwned);ls", "|more"}}));

// ---- Programs that cannot be started ----

struct Failure {
    const char* what;
    // A plain function pointer, so the lambdas in the table cannot capture anything and get the
    // tree as their parameter.
    void (*arrange)(const fs::path& tree);
    std::string command;  // relative to the trees
    UINT expected;
    const char* reason;         // on standard error, after the command line
    win::StartFailure failure;  // what a user is told
};

void PrintTo(const Failure& failure, std::ostream* out) { *out << failure.what; }

class WinExecFailureTest : public WinExecTest, public ::testing::WithParamInterface<Failure> {};

// Checks the three answers a failed start gives, which must agree: the returned code, the line on
// standard error and the reason kept for LastStartFailure.
TEST_P(WinExecFailureTest, ReportsWhyTheProgramDidNotStart) {
    const auto& failure = GetParam();
    failure.arrange(ExeTree());
    const std::string command = Command("@\\" + failure.command);
    testing::internal::CaptureStderr();
    EXPECT_EQ(win::WinExec(command.c_str(), win::SW_SHOW), failure.expected) << failure.what;
    // Compared as a whole, so a second message or a changed command line would fail as well. The
    // command appears as the caller wrote it, with its backslashes, and not as a resolved path.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "setup: cannot start " + command + ": " + failure.reason + "\n");
    EXPECT_EQ(win::LastStartFailure(), failure.failure) << failure.what;
}

// Mode 0750: the owner can read, write and execute the file.
constexpr auto kExecutable = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec;
// Mode 0600: readable, but with no execute bit at all, as on a medium that cannot store one.
constexpr auto kReadWrite = fs::perms::owner_read | fs::perms::owner_write;

// "MZ" and then lines a shell would run, were the file ever handed to one.
const std::string kWindowsProgram = "MZ\x90\ntouch handed-to-a-shell\n";

// A 64-bit ELF header of this machine without program headers: a static program has no loader.
std::string StaticElfHeader() {
    // 64 bytes is the full length of a 64-bit ELF header; what stays zero includes the count of
    // program headers.
    std::string header(64, '\0');
    header.replace(0, 4, "\177ELF");
    header[4] = 2;  // ELFCLASS64
    // The byte order of the machine the test is built for: 1 is little endian, 2 big endian.
    header[5] = std::endian::native == std::endian::little ? 1 : 2;
    header[6] = 1;  // EV_CURRENT
    return header;
}

using win::StartFailure;

// The code, the text and the failure are not tied to each other, so each case names all three. A
// missing file in an existing folder and a missing folder share their text but differ in the code.
// A script whose interpreter is missing has the code and the text of a missing file, yet its
// failure is NotAProgram, because the file itself is there. A Windows program gives the same three
// answers with and without execute bits.
INSTANTIATE_TEST_SUITE_P(
    Results, WinExecFailureTest,
    ::testing::Values(
        Failure{"missing file", [](const fs::path& root) { fs::create_directory(root / "Stratalon50"); },
                "Stratalon50\\setup.exe", win::ERROR_FILE_NOT_FOUND, "No such file or directory",
                StartFailure::NotFound},
        Failure{"missing directory", [](const fs::path&) {}, "Win32client\\setup.exe",
                win::ERROR_PATH_NOT_FOUND, "No such file or directory", StartFailure::NotFound},
        Failure{"file where a directory belongs",
                [](const fs::path& root) { AddFile(root / "adobe", "", kExecutable); }, "adobe\\setup.exe",
                win::ERROR_PATH_NOT_FOUND, "No such file or directory", StartFailure::NotFound},
        Failure{"directory",
                [](const fs::path& root) { fs::create_directories(root / "Ferrolinker11/setup.exe"); },
                "Ferrolinker11\\setup.exe", win::ERROR_BAD_FORMAT, "Is a directory",
                StartFailure::NotAProgram},
        Failure{"not executable, neither script nor program",
                [](const fs::path& root) { AddFile(root / "adobe/setup.exe", "read me\n", kReadWrite); },
                "adobe\\setup.exe", win::ERROR_ACCESS_DENIED, "Permission denied",
                StartFailure::AccessDenied},
        Failure{
            "unknown format",
            [](const fs::path& root) { AddFile(root / "adobe/setup.exe", "\x01\x02 data\n", kExecutable); },
            "adobe\\setup.exe", win::ERROR_BAD_FORMAT, "Exec format error", StartFailure::NotAProgram},
        Failure{"Windows program",
                [](const fs::path& root) { AddFile(root / "adobe/setup.exe", kWindowsProgram, kExecutable); },
                "adobe\\setup.exe", win::ERROR_BAD_FORMAT, "Exec format error", StartFailure::WindowsProgram},
        // Not even to a shell, which would run the lines after "MZ" as commands.
        Failure{"Windows program without execute bits",
                [](const fs::path& root) { AddFile(root / "adobe/setup.exe", kWindowsProgram, kReadWrite); },
                "adobe\\setup.exe", win::ERROR_BAD_FORMAT, "Exec format error", StartFailure::WindowsProgram},
        Failure{
            "script whose interpreter is missing",
            [](const fs::path& root) { AddFile(root / "adobe/setup.exe", "#!/no/such/sh\n", kExecutable); },
            "adobe\\setup.exe", win::ERROR_FILE_NOT_FOUND, "No such file or directory",
            StartFailure::NotAProgram},
        Failure{
            "script without execute bits whose interpreter is missing",
            [](const fs::path& root) { AddFile(root / "adobe/setup.exe", "#!/no/such/sh\n", kReadWrite); },
            "adobe\\setup.exe", win::ERROR_FILE_NOT_FOUND, "No such file or directory",
            StartFailure::NotAProgram},
        Failure{
            "Linux program without loader and without execute bits",
            [](const fs::path& root) { AddFile(root / "adobe/setup.exe", StaticElfHeader(), kReadWrite); },
            "adobe\\setup.exe", win::ERROR_ACCESS_DENIED, "Permission denied", StartFailure::AccessDenied},
        Failure{"script naming itself as its interpreter",
                [](const fs::path& root) {
                    // The interpreter is the script's own absolute path, so following it would not
                    // come to an end. The expected text is the system's message for ELOOP.
                    AddFile(root / "adobe/setup.exe", "#!" + (root / "adobe/setup.exe").string() + "\n",
                            kExecutable);
                },
                "adobe\\setup.exe", win::ERROR_BAD_FORMAT, "Too many levels of symbolic links",
                StartFailure::InterpreterLoop},
        Failure{
            "scripts naming each other as their interpreters",
            [](const fs::path& root) {
                // A ring of two: setup.exe names other and other names setup.exe, so comparing a
                // script only with its own interpreter line would not find the loop.
                AddFile(root / "adobe/setup.exe", "#!" + (root / "adobe/other").string() + "\n", kExecutable);
                AddFile(root / "adobe/other", "#!" + (root / "adobe/setup.exe").string() + "\n", kExecutable);
            },
            "adobe\\setup.exe", win::ERROR_BAD_FORMAT, "Too many levels of symbolic links",
            StartFailure::InterpreterLoop},
        Failure{"dangling symbolic link",
                [](const fs::path& root) {
                    fs::create_directory(root / "adobe");
                    // The target is not created, so the folder exists and the link does, but no
                    // file stands behind it.
                    fs::create_symlink(root / "adobe/gone.exe", root / "adobe/setup.exe");
                },
                "adobe\\setup.exe", win::ERROR_FILE_NOT_FOUND, "No such file or directory",
                StartFailure::NotFound},
        Failure{"named pipe",
                [](const fs::path& root) {
                    fs::create_directory(root / "adobe");
                    // A blocking open for reading would wait here for a writer that does not come,
                    // so the failure has to be found without one.
                    ASSERT_EQ(mkfifo((root / "adobe/setup.exe").c_str(), 0755), 0);
                },
                "adobe\\setup.exe", win::ERROR_ACCESS_DENIED, "Permission denied",
                StartFailure::AccessDenied}));

TEST(WinExec, AStartClearsTheLastFailure) {
    testing::internal::CaptureStderr();
    // Fails on purpose: without a failure on record, finding None after the next start would prove
    // nothing. Its message is captured and dropped.
    win::WinExec("/no/such/program", win::SW_SHOW);
    testing::internal::GetCapturedStderr();
    ASSERT_EQ(win::LastStartFailure(), StartFailure::NotFound);
    ASSERT_EQ(win::WinExec("/bin/true", win::SW_SHOW), win::WINEXEC_STARTED);
    EXPECT_EQ(win::LastStartFailure(), StartFailure::None);
}

// ---- Programs the kernel will not execute where they lie ----

// The ways a program can lie on a medium that strips execute bits, each still started.
struct Layout {
    const char* what;
    // Gets the full path the program shall have and creates the folders above it as well.
    void (*make)(const fs::path& at);
    bool probeIsInterpreter;  // a script whose interpreter is the probe: it gets the script's path
};

void PrintTo(const Layout& layout, std::ostream* out) { *out << layout.what; }

// Mode 0644: everyone may read the file and nobody may execute it.
constexpr auto kReadable =
    fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read;

// Makes a real copy, unlike AddProgram: permissions set on a link go to its target, so the probe
// itself would lose its execute bits and the tests after this one would fail.
void AddProgramCopy(const fs::path& at, fs::perms perms) {
    fs::create_directories(at.parent_path());
    fs::copy_file(kProbe, at);
    fs::permissions(at, perms);
}

// The ordinary case, which the kernel executes directly; the layouts without execute bits must
// pass the same tests.
const Layout kInPlace = {"in place", [](const fs::path& at) { AddProgram(at); }, false};
const Layout kLayouts[] = {
    kInPlace,
    {"Linux program without execute bits", [](const fs::path& at) { AddProgramCopy(at, kReadable); }, false},
    {"script without execute bits",
     [](const fs::path& at) { AddFile(at, "#!" + kProbe.string() + "\n", kReadable); }, true},
};

class WinExecLayoutTest : public WinExecTest, public ::testing::WithParamInterface<Layout> {};

// The program gets the arguments as it would from the kernel: a script's interpreter the script's
// path before them, a program started through its loader its own path as argv[0].
TEST_P(WinExecLayoutTest, StartsWithTheArgumentsTheKernelWouldGive) {
    const fs::path program = ExeTree() / "adobe/setup.exe";
    GetParam().make(program);
    const auto report = RunProbe(Command("\"@\\adobe\\setup.exe\" /S \"two words\""));
    // What the caller gave after the program. For a script the whole argument list is the
    // interpreter, the script's path, /S and "two words", so the path goes in front of these two
    // and arg0 is the probe's own path.
    std::vector<std::string> expected = {"/S", "two words"};
    if (GetParam().probeIsInterpreter) expected.insert(expected.begin(), program.string());
    EXPECT_EQ(report.at("arg0"), GetParam().probeIsInterpreter ? kProbe.string() : program.string());
    EXPECT_EQ(ArgumentsAfterProgram(report), expected);
    // A start that needed the loader or the interpreter must not leave the kernel's first refusal
    // behind as a failure.
    EXPECT_EQ(win::LastStartFailure(), win::StartFailure::None);
}

INSTANTIATE_TEST_SUITE_P(Media, WinExecLayoutTest, ::testing::ValuesIn(kLayouts));

// Linux's rule for the "#!" line: the interpreter up to the first blank, the rest of the line trimmed
// as its one argument.
TEST_F(WinExecTest, HandsTheScriptLinesArgumentToTheInterpreter) {
    const fs::path script = ExeTree() / "adobe/setup.exe";
    // The interpreter's name begins after the blank behind "#!" and ends at the next blank. The
    // rest, "  -x  y" with a blank and a tab behind it, is trimmed to "-x  y" and stays one
    // argument with both its inner blanks. The file has no execute bits, so WinExec has to apply
    // this rule itself.
    AddFile(script, "#! " + kProbe.string() + "  -x  y \t\nrest\n", kReadable);
    const auto report = RunProbe(Command("@\\adobe\\setup.exe /S"));
    // The order matters: the argument from the script's line, then the script's path, then what
    // the caller gave.
    EXPECT_EQ(ArgumentsAfterProgram(report), (std::vector<std::string>{"-x  y", script.string(), "/S"}));
}

// A tmpfs mounted noexec, as a medium may be: no program runs from it, by any loader either.
class NoexecMedium : public ::testing::Test {
protected:
    void SetUp() override {
        // Mounting needs privileges. Where it is refused, the skip keeps the test body from
        // running, while TearDown still runs and finds mounted_ false.
        if (mount("tmpfs", dir_.c_str(), "tmpfs", MS_NOEXEC | MS_NOSUID | MS_NODEV, "size=16m,mode=0755") !=
            0)
            GTEST_SKIP() << "cannot mount a noexec tmpfs here (needs root): " << std::strerror(errno);
        mounted_ = true;
    }
    void TearDown() override {
        // Detaching works even while a program started in the test still has something open there;
        // the mount leaves the tree at once and ends when it is no longer in use.
        if (mounted_) umount2(dir_.c_str(), MNT_DETACH);
        // Removes only an empty folder, which the mount point is once the tmpfs has been detached.
        fs::remove(dir_);
    }

    // mkdtemp writes the final name over the X's and creates the folder, so it needs a string that
    // can be changed and not a literal.
    fs::path dir_ = [] {
        std::string pattern = (fs::temp_directory_path() / "winexec-noexec-XXXXXX").string();
        return fs::path(mkdtemp(pattern.data()));
    }();
    bool mounted_ = false;
};

struct NoexecCase {
    const char* what;
    void (*make)(const fs::path& at);
    UINT expected;
    win::StartFailure failure;
};

void PrintTo(const NoexecCase& c, std::ostream* out) { *out << c.what; }

class WinExecNoexecTest : public NoexecMedium, public ::testing::WithParamInterface<NoexecCase> {};

TEST_P(WinExecNoexecTest, RunsScriptsAndSaysWhyNothingElseStarts) {
    const fs::path program = dir_ / "adobe/setup.exe";
    GetParam().make(program);
    // The report may lie on the same mount: noexec forbids executing files there, not writing
    // them.
    const fs::path reportPath = dir_ / "report";
    ScopedEnv report("WINEXEC_PROBE_REPORT", reportPath.string());
    testing::internal::CaptureStderr();
    EXPECT_EQ(win::WinExec(program.c_str(), win::SW_SHOW), GetParam().expected);
    // The text is dropped, since this test looks only at the code and the recorded reason.
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(win::LastStartFailure(), GetParam().failure);
    if (GetParam().expected == win::WINEXEC_STARTED) {
        const auto started = WaitForReport(reportPath);
        ASSERT_TRUE(started);
        // The probe runs as the script's interpreter, so the script's path is its one argument.
        EXPECT_EQ(ArgumentsAfterProgram(*started), std::vector<std::string>{program.string()});
    }
}

// The script starts because its interpreter, the probe, lies outside the mount and the script is
// only read. A Linux program fails with or without execute bits, because its loader may not map it
// from there either. The text file is reported as not allowed although it is no program, while a
// Windows program keeps its own reason, which would hold on any mount.
INSTANTIATE_TEST_SUITE_P(
    Files, WinExecNoexecTest,
    ::testing::Values(
        NoexecCase{"script",
                   [](const fs::path& at) { AddFile(at, "#!" + kProbe.string() + "\n", kExecutable); },
                   win::WINEXEC_STARTED, win::StartFailure::None},
        NoexecCase{"Linux program", [](const fs::path& at) { AddProgramCopy(at, kExecutable); },
                   win::ERROR_ACCESS_DENIED, win::StartFailure::ProgramsNotAllowed},
        NoexecCase{"Linux program without execute bits",
                   [](const fs::path& at) { AddProgramCopy(at, kReadable); }, win::ERROR_ACCESS_DENIED,
                   win::StartFailure::ProgramsNotAllowed},
        NoexecCase{"other file", [](const fs::path& at) { AddFile(at, "read me\n", kExecutable); },
                   win::ERROR_ACCESS_DENIED, win::StartFailure::ProgramsNotAllowed},
        NoexecCase{"Windows program", [](const fs::path& at) { AddFile(at, kWindowsProgram, kExecutable); },
                   win::ERROR_BAD_FORMAT, win::StartFailure::WindowsProgram}),
    [](const auto& c) {
        std::string name = c.param.what;
        // GoogleTest refuses blanks and punctuation in test names: "Linux program" becomes
        // Linux_program. The cast is there because isalnum is undefined for negative values, which
        // a plain char can have.
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    });

// ---- What counts as the program ----

struct NotAProgram {
    // Something that takes the program's path without being one; make gets that path and creates
    // the folders above it.
    const char* what;
    void (*make)(const fs::path& at);
};

void PrintTo(const NotAProgram& entry, std::ostream* out) { *out << entry.what; }

const NotAProgram kNotPrograms[] = {
    {"directory", [](const fs::path& at) { fs::create_directories(at); }},
    {"named pipe",
     [](const fs::path& at) {
         fs::create_directories(at.parent_path());
         // ASSERT_EQ leaves the function by a plain return, so it can stand in this lambda only
         // because the lambda returns nothing.
         ASSERT_EQ(mkfifo(at.c_str(), 0755), 0);
     }},
    {"dangling link",
     [](const fs::path& at) {
         fs::create_directories(at.parent_path());
         // gone.exe is not created, so the link's name exists while its target does not.
         fs::create_symlink(at.parent_path() / "gone.exe", at);
     }},
    {"link to a directory",
     [](const fs::path& at) {
         fs::create_directories(at.parent_path() / "folder");
         // The link works but leads to a folder, so what counts is the kind of its target and not
         // that the link can be followed.
         fs::create_symlink(at.parent_path() / "folder", at);
     }},
};

class WinExecNotAProgramTest : public WinExecTest, public ::testing::WithParamInterface<NotAProgram> {};

// Only a regular file, or a link to one, is the program: anything else named like it is passed over.
TEST_P(WinExecNotAProgramTest, DoesNotStopTheSearch) {
    // The tree that is searched first holds the wrong thing under the right name and the second
    // holds the probe, so an arg0 from the second shows that the search went on.
    GetParam().make(ExeTree() / "Stratalon50/setup.exe");
    AddProgram(CwdTree() / "Stratalon50/setup.exe");
    testing::internal::CaptureStderr();
    EXPECT_EQ(RunProbe(Command("@\\Stratalon50\\setup.exe"))["arg0"], CwdTree() / "Stratalon50/setup.exe");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "a started program is not reported";
}

TEST_P(WinExecNotAProgramTest, GivesWayToAProgramNamedInAnotherCase) {
    GetParam().make(ExeTree() / "adobe/setup.exe");
    AddProgram(ExeTree() / "adobe/SETUP.EXE");
    EXPECT_EQ(RunProbe(Command("@\\adobe\\setup.exe"))["arg0"], ExeTree() / "adobe/SETUP.EXE");
}

INSTANTIATE_TEST_SUITE_P(Entries, WinExecNotAProgramTest, ::testing::ValuesIn(kNotPrograms));

// No text, blanks alone and a null pointer all count as naming no program and give the same code.
TEST(WinExec, EmptyCommandLineStartsNothing) {
    EXPECT_EQ(win::WinExec("", win::SW_SHOW), win::ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(win::WinExec("   ", win::SW_SHOW), win::ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(win::WinExec(nullptr, win::SW_SHOW), win::ERROR_FILE_NOT_FOUND);
}

// ---- The state the program starts in ----

// Leaves descriptors and signal state in the launcher that a careless start would hand on.
class LeakyParentState {
public:
    LeakyParentState() {
        openFile_ = open("/dev/null", O_RDONLY);  // deliberately without O_CLOEXEC
        EXPECT_EQ(pipe(openPipe_), 0);
        // A caught signal goes back to its default when a program is executed, but an ignored
        // signal stays ignored and a blocked one stays blocked. All three kinds are set here:
        // SIGCHLD and SIGUSR1 are caught, SIGINT and SIGPIPE ignored, SIGUSR2 blocked.
        struct sigaction caught = {};
        caught.sa_handler = [](int) {};
        sigaction(SIGCHLD, &caught, &savedChld_);
        sigaction(SIGUSR1, &caught, &savedUsr1_);
        savedInt_ = signal(SIGINT, SIG_IGN);
        savedPipe_ = signal(SIGPIPE, SIG_IGN);
        sigset_t usr2;
        sigemptyset(&usr2);
        sigaddset(&usr2, SIGUSR2);
        // Adds SIGUSR2 to what is blocked already and keeps the former mask for the destructor.
        sigprocmask(SIG_BLOCK, &usr2, &savedMask_);
    }
    // Puts back, in reverse order, what the constructor saved. Otherwise the tests that follow in
    // this process would run with SIGINT ignored and SIGUSR2 blocked.
    ~LeakyParentState() {
        sigprocmask(SIG_SETMASK, &savedMask_, nullptr);
        signal(SIGPIPE, savedPipe_);
        signal(SIGINT, savedInt_);
        sigaction(SIGUSR1, &savedUsr1_, nullptr);
        sigaction(SIGCHLD, &savedChld_, nullptr);
        close(openPipe_[0]);
        close(openPipe_[1]);
        close(openFile_);
    }

private:
    int openFile_ = -1;
    int openPipe_[2] = {-1, -1};
    struct sigaction savedChld_ = {}, savedUsr1_ = {};
    sighandler_t savedInt_ = SIG_DFL, savedPipe_ = SIG_DFL;
    sigset_t savedMask_;
};

class WinExecCleanStartTest : public WinExecTest, public ::testing::WithParamInterface<Layout> {};

TEST_P(WinExecCleanStartTest, StartsTheProgramInACleanSessionOfItsOwn) {
    GetParam().make(ExeTree() / "Stratalon50/setup.exe");
    // Lives until the end of the test, so both the start and the checks of the launcher's own mask
    // happen under this state.
    LeakyParentState leaky;
    const auto report = RunProbe(Command("@\\Stratalon50\\setup.exe"));

    std::istringstream fds(report.at("fds"));
    // Only the standard streams 0 to 2 may reach the program; the open file and both ends of the
    // pipe must not.
    for (int fd; fds >> fd;) EXPECT_LE(fd, 2) << "inherited descriptor";
    // A new session, made by the intermediate process that started the program and then ended.
    EXPECT_NE(std::stoi(report.at("sid")), getsid(0));
    EXPECT_NE(std::stoi(report.at("pgid")), getpgrp());
    // The program is still in the process group that was made together with the session, so both
    // numbers are the same.
    EXPECT_EQ(report.at("pgid"), report.at("sid"));
    // The intermediate process is the parent at first; when it has ended, the system gives the
    // program another one. In neither case is it the launcher.
    EXPECT_NE(std::stoi(report.at("ppid")), getpid());
    EXPECT_EQ(report.at("sigchld"), "default");
    // The kernel shows signal sets as hexadecimal numbers with one bit for each signal, so 0 means
    // that none is blocked and, on the next line, that none is ignored.
    EXPECT_EQ(std::stoull(report.at("SigBlk"), nullptr, 16), 0u);
    EXPECT_EQ(std::stoull(report.at("SigIgn"), nullptr, 16), 0u);
    EXPECT_EQ(report.at("cwd"), fs::current_path());

    sigset_t mask;
    // Without a new set this only reads the current mask, and the first argument has no effect.
    sigprocmask(SIG_SETMASK, nullptr, &mask);
    EXPECT_TRUE(sigismember(&mask, SIGUSR2)) << "the launcher's signal mask must be restored";
    // SIGCHLD was not blocked before the start, so finding it blocked would mean that the start
    // left a mask of its own behind.
    EXPECT_FALSE(sigismember(&mask, SIGCHLD));
}

INSTANTIATE_TEST_SUITE_P(Media, WinExecCleanStartTest, ::testing::ValuesIn(kLayouts));

TEST_F(WinExecTest, ReturnsWhileTheProgramRunsOn) {
    AddProgram(ExeTree() / "Stratalon50/setup.exe");
    // Makes the probe stay after it has written its report; otherwise it could end before the
    // check below.
    ScopedEnv hold("WINEXEC_PROBE_HOLD", "1");
    const auto report = RunProbe(Command("@\\Stratalon50\\setup.exe"));
    const pid_t program = std::stoi(report.at("pid"));
    // kill with 0 would go to the whole process group of this test, and a negative number to
    // another group, so both are ruled out first.
    ASSERT_GT(program, 0);
    // Signal 0 is not delivered; it only tells whether the process exists.
    EXPECT_EQ(kill(program, 0), 0) << "the program should still be running";
    kill(program, SIGKILL);
}

// Counts directly after the last of 200 starts, so a child that WinExec left for someone else to
// wait for would show up here as a zombie.
TEST_F(WinExecTest, LeavesNoZombieBehind) {
    for (int i = 0; i < 200; ++i) ASSERT_EQ(win::WinExec("/bin/true", win::SW_SHOW), win::WINEXEC_STARTED);
    EXPECT_EQ(ZombieChildrenOfThisProcess(), 0);
}

}  // namespace

// ---- Arguments given as a list, and documents opened through the desktop's opener ----

namespace {

TEST_F(WinExecTest, StartProgramHandsEachArgumentOverAsItIs) {
    AddProgram(ExeTree() / "My Installers/setup");
    const fs::path reportPath = CwdTree() / "report";
    ScopedEnv report("WINEXEC_PROBE_REPORT", reportPath.string());
    // Texts that a command line or a shell would change: blanks, a command substitution, an empty
    // argument, quotes and a backslash at the end. As a list they need no quoting and must arrive
    // unchanged.
    const std::vector<std::string> given = {"--lang=de", "two words", "$(touch pwned);ls", "",
                                            "\"quoted\" \\"};
    // The pointers lead into the strings of "given", which must therefore stay as they are until
    // the start.
    std::vector<const char*> arguments;
    for (const auto& argument : given) arguments.push_back(argument.c_str());
    // Written in another case, so StartProgram has to find the program by the same lookup as
    // WinExec.
    const std::string program = Command("@/my installers/SETUP");
    ASSERT_EQ(win::StartProgram(program.c_str(), arguments), win::WINEXEC_STARTED);
    const auto started = WaitForReport(reportPath);
    ASSERT_TRUE(started);
    EXPECT_EQ(started->at("arg0"), ExeTree() / "My Installers/setup");
    EXPECT_EQ(ArgumentsAfterProgram(*started), given);
    EXPECT_FALSE(fs::exists(CwdTree() / "pwned"));
}

// A stand-in for the desktop's opener, alone on PATH with the system's folders: it writes its
// arguments, one a line, to OPENER_REPORT.
class ShellExecuteTest : public WinExecTest {
protected:
    void SetUp() override {
        // Comes first, because the opener's folder lies in the tree that the base class creates.
        WinExecTest::SetUp();
        bin_ = CwdTree() / "bin";
        // The script writes to a .part file and renames it, as the probe does, so that
        // WaitForReport does not see half a report.
        AddFile(bin_ / win::kOpener,
                "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$OPENER_REPORT.part\"\nmv \"$OPENER_REPORT.part\" "
                "\"$OPENER_REPORT\"\n",
                fs::perms::owner_all);
        // Copied into a string at once, since a later setenv may invalidate what getenv pointed
        // to.
        savedPath_ = std::getenv("PATH") ? std::getenv("PATH") : "";
        UsePath(bin_.string() + ":/usr/bin:/bin");
    }
    void TearDown() override {
        // PATH goes back before the base class removes the tree that it points into.
        UsePath(savedPath_);
        WinExecTest::TearDown();
    }
    void UsePath(const std::string& path) { setenv("PATH", path.c_str(), 1); }

    // What the opener was given for target; nullopt when nothing was opened.
    std::optional<std::string> Opened(const std::string& target) {
        // A new report for each call, so that several targets can be opened in one test.
        const fs::path reportPath = CwdTree() / ("opened-" + std::to_string(++opened_));
        ScopedEnv report("OPENER_REPORT", reportPath.string());
        if (win::ShellExecute(target.c_str()) != win::WINEXEC_STARTED) return std::nullopt;
        // Used here only for its waiting. The opener writes bare lines and no keys, so the parsed
        // result is dropped and the file is read again as it is.
        if (!WaitForReport(reportPath)) return "(the opener wrote nothing)";
        std::ifstream in(reportPath);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    fs::path bin_;
    std::string savedPath_;
    int opened_ = 0;
};

TEST_F(ShellExecuteTest, OpensADocumentAFolderAndAPageOfTheMedium) {
    AddFile(ExeTree() / "Docs/Manual.PDF", "%PDF-1.4\n", fs::perms::owner_read);
    fs::create_directories(ExeTree() / "Extras");
    // The opener must get the absolute path as spelled on the disk, not as asked for; the line
    // break comes from the script's printf.
    EXPECT_EQ(Opened(Command("@\\docs\\manual.pdf")), (ExeTree() / "Docs/Manual.PDF").string() + "\n");
    EXPECT_EQ(Opened(Command("@/EXTRAS")), (ExeTree() / "Extras").string() + "\n");
    // "." means the executable's folder and not the current directory, which SetUp has moved
    // elsewhere.
    EXPECT_EQ(Opened("."), fs::read_symlink("/proc/self/exe").parent_path().string() + "\n");
    // An address is handed over without a lookup and without change; "$(id)" would come out
    // differently if a shell had seen it.
    EXPECT_EQ(Opened("https://example.org/manual?lang=de&x=$(id)"),
              "https://example.org/manual?lang=de&x=$(id)\n");
    EXPECT_EQ(win::LastStartFailure(), win::StartFailure::None);
}

struct OpenFailure {
    const char* what;
    bool withOpener;
    const char* target;  // '@' is the trees' prefix
    UINT expected;
    win::StartFailure failure;
};

void PrintTo(const OpenFailure& failure, std::ostream* out) { *out << failure.what; }

class ShellExecuteFailureTest : public ShellExecuteTest, public ::testing::WithParamInterface<OpenFailure> {};

TEST_P(ShellExecuteFailureTest, SaysWhyNothingWasOpened) {
    const OpenFailure& failure = GetParam();
    // manual.pdf exists in every case, so a case that names it can fail only for want of an
    // opener; guide.pdf is not created.
    AddFile(ExeTree() / "Docs/manual.pdf", "%PDF-1.4\n", fs::perms::owner_read);
    if (!failure.withOpener) fs::remove(bin_ / win::kOpener);
    // Without the system's folders, an opener installed on this machine cannot be found and open
    // something for real.
    UsePath(bin_.string());  // no opener but the stand-in
    const std::string target = Command(failure.target);
    testing::internal::CaptureStderr();
    EXPECT_EQ(win::ShellExecute(target.c_str()), failure.expected);
    // The text is the same for a missing document and a missing opener; the returned code and the
    // recorded failure tell them apart.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "setup: cannot open " + target + ": No such file or directory\n");
    EXPECT_EQ(win::LastStartFailure(), failure.failure);
}

// A missing document is reported as such although an opener is there. With no opener, an existing
// document and a page give the same code and the same failure.
INSTANTIATE_TEST_SUITE_P(
    Targets, ShellExecuteFailureTest,
    ::testing::Values(OpenFailure{"missing document", true, "@\\Docs\\guide.pdf", win::ERROR_FILE_NOT_FOUND,
                                  win::StartFailure::NotFound},
                      OpenFailure{"no opener on this system", false, "@\\Docs\\manual.pdf",
                                  win::SE_ERR_NOASSOC, win::StartFailure::NoOpener},
                      OpenFailure{"no opener for a page", false, "https://example.org/", win::SE_ERR_NOASSOC,
                                  win::StartFailure::NoOpener}),
    [](const auto& test) {
        std::string name = test.param.what;
        // Replaces blanks only, so a new case's description must otherwise consist of letters,
        // digits and underscores to be a valid test name.
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

}  // namespace
