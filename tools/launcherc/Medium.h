// The installers on a medium: each entry's command must name a program in the folder the medium is
// made of, found the way the launcher's WinExec finds it (each component exactly, else ignoring case,
// the smallest name among several), executable there; a Windows program only gets a warning.
#pragma once
#include <filesystem>
#include <optional>
#include <string>

#include "tools/launcherc/Description.h"

namespace launcherc {

// The program a command line names under the medium's folder, or nullopt.
std::optional<std::filesystem::path> FindProgram(const std::filesystem::path& medium, const std::string& command);

// Whether any execute bit is set on the file.
bool IsExecutable(const std::filesystem::path& program);

void CheckInstallers(const Description& description, const std::filesystem::path& medium, Diagnostics& diagnostics);

}  // namespace launcherc
