// The entries of a medium, checked in the folder the medium is made of by the rules the launcher
// follows (win/Medium.h): each installer's program must be there, found as the launcher finds it,
// and stay on the medium; what cannot start from every copy of the medium (a static program on a
// stick that strips execute bits, a program for another machine, a file that is no program) is a
// warning; a Windows program is only a warning and needs no execute bit.
#pragma once
#include <filesystem>
#include <optional>
#include <string>

#include "tools/launcherc/Description.h"

namespace launcherc {

// The file a command names under the medium's folder (a link counts as what it leads to), or
// nullopt when there is none.
std::optional<std::filesystem::path> FindProgram(const std::filesystem::path& medium,
                                                 const std::string& command);

// Whether any execute bit is set on the file.
bool IsExecutable(const std::filesystem::path& program);

// What the medium's folder must hold for each installer; a missing program, or one without execute
// bits that no interpreter or loader can start, is a warning only when mismatchAllowed (a medium
// made before all its installers exist).
void CheckInstallers(const Description& description, const std::filesystem::path& medium,
                     Diagnostics& diagnostics, bool mismatchAllowed = false);

// The same for commands alone (a built launcher's medium list), each reported under its own name.
void CheckCommands(const std::vector<std::string>& commands, const std::filesystem::path& medium,
                   Diagnostics& diagnostics, bool mismatchAllowed);

}  // namespace launcherc
