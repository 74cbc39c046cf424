// Looking installers up in the medium's folder, with the rules of win/Medium.h.
#include "tools/launcherc/Medium.h"

#include <sys/stat.h>

#include <algorithm>

#include "win/Medium.h"

namespace launcherc {
namespace {

namespace fs = std::filesystem;
namespace medium = win::medium;

bool Inside(const fs::path& folder, const fs::path& file) {
    std::error_code ec;
    const fs::path inside = fs::canonical(folder, ec), resolved = fs::canonical(file, ec);
    if (ec) return false;
    // The comparison goes by whole path components, so the folder /m/disc does not take in
    // /m/disc2/setup, as a plain prefix test on strings would. Both paths are canonical, so a link
    // is judged by the place it leads to. The file is inside when the folder's components run out
    // without a difference.
    const auto [end, unused] = std::ranges::mismatch(inside, resolved);
    return end == inside.end();
}

// A command with the place to report it at. Within this unnamed namespace the name hides
// launcherc::Entry, which is why CheckOpen spells out the qualifier.
struct Entry {
    std::string command;
    Where where;
};

// One installer's program in the medium's folder.
void CheckOne(const Entry& entry, const fs::path& folder, Diagnostics& diagnostics, bool mismatchAllowed) {
    // The checks run from the gravest to the mildest and at most one diagnostic comes out for an
    // entry, so their order decides which one is seen.
    const medium::Resolved found =
        medium::ResolveUnder(folder.string(), medium::SplitComponents(entry.command), medium::Wanted::File);
    if (found.lookup != medium::Lookup::Found) {
        const std::string message =
            "no file " + entry.command + " in " + folder.string() + " (looked up ignoring case)";
        if (mismatchAllowed)
            return diagnostics.Warning(entry.where, message + ": its menu entry will do nothing");
        return diagnostics.Error(entry.where, message);
    }
    const fs::path program = found.path;
    if (!Inside(folder, program))
        return diagnostics.Error(entry.where, program.string() + " leads out of " + folder.string() +
                                                  ": the medium would not carry the file it leads to");
    medium::FileKind kind;
    medium::ReadFileKind(program.string(), kind);
    if (kind.format == medium::Format::WindowsProgram)
        return diagnostics.Warning(
            entry.where,
            entry.command + " is a Windows program: it starts only where Windows programs can run");
    // A script is started by its interpreter and a dynamically linked program by its loader, so
    // for these a missing execute bit is only a warning, even when mismatchAllowed is false.
    const bool runnerNeeded = kind.format == medium::Format::Script ||
                              (kind.format == medium::Format::LinuxProgram && !kind.IsStaticProgram());
    if (!IsExecutable(program) && runnerNeeded)
        return diagnostics.Warning(entry.where, program.string() +
                                                    " is not executable: the launcher starts it through its "
                                                    "interpreter or loader, nothing else will (chmod +x it)");
    // Without execute bits, only static programs and files of no known format get this far:
    // nothing else could start them, hence an error unless mismatchAllowed.
    if (!IsExecutable(program)) {
        const std::string message = program.string() + " is not executable (chmod +x it)";
        return mismatchAllowed ? diagnostics.Warning(entry.where, message)
                               : diagnostics.Error(entry.where, message);
    }
    // From here on the file has an execute bit. A static program for another machine gets the
    // machine warning alone, since that branch comes first.
    if (kind.format == medium::Format::Other)
        diagnostics.Warning(
            entry.where,
            entry.command + " is not a program (no '#!' line, no ELF or MZ header): it will not start");
    else if (kind.format == medium::Format::LinuxProgram && !medium::IsLauncherMachine(kind.machine))
        diagnostics.Warning(entry.where, entry.command + " is a program for " +
                                             medium::MachineName(kind.machine) +
                                             ": it starts only on such machines");
    else if (kind.IsStaticProgram())
        diagnostics.Warning(entry.where,
                            entry.command +
                                " is a static program: it cannot start from a copy of the medium "
                                "without execute bits (a FAT stick) or mounted noexec");
}

}  // namespace

// Unlike CheckOne, this does not test whether the file found stays inside the folder.
std::optional<fs::path> FindProgram(const fs::path& folder, const std::string& command) {
    const medium::Resolved found =
        medium::ResolveUnder(folder.string(), medium::SplitComponents(command), medium::Wanted::File);
    if (found.lookup != medium::Lookup::Found) return std::nullopt;
    return fs::path(found.path);
}

bool IsExecutable(const fs::path& program) {
    struct stat st;
    // stat follows links, so the bits are those of the target, and a file that cannot be examined
    // counts as not executable. One bit is enough: 0744 passes, 0644 does not.
    return stat(program.c_str(), &st) == 0 && (st.st_mode & 0111) != 0;
}

namespace {

// What an entry opens, unless it is a web address or the medium's folder itself: a file or folder
// that stays on the medium.
void CheckOpen(const launcherc::Entry& entry, const fs::path& folder, Diagnostics& diagnostics) {
    if (entry.open == "." || medium::IsWebAddress(entry.open)) return;
    const medium::Resolved found =
        medium::ResolveUnder(folder.string(), medium::SplitComponents(entry.open), medium::Wanted::Either);
    if (found.lookup != medium::Lookup::Found)
        return diagnostics.Error(entry.openWhere, "no file or folder " + entry.open + " in " +
                                                      folder.string() + " (looked up ignoring case)");
    // This is an error whatever mismatchAllowed says, as that flag is not passed to CheckOpen.
    if (!Inside(folder, found.path))
        diagnostics.Error(entry.openWhere, found.path + " leads out of " + folder.string() +
                                               ": the medium would not carry what it leads to");
}

}  // namespace

void CheckInstallers(const Description& description, const fs::path& folder, Diagnostics& diagnostics,
                     bool mismatchAllowed) {
    // An entry may have both a thing to open and a command, and both are then checked; an empty
    // one is skipped.
    for (const auto& entry : description.installers) {
        if (!entry.open.empty()) CheckOpen(entry, folder, diagnostics);
        if (!entry.command.empty())
            CheckOne({entry.command, entry.commandWhere}, folder, diagnostics, mismatchAllowed);
    }
}

void CheckCommands(const std::vector<std::string>& commands, const fs::path& folder, Diagnostics& diagnostics,
                   bool mismatchAllowed) {
    // A bare command has no place in a description, so it goes with a default Where and the
    // message text alone tells which command is meant.
    for (const std::string& command : commands) CheckOne({command, {}}, folder, diagnostics, mismatchAllowed);
}

}  // namespace launcherc
