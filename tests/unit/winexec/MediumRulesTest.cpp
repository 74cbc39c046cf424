// The rules of a medium's files (win/Medium.h), one table of cases, asked of everything that follows
// them: the module itself, launcherc (which make-medium runs for its checks) and WinExec, which
// must start exactly the file the others found.
#include "win/Medium.h"

#include <elf.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "common/Process.h"
#include "win/WinExec.h"
#include "win/Window.h"  // SW_SHOW

namespace {

namespace fs = std::filesystem;
namespace medium = win::medium;

// What a folder holds: "d NAME" a folder, "f NAME" a program (a script that leaves NAME.ran
// beside itself), "l NAME TARGET" a symbolic link.
using Tree = std::vector<std::string>;

// A script that marks the file it was started as.
constexpr const char* kMarkingScript = "#!/bin/sh\n: > \"$0.ran\"\n";

// Works through the lines in order and makes parent folders on the way, so "f a/b/c" needs no "d"
// lines before it. A link's target is written as given, relative to the link's own folder, and
// need not exist, which is how the dangling case is made. Fields are split at blanks, so a name
// cannot contain one.
void Build(const fs::path& root, const Tree& tree) {
    for (const std::string& line : tree) {
        std::istringstream fields(line);
        std::string kind, name, target;
        fields >> kind >> name >> target;
        const fs::path at = root / name;
        fs::create_directories(at.parent_path());
        if (kind == "d") fs::create_directories(at);
        if (kind == "l") fs::create_symlink(target, at);
        if (kind == "f") {
            std::ofstream(at) << kMarkingScript;
            // The marking script is started by WinExec later in the test, with the owner's execute
            // bit set.
            fs::permissions(at, fs::perms::owner_all);
        }
    }
}

// The command may use another case and either slash; the expected path has the spelling on the
// disk and so tells which of several names was chosen.
struct LookupCase {
    const char* name;
    Tree tree;
    std::string command;
    std::string found;  // relative to the tree; empty: nothing is found
};

void PrintTo(const LookupCase& c, std::ostream* out) { *out << c.name; }

// When no name matches exactly, the smallest in byte order is taken: sETUP finds SETUP before
// Setup and setup, because capitals sort before small letters in ASCII. A link is followed to see
// what it leads to, but the result keeps the link's own name. A folder or a dangling link in the
// program's place counts as nothing found.
const LookupCase kLookups[] = {
    {"exact_name_wins", {"f Setup/setup.exe", "f Setup/SETUP.EXE"}, "Setup\\setup.exe", "Setup/setup.exe"},
    {"case_is_ignored", {"f SETUP/Setup.Exe"}, "setup\\setup.exe", "SETUP/Setup.Exe"},
    {"smallest_of_several_names", {"f setup", "f SETUP", "f Setup"}, "sETUP", "SETUP"},
    {"slashes_and_backslashes", {"f a/b/c"}, "A\\b/C", "a/b/c"},
    {"link_to_a_folder_on_the_medium", {"f real/setup", "l Tools real"}, "TOOLS\\setup", "Tools/setup"},
    {"link_to_a_program_on_the_medium", {"f real/setup", "l go real/setup"}, "GO", "go"},
    {"folder_in_the_programs_place", {"d setup"}, "setup", ""},
    {"dangling_link", {"l setup nowhere"}, "setup", ""},
    {"missing_folder_on_the_way", {"f other/setup"}, "Tools\\setup", ""},
    {"leading_dashes_are_a_name", {"f --medium"}, "--medium", "--medium"},
};

// What launcherc prints when asked this (lookup: "executable PATH", "missing COMMAND"; installers:
// its warnings and errors) about one command in the tree.
std::string Launcherc(const char* what, const fs::path& root, const std::string& command) {
    e2e::TempDir scratch{"medium-rules"};
    const std::string log = scratch.Path() + "/out.txt";
    // The "--" ends the options, so that a program named --medium can be asked for.
    const pid_t pid = e2e::Spawn({LAUNCHERC, what, "--medium", root.string(), "--", command}, [&] {
        // Both streams go to one file, so an unexpected warning makes the caller's comparison fail
        // too.
        e2e::WriteStreamsTo(log, {STDOUT_FILENO, STDERR_FILENO});
    });
    int status = 0;
    // The output is complete only when launcherc has ended.
    waitpid(pid, &status, 0);
    std::ifstream in(log);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class MediumLookupTest : public ::testing::TestWithParam<LookupCase> {
protected:
    // Declared before root_, which is initialised from its path.
    e2e::TempDir dir_{"medium-tree"};
    fs::path root_ = dir_.Path();
};

// Asks one question three ways: ResolveUnder inside this process, launcherc in a process of its
// own, and WinExec, whose answer is seen from the mark that the started script leaves.
TEST_P(MediumLookupTest, EveryReaderFindsTheSameFile) {
    const LookupCase& c = GetParam();
    Build(root_, c.tree);
    const medium::Resolved resolved =
        medium::ResolveUnder(root_.string(), medium::SplitComponents(c.command));
    const std::string lookup = Launcherc("lookup", root_, c.command);
    if (c.found.empty()) {
        // Any result but Found will do; the cases fail in different ways and the table does not
        // tell these apart.
        EXPECT_NE(resolved.lookup, medium::Lookup::Found) << resolved.path;
        EXPECT_EQ(lookup, "missing\t" + c.command + "\n");
        return;
    }
    ASSERT_EQ(resolved.lookup, medium::Lookup::Found);
    // Made relative to the root, so that the table can hold short paths, and compared by spelling:
    // setup\setup.exe must come back as SETUP/Setup.Exe.
    EXPECT_EQ(fs::path(resolved.path).lexically_relative(root_), c.found);
    EXPECT_EQ(lookup, "executable\t" + c.found + "\n");
    // WinExec starts that very file.
    const std::string absolute = root_.string() + "/" + c.command;
    testing::internal::CaptureStderr();
    // Results up to WINEXEC_LAST_FAILURE are failures, larger ones mean that the program was
    // started.
    EXPECT_GT(win::WinExec(absolute.c_str(), win::SW_SHOW), win::WINEXEC_LAST_FAILURE);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    // The script names its mark after $0, the path it was started by, so a program reached through
    // the link "go" leaves go.ran beside the link and not beside the target.
    const fs::path mark = root_ / (c.found + ".ran");
    // WinExec does not wait for the program, so the mark may appear after it has returned.
    EXPECT_TRUE(e2e::WaitUntil([&] { return fs::exists(mark); })) << mark;
}

INSTANTIATE_TEST_SUITE_P(Rules, MediumLookupTest, ::testing::ValuesIn(kLookups),
                         [](const auto& test) { return std::string(test.param.name); });

// ---- File kinds ----

std::string ElfHeader(std::uint16_t machine) {
    // Zeroed, so the count of program headers is 0 and no loader is named: the file reads as a
    // static program for the given machine.
    Elf64_Ehdr header{};
    std::memcpy(header.e_ident, ELFMAG, SELFMAG);
    header.e_ident[EI_CLASS] = ELFCLASS64;
    header.e_ident[EI_DATA] = ELFDATA2LSB;
    header.e_ident[EI_VERSION] = EV_CURRENT;
    header.e_type = ET_EXEC;
    header.e_machine = machine;
    header.e_version = EV_CURRENT;
    header.e_ehsize = sizeof header;
    return std::string(reinterpret_cast<const char*>(&header), sizeof header);
}

// Reads the file whole; it brings a real dynamically linked program, /bin/true, into the table.
std::string FileOf(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct KindCase {
    const char* name;
    std::string content;
    medium::Format format;
    std::vector<std::string> runner;  // "*" stands for any loader
    std::uint16_t machine;
    const char* warning;  // what launcherc says of it as an installer; empty: nothing
};

void PrintTo(const KindCase& c, std::ostream* out) { *out << c.name; }

// The first content comes from a C string and ends at its NUL, so three bytes are written, and
// they are enough for a Windows program. An AArch64 program gets the warning for static programs
// and not the one for a foreign machine, which RISC-V gets. The dynamic case expects /bin/true to
// be an x86-64 program, so the table holds on such a host.
const KindCase kKinds[] = {
    {"windows_program",
     "MZ\x90\0\3",
     medium::Format::WindowsProgram,
     {},
     0,
     "is a Windows program: it starts only where Windows programs can run"},
    {"script_with_argument", "#!/bin/sh -e\necho\n", medium::Format::Script, {"/bin/sh", "-e"}, 0, ""},
    {"script_line_too_long",
     "#!/bin/" + std::string(300, 's') + "\n",
     medium::Format::Other,
     {},
     0,
     "is not a program (no '#!' line, no ELF or MZ header): it will not start"},
    {"static_program",
     ElfHeader(EM_X86_64),
     medium::Format::LinuxProgram,
     {},
     EM_X86_64,
     "is a static program: it cannot start from a copy of the medium without execute bits (a FAT stick) or "
     "mounted noexec"},
    {"dynamic_program", FileOf("/bin/true"), medium::Format::LinuxProgram, {"*"}, EM_X86_64, ""},
    {"program_for_the_other_launchers_machine",
     ElfHeader(EM_AARCH64),
     medium::Format::LinuxProgram,
     {},
     EM_AARCH64,
     "is a static program: it cannot start from a copy of the medium without execute bits (a FAT stick) or "
     "mounted noexec"},
    {"program_for_another_machine",
     ElfHeader(EM_RISCV),
     medium::Format::LinuxProgram,
     {},
     EM_RISCV,
     "is a program for RISC-V: it starts only on such machines"},
    {"text",
     "read me\n",
     medium::Format::Other,
     {},
     0,
     "is not a program (no '#!' line, no ELF or MZ header): it will not start"},
};

class MediumKindTest : public ::testing::TestWithParam<KindCase> {
protected:
    e2e::TempDir dir_{"medium-kind"};
    // The name matters: launcherc's warnings begin with it.
    fs::path file_ = fs::path(dir_.Path()) / "setup";
};

TEST_P(MediumKindTest, IsReadAlikeAndWarnedAbout) {
    const KindCase& c = GetParam();
    std::ofstream(file_, std::ios::binary) << c.content;
    fs::permissions(file_, fs::perms::owner_all);
    medium::FileKind kind;
    ASSERT_EQ(medium::ReadFileKind(file_.string(), kind), 0);
    EXPECT_EQ(kind.format, c.format);
    // The loader's path differs between systems, so only its presence is checked.
    if (c.runner == std::vector<std::string>{"*"})
        EXPECT_EQ(kind.runner.size(), 1u);
    else
        EXPECT_EQ(kind.runner, c.runner);
    EXPECT_EQ(kind.machine, c.machine);
    // The folder serves as a medium with this one file; a file that needs no warning must leave
    // the output empty.
    const std::string said = Launcherc("installers", dir_.Path(), "setup");
    if (*c.warning == '\0')
        EXPECT_EQ(said, "");
    else
        EXPECT_EQ(said, "warning: setup " + std::string(c.warning) + "\n");
}

INSTANTIATE_TEST_SUITE_P(Rules, MediumKindTest, ::testing::ValuesIn(kKinds),
                         [](const auto& test) { return std::string(test.param.name); });

// ---- Volume label ----

struct LabelCase {
    std::string label;
    bool accepted;
};

TEST(MediumLabel, OneRuleForTheDescriptionAndTheCommandLine) {
    // The edges of the rule: 32 letters pass and 33 do not, and an empty label, a control
    // character and letters outside ASCII are refused.
    const LabelCase cases[] = {
        {"STRATALON", true},           {"Acme Tools 2.1", true}, {std::string(32, 'L'), true}, {"", false},
        {std::string(33, 'L'), false}, {"TAB\tS", false},        {"\xC3\xA9t\xC3\xA9", false}};
    // VolumeLabelFault describes what is wrong with a label, so an empty answer means that it is
    // accepted.
    for (const LabelCase& c : cases)
        EXPECT_EQ(medium::VolumeLabelFault(c.label).empty(), c.accepted) << c.label;
}

}  // namespace

// ---- Base folder ----

namespace {

// Runs the program from "/", so that an answer taken from the current directory would be wrong. If
// the change of directory fails, the child ends before the program starts and the missing output
// fails the comparison.
std::string Output(const std::vector<std::string>& argv) {
    e2e::TempDir scratch{"medium-base"};
    const std::string log = scratch.Path() + "/out.txt";
    const pid_t pid = e2e::Spawn(argv, [&] {
        e2e::WriteStreamsTo(log, {STDOUT_FILENO, STDERR_FILENO});
        if (chdir("/") != 0) _exit(126);
    });
    int status = 0;
    waitpid(pid, &status, 0);
    std::ifstream in(log);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Started by the kernel, through a link, or by the dynamic loader as a program (as autorun.sh
// starts a launcher whose execute bit a FAT stick stripped), from elsewhere: its own folder.
TEST(MediumBase, IsTheLaunchersOwnFolderHoweverItWasStarted) {
    // Canonical, because the answer must be the folder of the file itself even when the start goes
    // through a link in another folder.
    const fs::path probe = fs::canonical(LAUNCHER_DIRECTORY_PROBE);
    const std::string expected = probe.parent_path().string() + "/\n";
    medium::FileKind kind;
    ASSERT_EQ(medium::ReadFileKind(probe.string(), kind), 0);
    // The runner is the loader's path, which the last two starts need.
    ASSERT_EQ(kind.runner.size(), 1u) << "the probe is a dynamically linked program";
    e2e::TempDir links{"medium-base-link"};
    const std::string link = links.Path() + "/setup";
    fs::create_symlink(probe, link);

    EXPECT_EQ(Output({probe.string()}), expected);
    EXPECT_EQ(Output({link}), expected);
    // Started this way, /proc/self/exe names the loader and not the probe, so that link alone
    // cannot give the folder.
    EXPECT_EQ(Output({kind.runner[0], probe.string()}), expected);
    EXPECT_EQ(Output({kind.runner[0], link}), expected);
}

}  // namespace
