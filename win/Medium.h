// The rules a medium's files follow, in one place for everything that reads a medium: the launcher's
// WinExec and ShellExecute, launcherc's checks of a description's entries, and through launcherc
// scripts/make-medium. autorun.sh keeps the same rules by hand (its base is its own folder, the
// launcher is found by its exact name, the kind of a file is asked of the loader).
//
//   command line  the program up to the first blank, or between a leading pair of double quotes; the
//                 rest split into arguments (blanks separate, double quotes group, 2n backslashes
//                 before a quote give n and the quote groups, 2n+1 give n and a literal quote,
//                 other backslashes are literal)
//   paths         '\' and '/' both separate components; empty components are skipped
//   lookup        in each component an exact entry of the right kind wins, else the entry that
//                 matches ignoring ASCII case (the smallest name in byte order when several do);
//                 a symbolic link counts as what it leads to, wherever that is
//   kinds         "MZ" a Windows program; "#!" a script, its interpreter up to the first blank and
//                 the rest of the line as one argument, within the first 256 bytes; "\177ELF" a
//                 Linux program for its machine, dynamic (its loader) or static
//   volume label  1 to 32 printable ASCII characters
//   base folder   the folder of the launcher's own file, also when the dynamic loader started it
//   opening       an http:// or https:// address as it is, else a path looked up as above
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace win::medium {

// ---- Command lines ----

struct CommandLine {
    std::string program;
    std::string arguments;  // the text after the program, not yet split
};

std::string_view TrimBlanks(std::string_view text);
CommandLine SplitProgramToken(std::string_view line);
std::vector<std::string> SplitArguments(std::string_view text);
std::vector<std::string_view> SplitComponents(std::string_view path);

// An http:// or https:// address: the only target outside the medium an entry may open.
bool IsWebAddress(std::string_view target);

// ---- Lookup ----

// From the nearest miss to the hit: a search that fails reports the nearest miss it met.
enum class Lookup { PathMissing, FileMissing, NotAProgram, Found };

// What the last component must be: a regular file (a program or a document), or a directory.
enum class Wanted { File, Directory, Either };

struct Resolved {
    Lookup lookup = Lookup::PathMissing;
    std::string path;
    int error = 0;  // NotAProgram: what is in the file's place (EISDIR, ENOENT, EACCES, ELOOP)
};

// The path the components name under dir, found by the lookup rule.
Resolved ResolveUnder(std::string dir, const std::vector<std::string_view>& components,
                      Wanted wanted = Wanted::File);

// ---- File kinds ----

enum class Format { Other, Script, LinuxProgram, WindowsProgram };

struct FileKind {
    Format format = Format::Other;
    std::vector<std::string> runner;  // a script's interpreter (and its argument), a program's loader
    std::uint16_t machine = 0;        // a Linux program's e_machine
    bool codeMappable = false;        // the file system lets the file's code be mapped
    bool IsStaticProgram() const { return format == Format::LinuxProgram && runner.empty(); }
};

// The kind of the file, read without following it into anything that could block; 0 or the errno.
int ReadFileKind(const std::string& path, FileKind& kind);

// The kind of a file from its first bytes (at most 256: the kernel reads no more of a "#!" line);
// fd reads the rest of an ELF header. wholeFile: the head is all of the file.
FileKind ClassifyHead(int fd, std::string_view head, bool wholeFile);

// The machines the medium's launchers run on (ELF e_machine), and a name for any machine.
bool IsLauncherMachine(std::uint16_t machine);
std::string MachineName(std::uint16_t machine);

// ---- Volume label ----

inline constexpr int kMaxVolumeLabel = 32;  // ISO 9660 volume identifier

// Why the label cannot be a medium's, or empty when it can.
std::string VolumeLabelFault(std::string_view label);

// ---- Base folder ----

// The folder of the running launcher's own file, ending in '/': the kernel's /proc/self/exe, but
// the program the dynamic loader was asked to run when that is what started it ("ld.so ./setup",
// where /proc/self/exe names the loader). nullopt when neither can be known.
std::optional<std::string> LauncherDirectory();

}  // namespace win::medium
