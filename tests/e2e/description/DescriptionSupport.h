// What the description tests share: a scratch folder holding a description (d.ini) beside the Acme
// sample's pictures, a copy of the sample's installers (media/), and launcherc run inside it.
#pragma once
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "Commands.h"
#include "common/Process.h"

#include <unistd.h>

namespace descriptiontest {

namespace fs = std::filesystem;

// The sample is read from the source tree; tests change their copies of it, so runs do not affect
// each other.
inline const fs::path kAcme = fs::path(SETUP_SOURCE_DIR) / "examples/acme";

// A valid description of two installers; the cases below break one thing in it.
inline constexpr const char* kValid =
    "; A valid description\n"             // 1
    "[Launcher]\n"                        // 2
    "Title = Acme Tools Setup\n"          // 3
    "TaskbarTitle = Acme Setup\n"         // 4
    "VolumeLabel = ACME_TOOLS\n"          // 5
    "Icon = icon.png\n"                   // 6
    "\n"                                  // 7
    "[Colours]\n"                         // 8
    "Window = #F4F8FF\n"                  // 9
    "Text = #1A3C8C\n"                    // 10
    "Highlight = #FFBE28\n"               // 11
    "\n"                                  // 12
    "[Banner]\n"                          // 13
    "Picture = banner.png\n"              // 14
    "\n"                                  // 15
    "[Product]\n"                         // 16
    "Picture = product.png\n"             // 17
    "; no Hint: it is never shown\n"      // 18
    "Pressed = pressed.png\n"             // 19
    "\n"                                  // 20
    "[Entry1]\n"                          // 21
    "Caption = Install Acme Tools 2.1\n"  // 22
    "Command = TOOLS\\Setup\n"            // 23
    "\n"                                  // 24
    "[Entry2]\n"                          // 25
    "Caption = Install the Handbook\n"    // 26
    "Command = Docs\\setup\n"             // 27
    "\n"                                  // 28
    "[Exit]\n"                            // 29
    "Caption = Close\n";                  // 30

// Works on its own copy and changes the first occurrence only, so kValid stays intact and calls
// can be nested to change several places. The search text must be long enough to hit the intended
// line first.
inline std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    const auto at = text.find(from);
    // Without this a case whose search text no longer occurs in kValid would quietly test the
    // unchanged description.
    if (at == std::string::npos) throw std::logic_error("the valid description has no " + from);
    return text.replace(at, from.size(), to);
}

struct Scratch {
    // Must stay declared before dir, which is initialised from its path.
    e2e::TempDir root{"description"};
    // One level below the root, so that a test can put files beside the description's folder and
    // still have them inside the temporary one.
    fs::path dir = fs::path(root.Path()) / "desc";

    Scratch() {
        fs::create_directory(dir);
        for (const char* picture : {"banner.png", "product.png", "pressed.png", "icon.png"})
            fs::copy_file(kAcme / picture, dir / picture);
        // The recursive option brings along the subfolders, such as TOOLS and Docs, that hold the
        // installers.
        fs::copy(kAcme / "media", dir / "media", fs::copy_options::recursive);
    }
    void Write(const std::string& name, const std::string& text) const {
        // The temporary stream closes at the end of the statement, so the file is complete before
        // launcherc reads it. Binary mode keeps the bytes as given, and an existing file is
        // replaced.
        std::ofstream(dir / name, std::ios::binary) << text;
    }
    // launcherc with the arguments, run in the scratch folder.
    mediumtest::Result Launcherc(std::vector<std::string> arguments) const {
        // The program's path goes first, before its arguments; the vector was taken by value, so
        // the caller's list stays as it was.
        arguments.insert(arguments.begin(), LAUNCHERC);
        const std::string cwd = dir.string();
        return mediumtest::RunCommand(arguments, [cwd] {
            // 126 is none of the codes 0, 1 and 2 that the tests expect, so a failed change of
            // folder cannot pass for an answer of launcherc.
            if (chdir(cwd.c_str()) != 0) _exit(126);
        });
    }
};

}  // namespace descriptiontest
