// Looking installers up on the medium's folder.
#include "tools/launcherc/Medium.h"

#include <sys/stat.h>

#include <fstream>
#include <optional>
#include <utility>

#include "tools/launcherc/Ini.h"

namespace launcherc {
namespace {

namespace fs = std::filesystem;

bool IsKind(const fs::path& path, bool directory) {
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(path, ec);  // links are not followed off the medium
    return !ec && (directory ? fs::is_directory(status) : fs::is_regular_file(status));
}

std::optional<fs::path> FindEntry(const fs::path& dir, const std::string& name, bool directory) {
    if (IsKind(dir / name, directory)) return dir / name;
    std::optional<std::string> best;
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir, ec)) {
        const std::string candidate = entry.path().filename().string();
        if (SameName(candidate, name) && IsKind(entry.path(), directory) && (!best || candidate < *best))
            best = candidate;
    }
    if (!best) return std::nullopt;
    return dir / *best;
}

}  // namespace

std::optional<fs::path> FindProgram(const fs::path& medium, const std::string& command) {
    std::vector<std::string> components;
    std::string component;
    for (const char c : command + '\\') {
        if (c != '\\' && c != '/') component += c;
        else if (!component.empty()) components.push_back(std::exchange(component, {}));
    }
    fs::path at = medium;
    for (std::size_t i = 0; i < components.size(); ++i) {
        auto next = FindEntry(at, components[i], i + 1 < components.size());
        if (!next) return std::nullopt;
        at = *next;
    }
    return at;
}

namespace {

bool IsWindowsProgram(const fs::path& program) {
    std::ifstream in(program, std::ios::binary);
    char magic[2] = {};
    return in.read(magic, 2) && magic[0] == 'M' && magic[1] == 'Z';
}

}  // namespace

bool IsExecutable(const fs::path& program) {
    struct stat st;
    return stat(program.c_str(), &st) == 0 && (st.st_mode & 0111) != 0;
}

void CheckInstallers(const Description& description, const fs::path& medium, Diagnostics& diagnostics) {
    for (const Entry& entry : description.installers) {
        if (entry.command.empty()) continue;
        const auto program = FindProgram(medium, entry.command);
        if (!program)
            diagnostics.Error(entry.commandWhere, "no file " + entry.command + " in " + medium.string() +
                                                      " (looked up ignoring case)");
        else if (!IsExecutable(*program))
            diagnostics.Error(entry.commandWhere, program->string() + " is not executable (chmod +x it)");
        else if (IsWindowsProgram(*program))
            diagnostics.Warning(entry.commandWhere, entry.command +
                                                        " is a Windows program: it starts only where Windows "
                                                        "programs can run");
    }
}

}  // namespace launcherc
