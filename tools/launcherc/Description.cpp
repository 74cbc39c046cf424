// Reading a description: which sections and keys exist, and what each value may be.
#include "tools/launcherc/Description.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <iterator>
#include <map>

#include "tools/launcherc/Ini.h"
#include "tools/launcherc/Layout.h"

namespace launcherc {
namespace {

namespace fs = std::filesystem;

struct KeyRule {
    const char* name;
    bool required;
};

struct SectionRule {
    const char* name;
    std::vector<KeyRule> keys;
};

// Every section and key a description may hold. The entry sections are Entry1 to Entry4.
const SectionRule kLauncher{"Launcher", {{"Title", true}, {"TaskbarTitle", true}, {"VolumeLabel", true}, {"Icon", true}}};
const SectionRule kColours{"Colours", {{"Window", true}, {"Text", true}, {"Highlight", true}}};
const SectionRule kBanner{"Banner", {{"Wordmark", false}, {"Picture", false}}};
const SectionRule kProduct{"Product",
                           {{"Picture", true},
                            {"Size", false},
                            {"Hint", false},
                            {"Pressed", false},
                            {"PressedSize", false},
                            {"PressedOffset", false}}};
const SectionRule kEntry{"Entry", {{"Caption", true}, {"Command", true}, {"StoredWidth", false}}};
const SectionRule kExit{"Exit", {{"Caption", true}, {"StoredWidth", false}}};
const SectionRule* const kFixedSections[] = {&kLauncher, &kColours, &kBanner, &kProduct, &kExit};

// The number N of a section named EntryN, 0 for other names.
int EntryNumber(std::string_view name) {
    if (name.size() <= 5 || !SameName(name.substr(0, 5), "Entry")) return 0;
    int n = 0;
    const auto digits = name.substr(5);
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
    return error == std::errc() && end == digits.data() + digits.size() && n > 0 ? n : 0;
}

const SectionRule* RuleOf(const IniSection& section) {
    for (const SectionRule* rule : kFixedSections)
        if (SameName(section.name, rule->name)) return rule;
    return EntryNumber(section.name) ? &kEntry : nullptr;
}

std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// UTF-8 to the Latin-1 bytes the launcher's font draws; nullopt for a character it has not.
std::optional<std::string> Latin1(std::string_view utf8) {
    std::string out;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x80) {
            if (c < 0x20 || c == 0x7F) return std::nullopt;
            out += char(c);
        } else if ((c == 0xC2 || c == 0xC3) && i + 1 < utf8.size() &&
                   (static_cast<unsigned char>(utf8[i + 1]) & 0xC0) == 0x80 &&
                   !(c == 0xC2 && static_cast<unsigned char>(utf8[i + 1]) < 0xA0)) {  // not C1 controls
            out += char(((c & 0x03) << 6) | (static_cast<unsigned char>(utf8[++i]) & 0x3F));
        } else {
            return std::nullopt;
        }
    }
    return out;
}

std::optional<int> Integer(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

std::optional<std::pair<int, int>> IntegerPair(std::string_view text) {
    const auto comma = text.find(',');
    if (comma == std::string_view::npos) return std::nullopt;
    const auto first = Integer(text.substr(0, comma)), second = Integer(text.substr(comma + 1));
    if (!first || !second) return std::nullopt;
    return std::pair{*first, *second};
}

std::optional<Rgb> Colour(std::string_view text) {
    if (text.size() != 7 || text[0] != '#') return std::nullopt;
    unsigned value = 0;
    const auto [end, error] = std::from_chars(text.data() + 1, text.data() + 7, value, 16);
    if (error != std::errc() || end != text.data() + 7) return std::nullopt;
    return Rgb{std::uint8_t(value >> 16), std::uint8_t(value >> 8), std::uint8_t(value)};
}

bool IsCommandCharacter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
           std::string_view("._-+~\\/").find(c) != std::string_view::npos;
}

// Why a command cannot be an installer's, or empty when it can: a path below the medium's root,
// without arguments, in the characters a medium's file names keep.
std::string CommandFault(std::string_view command) {
    if (command.empty()) return "the command is empty";
    if (!std::ranges::all_of(command, IsCommandCharacter))
        return "a command is a path of letters, digits and . _ - + ~ below the medium's root, without "
               "blanks, quotes or arguments";
    if (command.front() == '\\' || command.front() == '/') return "the command must be relative to the medium's root";
    std::string_view rest = command;
    while (!rest.empty()) {
        const auto separator = rest.find_first_of("\\/");
        const auto component = rest.substr(0, separator);
        if (component.empty() || component == "." || component == "..")
            return "the command may not name '.', '..' or empty folders: it must stay on the medium";
        if (separator == std::string_view::npos) break;
        rest.remove_prefix(separator + 1);
    }
    if (command.back() == '\\' || command.back() == '/') return "the command names a folder, not a program";
    return {};
}

class Reader {
public:
    Reader(const fs::path& iniPath, Diagnostics& diagnostics)
        : diagnostics_(diagnostics), folder_(iniPath.parent_path().empty() ? "." : iniPath.parent_path()) {
        description_.file = iniPath.string();
    }

    Description Read(const IniFile& ini) {
        ini_ = &ini;
        CheckSections();
        ReadLauncher();
        ReadColours();
        ReadBanner();
        ReadProduct();
        ReadEntries();
        if (const IniSection* exit = Section(kExit)) description_.exit = ReadEntry(*exit, false);
        return std::move(description_);
    }

private:
    void Error(int line, const std::string& message) { diagnostics_.Error(ini_->At(line), message); }

    // Unknown sections and keys, and required keys that are missing.
    void CheckSections() {
        for (const IniSection& section : ini_->sections) {
            const SectionRule* rule = RuleOf(section);
            if (!rule) {
                Error(section.line, "unknown section [" + section.name + "]");
                continue;
            }
            for (const IniEntry& entry : section.entries)
                if (std::ranges::none_of(rule->keys, [&](const KeyRule& k) { return SameName(k.name, entry.key); }))
                    Error(entry.line, "unknown key '" + entry.key + "' in [" + section.name + "]");
            for (const KeyRule& key : rule->keys)
                if (key.required && !section.Find(key.name))
                    Error(section.line, "[" + section.name + "] has no '" + key.name + "'");
        }
    }

    const IniSection* Section(const SectionRule& rule) {
        const IniSection* section = ini_->Find(rule.name);
        if (!section) Error(ini_->lines, "the description has no [" + std::string(rule.name) + "] section");
        return section;
    }

    std::optional<std::string> Text(const IniEntry* entry) {
        if (!entry) return std::nullopt;
        auto text = Latin1(entry->value);
        if (!text) Error(entry->line, "'" + entry->key + "' holds a character the launcher cannot draw (outside Latin-1)");
        else if (text->empty()) Error(entry->line, "'" + entry->key + "' is empty");
        return text;
    }

    std::optional<PictureFile> Picture(const IniEntry* entry) {
        if (!entry) return std::nullopt;
        const fs::path relative(entry->value);
        if (entry->value.empty() || relative.is_absolute()) {
            Error(entry->line, "'" + entry->key + "' must name a file in the description's folder");
            return std::nullopt;
        }
        const fs::path path = folder_ / relative;
        std::error_code ec;
        if (!fs::is_regular_file(path, ec)) {
            Error(entry->line, "no such picture: " + entry->value);
            return std::nullopt;
        }
        const fs::path inside = fs::canonical(folder_, ec), resolved = fs::canonical(path, ec);
        const auto [end, unused] = std::ranges::mismatch(inside, resolved);
        if (ec || end != inside.end()) {
            Error(entry->line, "'" + entry->key + "' must name a file in the description's folder: " + entry->value);
            return std::nullopt;
        }
        return PictureFile{path, entry->value, ini_->At(entry->line)};
    }

    std::optional<Rgb> ColourValue(const IniEntry* entry) {
        if (!entry) return std::nullopt;
        auto colour = Colour(entry->value);
        if (!colour) Error(entry->line, "not a colour: '" + entry->value + "' (write #RRGGBB)");
        return colour;
    }

    std::optional<Size> SizeValue(const IniEntry* entry) {
        if (!entry) return std::nullopt;
        const auto pair = IntegerPair(entry->value);
        if (!pair || pair->first <= 0 || pair->second <= 0 || pair->first > 4096 || pair->second > 4096) {
            Error(entry->line, "'" + entry->key + "' is 'width, height' in pixels, each 1 to 4096");
            return std::nullopt;
        }
        return Size{pair->first, pair->second};
    }

    void ReadLauncher() {
        const IniSection* s = Section(kLauncher);
        if (!s) return;
        description_.title = Text(s->Find("Title")).value_or("");
        description_.taskbarTitle = Text(s->Find("TaskbarTitle")).value_or("");
        if (auto icon = Picture(s->Find("Icon"))) description_.icon = *icon;
        ReadVolumeLabel(s->Find("VolumeLabel"));
    }

    void ReadVolumeLabel(const IniEntry* entry) {
        if (!entry) return;
        description_.volumeLabel = entry->value;
        description_.volumeLabelWhere = ini_->At(entry->line);
        const bool printable = std::ranges::all_of(entry->value, [](char c) { return c >= 0x20 && c < 0x7F; });
        if (entry->value.empty() || int(entry->value.size()) > kMaxVolumeLabel || !printable)
            Error(entry->line, "the volume label must have 1 to " + std::to_string(kMaxVolumeLabel) +
                                   " printable ASCII characters: '" + entry->value + "'");
    }

    void ReadColours() {
        const IniSection* s = Section(kColours);
        if (!s) return;
        description_.window = ColourValue(s->Find("Window")).value_or(Rgb{});
        description_.text = ColourValue(s->Find("Text")).value_or(Rgb{});
        description_.highlight = ColourValue(s->Find("Highlight")).value_or(Rgb{});
    }

    void ReadBanner() {
        const IniSection* s = Section(kBanner);
        if (!s) return;
        const IniEntry* word = s->Find("Wordmark");
        const IniEntry* picture = s->Find("Picture");
        description_.bannerWhere = ini_->At(word ? word->line : s->line);
        if (bool(word) == bool(picture))
            return Error(s->line, "[Banner] has either a 'Wordmark' or a 'Picture'");
        if (word) description_.wordmark = Text(word);
        if (picture) description_.banner = Picture(picture);
    }

    void ReadProduct() {
        const IniSection* s = Section(kProduct);
        if (!s) return;
        if (auto product = Picture(s->Find("Picture"))) description_.product = *product;
        description_.productBox = SizeValue(s->Find("Size"));
        if (const IniEntry* hint = s->Find("Hint")) description_.hint = Text(hint).value_or("");
        description_.pressed = Picture(s->Find("Pressed"));
        description_.pressedBox = SizeValue(s->Find("PressedSize"));
        ReadPressedOffset(s->Find("PressedOffset"));
        if (!s->Find("Pressed") && (s->Find("PressedSize") || s->Find("PressedOffset")))
            Error(s->line, "'PressedSize' and 'PressedOffset' need a 'Pressed' picture");
    }

    void ReadPressedOffset(const IniEntry* entry) {
        if (!entry) return;
        const auto pair = IntegerPair(entry->value);
        const auto within = [](int v) { return v >= -300 && v <= 300; };
        if (!pair || !within(pair->first) || !within(pair->second))
            return Error(entry->line, "'PressedOffset' is 'right, down' in pixels, each -300 to 300");
        description_.pressedOffset = {pair->first, pair->second};
    }

    Entry ReadEntry(const IniSection& section, bool installer) {
        Entry entry;
        if (const IniEntry* caption = section.Find("Caption")) {
            entry.caption = Text(caption).value_or("");
            entry.captionWhere = ini_->At(caption->line);
        }
        if (const IniEntry* command = installer ? section.Find("Command") : nullptr) {
            entry.command = command->value;
            entry.commandWhere = ini_->At(command->line);
            if (const std::string fault = CommandFault(command->value); !fault.empty()) Error(command->line, fault);
        }
        if (const IniEntry* width = section.Find("StoredWidth")) {
            entry.storedWidth = Integer(width->value);
            if (!entry.storedWidth || *entry.storedWidth < 0 || *entry.storedWidth > CaptionRoom())
                Error(width->line, "'StoredWidth' is a width in pixels, 0 to " + std::to_string(CaptionRoom()));
        }
        return entry;
    }

    // Entry1 to EntryN, numbered without gaps, 1 to 4 of them.
    void ReadEntries() {
        std::map<int, const IniSection*> numbered;
        for (const IniSection& section : ini_->sections)
            if (const int n = EntryNumber(section.name)) numbered.emplace(n, &section);
        int expected = 1;
        for (const auto& [n, section] : numbered) {
            if (n > kMaxInstallerEntries) {
                Error(section->line, "at most " + std::to_string(kMaxInstallerEntries) +
                                         " installer entries: [" + section->name + "] is one too many");
                continue;
            }
            if (n != expected)
                Error(section->line, "[" + section->name + "] comes without [Entry" + std::to_string(expected) + "]");
            else
                description_.installers.push_back(ReadEntry(*section, true));
            expected = n + 1;
        }
        if (numbered.empty()) Error(ini_->lines, "the description has no installer entry ([Entry1] to [Entry4])");
    }

    Diagnostics& diagnostics_;
    fs::path folder_;
    const IniFile* ini_ = nullptr;
    Description description_;
};

}  // namespace

Description ReadDescription(const fs::path& iniPath, Diagnostics& diagnostics) {
    std::error_code ec;
    if (!fs::is_regular_file(iniPath, ec)) {
        diagnostics.Error({iniPath.string(), 0}, "no such description file");
        return {};
    }
    const IniFile ini = ParseIni(iniPath.string(), ReadText(iniPath), diagnostics);
    if (!ini.text) return {};
    return Reader(iniPath, diagnostics).Read(ini);
}

}  // namespace launcherc
