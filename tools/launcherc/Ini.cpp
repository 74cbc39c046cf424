// Reading INI text line by line. Repeated names are found through sets of the names seen so far, so
// that a file of many keys is read in time in proportion to its size.
#include "tools/launcherc/Ini.h"

#include <algorithm>
#include <cctype>
#include <unordered_set>

#include "win/Text.h"

namespace launcherc {
namespace {

// Narrows the view without copying, so the result lives only as long as the text behind it. It
// also drops the '\r' that CRLF files leave at a line's end.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

// Must fold as SameName compares, byte by byte with tolower; otherwise the duplicate check and
// Find would disagree on which names are equal.
std::string Folded(std::string_view name) {
    std::string folded(name);
    for (char& c : folded) c = char(std::tolower(static_cast<unsigned char>(c)));
    return folded;
}

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

struct Fault {
    int line = 0;
    std::string message;  // empty for none
};

// The line of the first byte that is not UTF-8, 0 when the text is UTF-8.
int FirstLineNotUtf8(std::string_view text) {
    int line = 1;
    // The last line has no '\n', so end becomes text.size() and the next start, one past it, ends
    // the loop. Cutting at '\n' never splits a character, as that byte is not part of any
    // multi-byte UTF-8 sequence.
    for (std::size_t start = 0, end = 0; start <= text.size(); start = end + 1, ++line) {
        end = std::min(text.find('\n', start), text.size());
        if (!win::IsUtf8(text.substr(start, end - start))) return line;
    }
    return 0;
}

// Why the bytes are no text this reader takes, and the line where that shows.
Fault NotText(std::string_view text) {
    // Comes first because these bytes would also fail the checks below, which would give a less
    // helpful message.
    if (text.starts_with("\xFF\xFE") || text.starts_with("\xFE\xFF"))
        return {1, "the file starts with a UTF-16 byte order mark; save it as UTF-8"};
    // NUL is valid UTF-8, so the last check would let it pass. The line is one more than the
    // newlines before it: in "a\nb\0" that is 2.
    if (const auto nul = text.find('\0'); nul != std::string_view::npos)
        return {1 + int(std::count(text.begin(), text.begin() + std::ptrdiff_t(nul), '\n')),
                "the line holds a NUL byte; a description is UTF-8 text without NULs"};
    if (const int line = FirstLineNotUtf8(text))
        return {line,
                "this line is not UTF-8 (the file is in another encoding, Latin-1 perhaps): save the "
                "description as UTF-8"};
    return {};
}

class Parser {
public:
    Parser(const std::string& file, Diagnostics& diagnostics) : diagnostics_(diagnostics) {
        ini_.file = file;
    }

    void Line(std::string_view text, int number) {
        ini_.lines = number;
        text = Trim(text);
        if (text.empty() || text.front() == ';' || text.front() == '#') return;
        // Tested before the search for '=', so "[a=b]" is a header and not an entry.
        if (text.front() == '[') return Section(text, number);
        // The first '=' divides the line: "Key = a=b" has the value "a=b". An empty value is
        // accepted, an empty key is not.
        const auto equals = text.find('=');
        if (equals == std::string_view::npos || Trim(text.substr(0, equals)).empty())
            return Error(number, "expected '[Section]' or 'Key = Value'");
        Entry(std::string(Trim(text.substr(0, equals))), std::string(Trim(text.substr(equals + 1))), number);
    }

    IniFile Take() { return std::move(ini_); }

private:
    void Error(int line, const std::string& message) { diagnostics_.Error(ini_.At(line), message); }

    void Section(std::string_view text, int number) {
        // A refused header opens no section, so entries after it still go to the section before,
        // if there is one.
        if (text.back() != ']' || Trim(text.substr(1, text.size() - 2)).empty())
            return Error(number, "a section header is '[Name]'");
        std::string name(Trim(text.substr(1, text.size() - 2)));
        if (!sectionNames_.insert(Folded(name)).second) Error(number, "[" + name + "] appears a second time");
        // A repeated section is reported but still stored, so its entries are checked too; Find
        // returns the first of the name.
        ini_.sections.push_back({name, number, {}});
        // Keys need to be unique only within their section.
        keyNames_.clear();
    }

    void Entry(std::string key, std::string value, int number) {
        if (ini_.sections.empty()) return Error(number, "'" + key + "' comes before any [Section]");
        IniSection& section = ini_.sections.back();
        if (!keyNames_.insert(Folded(key)).second)
            Error(number, "'" + key + "' appears a second time in [" + section.name + "]");
        section.entries.push_back({std::move(key), std::move(value), number});
    }

    IniFile ini_;
    Diagnostics& diagnostics_;
    std::unordered_set<std::string> sectionNames_, keyNames_;  // folded; keys of the last section
};

}  // namespace

bool SameName(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

// Returns the first match or null. The pointer goes into entries and is invalid once that vector
// reallocates.
const IniEntry* IniSection::Find(std::string_view key) const {
    for (const IniEntry& entry : entries)
        if (SameName(entry.key, key)) return &entry;
    return nullptr;
}

const IniSection* IniFile::Find(std::string_view name) const {
    for (const IniSection& section : sections)
        if (SameName(section.name, name)) return &section;
    return nullptr;
}

IniFile ParseIni(const std::string& file, std::string_view text, Diagnostics& diagnostics) {
    if (text.starts_with(kUtf8Bom)) text.remove_prefix(kUtf8Bom.size());
    if (const Fault fault = NotText(text); !fault.message.empty()) {
        IniFile none{file, 0, false, {}};
        diagnostics.Error(none.At(fault.line), fault.message);
        return none;
    }
    Parser parser(file, diagnostics);
    int number = 0;
    while (!text.empty()) {
        const auto end = text.find('\n');
        parser.Line(text.substr(0, end), ++number);
        // Must stop here: npos + 1 wraps to 0, so nothing would be removed and the loop would not
        // end. A final '\n' adds no line: "a\nb\n" has two.
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return parser.Take();
}

}  // namespace launcherc
