// The INI files packagers write: [Section] headers and Key = Value lines, blank lines and whole-line
// comments starting with ';' or '#'. Names are matched ignoring case; values are trimmed and taken as
// they stand (a ';' inside a value is part of it). Every section and entry keeps its line. The text is
// UTF-8, a leading byte order mark allowed; reading takes time in proportion to its length.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "tools/launcherc/Diagnostics.h"

namespace launcherc {

struct IniEntry {
    std::string key, value;
    int line = 0;
};

struct IniSection {
    std::string name;
    int line = 0;
    std::vector<IniEntry> entries;

    const IniEntry* Find(std::string_view key) const;
};

struct IniFile {
    std::string file;
    int lines = 0;
    bool text = true;  // false for bytes that are no UTF-8 text at all (UTF-16, NUL bytes): nothing was read
    std::vector<IniSection> sections;

    const IniSection* Find(std::string_view name) const;
    Where At(int line) const { return {file, line}; }
};

// Lines that are none of the above, entries before the first section and repeated sections or keys
// are errors in diagnostics; the rest of the file is still read.
IniFile ParseIni(const std::string& file, std::string_view text, Diagnostics& diagnostics);

bool SameName(std::string_view a, std::string_view b);

}  // namespace launcherc
