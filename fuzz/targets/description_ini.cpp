// Description files through the INI reader: any bytes are read without a fault; text it reads without
// an error writes back as sections and entries that read again to the same names, values and lines.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "Check.h"
#include "tools/launcherc/Ini.h"

namespace {

// Runs arbitrary bytes through ParseIni and checks the result in two stages. The error prefixes,
// the text flag and the line numbers are checked for every input, refused or not. Input that was
// not refused then goes through Written, is parsed again with a fresh Diagnostics, and is compared
// by SameContent.
std::string Written(const launcherc::IniFile& ini) {
    std::string text;
    for (const launcherc::IniSection& section : ini.sections) {
        text += "[" + section.name + "]\n";
        for (const launcherc::IniEntry& entry : section.entries)
            text += entry.key + " = " + entry.value + "\n";
    }
    return text;
}

// Counts are compared before elements, so indexing b by a's sizes stays in range. Line numbers are
// not compared: Written emits nothing but headers and entries, so an entry's line can change.
bool SameContent(const launcherc::IniFile& a, const launcherc::IniFile& b) {
    if (a.sections.size() != b.sections.size()) return false;
    for (std::size_t i = 0; i < a.sections.size(); ++i) {
        const auto &x = a.sections[i], &y = b.sections[i];
        if (x.name != y.name || x.entries.size() != y.entries.size()) return false;
        for (std::size_t j = 0; j < x.entries.size(); ++j)
            if (x.entries[j].key != y.entries[j].key || x.entries[j].value != y.entries[j].value)
                return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    launcherc::Diagnostics diagnostics;
    const launcherc::IniFile ini = launcherc::ParseIni("f.ini", text, diagnostics);
    for (const std::string& error : diagnostics.Errors())
        FUZZ_CHECK(error.starts_with("f.ini:"), "errors name the file");
    FUZZ_CHECK(ini.text || (ini.sections.empty() && diagnostics.Refused()),
               "bytes that are no text are refused");
    for (const launcherc::IniSection& section : ini.sections) {
        FUZZ_CHECK(section.line >= 1 && section.line <= ini.lines, "a section's line is in the file");
        for (const launcherc::IniEntry& entry : section.entries)
            FUZZ_CHECK(entry.line > section.line && entry.line <= ini.lines,
                       "an entry's line follows its section's");
    }
    // The checks above also cover what a refused parse left in ini; writing back is asked only of
    // input read without a refusal.
    if (diagnostics.Refused()) return 0;
    launcherc::Diagnostics again;
    const launcherc::IniFile reread = launcherc::ParseIni("f.ini", Written(ini), again);
    FUZZ_CHECK(!again.Refused(), "what was read writes back as a file that reads without an error");
    FUZZ_CHECK(SameContent(ini, reread), "and reads to the same sections and entries");
    return 0;
}
