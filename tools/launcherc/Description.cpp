// Reading a description: which sections and keys exist, and what each value may be.
#include "tools/launcherc/Description.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <iterator>
#include <map>

#include "tools/launcherc/Ini.h"
#include "tools/launcherc/Layout.h"
#include "win/Medium.h"
#include "win/Text.h"

namespace launcherc {
namespace {

namespace fs = std::filesystem;

// One key a section may hold. CheckSections reports a required key that is absent; an optional one
// is left to the section's reader, which also checks rules that span several keys.
struct KeyRule {
    const char* name;
    bool required;
};

// One section's whole vocabulary. CheckKey refuses a key that is not listed here, so a new key
// needs a row in its table as well as code in Reader that takes the value.
struct SectionRule {
    const char* name;
    std::vector<KeyRule> keys;
};

// Every section and key a description may hold. The entry sections are Entry1 to Entry4.
const SectionRule kLauncher{
    "Launcher",
    {{"Title", true}, {"TaskbarTitle", true}, {"VolumeLabel", true}, {"Icon", true}, {"Font", false}}};
const SectionRule kColours{"Colours", {{"Window", true}, {"Text", true}, {"Highlight", true}}};
// Both keys are optional here because exactly one must be present, which a per-key flag cannot
// say. ReadBanner enforces it.
const SectionRule kBanner{"Banner", {{"Wordmark", false}, {"Picture", false}}};
const SectionRule kProduct{"Product",
                           {{"Picture", true},
                            {"Size", false},
                            {"Hint", false},
                            {"Pressed", false},
                            {"PressedSize", false},
                            {"PressedOffset", false}}};
// An entry has either a Command (with its Arguments, if any) or an Open.
const SectionRule kEntry{
    "Entry",
    {{"Caption", true}, {"Command", false}, {"Arguments", false}, {"Open", false}, {"StoredWidth", false}}};
const SectionRule kExit{"Exit", {{"Caption", true}, {"StoredWidth", false}}};
// ReadMessages walks this table, so the order and the spelling of these names are what ends up in
// the description's message list, whatever the file's own order.
const SectionRule kMessages{"Messages",
                            {{"CannotStart", false},
                             {"NotFound", false},
                             {"WindowsProgram", false},
                             {"NotAllowed", false},
                             {"NotAProgram", false},
                             {"AccessDenied", false},
                             {"InterpreterLoop", false},
                             {"NoOpener", false},
                             {"CannotOpen", false},
                             {"OutOfResources", false}}};
// kEntry is left out because its sections are matched by number, not by a fixed name; RuleOf tries
// it last.
const SectionRule* const kFixedSections[] = {&kLauncher, &kColours, &kBanner, &kProduct, &kExit, &kMessages};

// The keys that take a language (Caption[de] = ...): the texts the launcher shows.
bool Translatable(const SectionRule& rule, std::string_view key) {
    // The messages are recognised by the address of their table, so the rule passed in must be
    // kMessages itself and not a copy. The other names are compared without their section, which
    // is enough because CheckKey has already refused keys the section does not list.
    return &rule == &kMessages || SameName(key, "Caption") || SameName(key, "Title") ||
           SameName(key, "TaskbarTitle");
}

// A language as locale names write it: ll or lll, then _CC, then @modifier.
bool IsLanguage(std::string_view name) {
    // Moves the position past a run of ASCII letters of one case and returns the run's length, so
    // each part below can check its own length.
    auto letters = [&](std::size_t& at, bool upper) {
        const std::size_t start = at;
        while (at < name.size() &&
               (upper ? (name[at] >= 'A' && name[at] <= 'Z') : (name[at] >= 'a' && name[at] <= 'z')))
            ++at;
        return at - start;
    };
    // pt_BR passes as 2 letters, '_' and 2 capitals; sr@latin as 2 letters, '@' and 5 letters.
    // de_de fails because the country run has no capitals.
    std::size_t at = 0;
    const std::size_t language = letters(at, false);
    if (language < 2 || language > 3) return false;
    if (at < name.size() && name[at] == '_') {
        ++at;
        if (letters(at, true) != 2) return false;
    }
    if (at < name.size() && name[at] == '@') {
        ++at;
        if (letters(at, false) == 0) return false;
    }
    // Anything left over makes the name invalid, such as the '-' in pt-BR.
    return at == name.size();
}

// Key[language] split into its parts; the language is empty for a plain key.
std::pair<std::string_view, std::string_view> KeyAndLanguage(std::string_view key) {
    // Caption[de] has its bracket at 7 and is 11 long, so the language is the 11 - 7 - 2 = 2
    // characters from 8. A key with '[' but no closing ']' comes back whole and is then reported
    // as unknown.
    const auto open = key.find('[');
    if (open == std::string_view::npos || key.back() != ']') return {key, {}};
    return {key.substr(0, open), key.substr(open + 1, key.size() - open - 2)};
}

// The number N of a section named EntryN, 0 for other names.
int EntryNumber(std::string_view name) {
    // The bare name Entry is refused here, so the digits below are never empty.
    if (name.size() <= 5 || !SameName(name.substr(0, 5), "Entry")) return 0;
    int n = 0;
    const auto digits = name.substr(5);
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
    // The number must use up the rest of the name: Entry2 gives 2, while Entry2b, Entry0 and a
    // number too large for an int give 0.
    return error == std::errc() && end == digits.data() + digits.size() && n > 0 ? n : 0;
}

// The table a section is checked against, or null when its name is unknown.
const SectionRule* RuleOf(const IniSection& section) {
    for (const SectionRule* rule : kFixedSections)
        if (SameName(section.name, rule->name)) return rule;
    // The number is not limited here: Entry7 still gets the entry rules, so its keys are checked,
    // and ReadEntries then reports it as one too many.
    return EntryNumber(section.name) ? &kEntry : nullptr;
}

// The file's bytes unchanged, opened as binary so that no line ends are translated. A file that
// cannot be opened gives an empty string.
std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A control character: the launcher draws one line of visible text.
bool HasControlCharacter(std::string_view utf8) {
    // The text is decoded rather than tested byte by byte, because the range 0x80 to 0x9F also
    // occurs inside longer UTF-8 sequences: U+00C0 is the bytes C3 80 and is no control character.
    for (std::size_t at = 0; at < utf8.size();) {
        const char32_t ch = win::NextCharacter(utf8, at);
        if (ch < 0x20 || (ch >= 0x7F && ch < 0xA0)) return true;
    }
    return false;
}

// A decimal number with optional blanks around it. A minus sign is accepted, a plus sign is not.
std::optional<int> Integer(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be the number: "12px", an empty text and a value too large for an int
    // all give nothing, not a partial result.
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

// Two integers split at the first comma, so "120, 40" gives 120 and 40. A second comma stays in
// the second half, where Integer refuses it.
std::optional<std::pair<int, int>> IntegerPair(std::string_view text) {
    const auto comma = text.find(',');
    if (comma == std::string_view::npos) return std::nullopt;
    const auto first = Integer(text.substr(0, comma)), second = Integer(text.substr(comma + 1));
    if (!first || !second) return std::nullopt;
    return std::pair{*first, *second};
}

// #RRGGBB with exactly six hex digits. #1A2B3C is read as 0x1A2B3C and split by shifts into 0x1A,
// 0x2B and 0x3C, the casts dropping the higher bits.
std::optional<Rgb> Colour(std::string_view text) {
    if (text.size() != 7 || text[0] != '#') return std::nullopt;
    unsigned value = 0;
    const auto [end, error] = std::from_chars(text.data() + 1, text.data() + 7, value, 16);
    // The size check alone does not prove six digits: parsing stops at the first character that is
    // not hex, so the end position has to be checked as well.
    if (error != std::errc() || end != text.data() + 7) return std::nullopt;
    return Rgb{std::uint8_t(value >> 16), std::uint8_t(value >> 8), std::uint8_t(value)};
}

// ASCII letters are listed by range so that the answer does not depend on the locale. A colon is
// not among the characters, which rules out drive letters.
bool IsCommandCharacter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
           std::string_view("._-+~\\/").find(c) != std::string_view::npos;
}

// Why a command cannot be an installer's, or empty when it can: a path below the medium's root,
// without arguments, in the characters a medium's file names keep.
std::string CommandFault(std::string_view command) {
    // This comes first because the front() and back() calls below need a text that is not empty.
    if (command.empty()) return "the command is empty";
    if (!std::ranges::all_of(command, IsCommandCharacter))
        return "a command is a path of letters, digits and . _ - + ~ below the medium's root, without "
               "blanks, quotes or arguments";
    if (command.front() == '\\' || command.front() == '/')
        return "the command must be relative to the medium's root";
    std::string_view rest = command;
    // Each pass checks one component and cuts it off with its separator. disk1/setup.exe gives
    // disk1, then setup.exe; disk1/../x stops at the second component, and disk1//x at an empty
    // one.
    while (!rest.empty()) {
        const auto separator = rest.find_first_of("\\/");
        const auto component = rest.substr(0, separator);
        if (component.empty() || component == "." || component == "..")
            return "the command may not name '.', '..' or empty folders: it must stay on the medium";
        if (separator == std::string_view::npos) break;
        rest.remove_prefix(separator + 1);
    }
    // The loop cannot see a trailing separator: after disk1/ nothing is left and it ends without a
    // fault.
    if (command.back() == '\\' || command.back() == '/') return "the command names a folder, not a program";
    return {};
}

// An address's characters: printable ASCII without blanks, quotes, '\\' or angle brackets.
bool IsAddressCharacter(char c) {
    // Bytes of 0x80 and above fail in either signedness of char, being negative or not below 0x7F,
    // so a non-ASCII address has to be written in its encoded form.
    return c > 0x20 && c < 0x7F && std::string_view("\"'<>\\`").find(c) == std::string_view::npos;
}

// Why a target cannot be opened from the medium, or empty when it can: a web address, the medium's
// folder ("."), or a file or folder below the medium's root whose names may hold blanks.
std::string OpenFault(std::string_view target) {
    if (win::medium::IsWebAddress(target))
        return std::ranges::all_of(target, IsAddressCharacter) && target.find("://") + 3 < target.size()
                   ? std::string()
                   : "a web address to open is http:// or https:// and printable ASCII without blanks or "
                     "quotes";
    if (target == ".") return {};
    std::string path(target);
    // Only this copy is changed. Turning blanks into '_', which CommandFault accepts, lets My
    // Docs/read me.pdf through while every other path rule still applies.
    std::ranges::replace(path, ' ', '_');
    // The message about allowed characters is replaced, since blanks are allowed here. It is
    // recognised by its opening words, so rewording it in CommandFault means changing this test
    // too.
    if (std::string fault = CommandFault(path); !fault.empty())
        return fault.starts_with("a command is")
                   ? "what an entry opens is an http(s):// address, '.' or a path of "
                     "letters, digits, blanks and . _ - + ~ below the medium's root"
                   : fault;
    return {};
}

// Builds one Description from a parsed file. An error is reported and reading goes on, so one run
// can show many faults; a value that failed may be left at its default or kept as written. The
// result is therefore only meaningful together with the diagnostics. A Reader serves one Read,
// which moves the description out.
class Reader {
public:
    // A description named without a folder gets "." so that the pictures' folder is a real path
    // that fs::canonical can resolve.
    Reader(const fs::path& iniPath, Diagnostics& diagnostics)
        : diagnostics_(diagnostics), folder_(iniPath.parent_path().empty() ? "." : iniPath.parent_path()) {
        description_.file = iniPath.string();
    }

    // CheckSections goes first and reports missing required keys, which is why the readers after
    // it pass over a null entry in silence. ini_ must be set before anything else, as Error and
    // the readers use it.
    Description Read(const IniFile& ini) {
        ini_ = &ini;
        CheckSections();
        ReadLauncher();
        ReadColours();
        ReadBanner();
        ReadProduct();
        ReadEntries();
        // The exit entry has a caption and a stored width but no action, hence false.
        if (const IniSection* exit = Section(kExit)) description_.exit = ReadEntry(*exit, false);
        ReadMessages();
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
                // Without a rule there is nothing to check the keys against, so an unknown section
                // gives one error and not one for each key.
                continue;
            }
            for (const IniEntry& entry : section.entries) CheckKey(*rule, section, entry);
            for (const KeyRule& key : rule->keys)
                if (key.required && !section.Find(key.name))
                    Error(section.line, "[" + section.name + "] has no '" + key.name + "'");
        }
    }

    void CheckKey(const SectionRule& rule, const IniSection& section, const IniEntry& entry) {
        const auto parts = KeyAndLanguage(entry.key);  // not a structured binding: a lambda takes the key
        const std::string_view key = parts.first, language = parts.second;
        if (std::ranges::none_of(rule.keys, [&](const KeyRule& k) { return SameName(k.name, key); }))
            return Error(entry.line, "unknown key '" + entry.key + "' in [" + section.name + "]");
        // The size comparison catches Caption[]: its language is empty too, but the key is two
        // characters shorter than the entry's, so it goes on and is reported as not a language.
        if (language.empty() && key.size() == entry.key.size()) return;
        if (!Translatable(rule, key))
            Error(entry.line, "'" + std::string(key) +
                                  "' takes no language: only the captions, the titles and "
                                  "the [Messages] keys are translated");
        else if (!IsLanguage(language))
            Error(entry.line, "not a language: '" + std::string(language) +
                                  "' (write it as locales do: de, pt_BR, sr@latin)");
    }

    // For sections that must exist. A missing one has no line of its own, so the error is placed
    // at ini_->lines; the caller gets null and skips its values.
    const IniSection* Section(const SectionRule& rule) {
        const IniSection* section = ini_->Find(rule.name);
        if (!section) Error(ini_->lines, "the description has no [" + std::string(rule.name) + "] section");
        return section;
    }

    // Nothing is returned only for a null entry. A faulty value is reported and still returned, so
    // callers can tell an absent key from a bad one.
    std::optional<std::string> Text(const IniEntry* entry) {
        if (!entry) return std::nullopt;
        if (HasControlCharacter(entry->value))
            Error(entry->line, "'" + entry->key + "' holds a control character");
        else if (entry->value.empty())
            Error(entry->line, "'" + entry->key + "' is empty");
        return entry->value;
    }

    // The plain key and its translations (Key[de] = ...); an empty text when the plain key is missing.
    launcherc::Text Translated(const IniSection& section, std::string_view key) {
        // The type is qualified because the member function Text hides it inside this class.
        launcherc::Text text;
        if (const IniEntry* plain = section.Find(key)) {
            text.text = Text(plain).value_or("");
            text.where = ini_->At(plain->line);
        }
        for (const IniEntry& entry : section.entries) {
            const auto [name, language] = KeyAndLanguage(entry.key);
            // A malformed language is skipped without a message, as CheckKey has already reported
            // it.
            if (!language.empty() && SameName(name, key) && IsLanguage(language))
                text.translations.push_back(
                    {std::string(language), Text(&entry).value_or(""), ini_->At(entry.line)});
        }
        return text;
    }

    // Resolves a picture named by the description. The result is empty for an absent key,
    // silently, and for a faulty one, after an error.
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
        // Both paths are resolved through links and '..' and then compared component by component.
        // The file is inside when the folder's components are all used up: for /d/art,
        // /d/art/a.bmp passes and /d/art2/a.bmp does not, although the strings share a prefix. The
        // file must exist for this, so the check above comes first.
        const fs::path inside = fs::canonical(folder_, ec), resolved = fs::canonical(path, ec);
        const auto [end, unused] = std::ranges::mismatch(inside, resolved);
        if (ec || end != inside.end()) {
            Error(entry->line,
                  "'" + entry->key + "' must name a file in the description's folder: " + entry->value);
            return std::nullopt;
        }
        // The path as joined is kept, not the resolved one, along with the value as written.
        return PictureFile{path, entry->value, ini_->At(entry->line)};
    }

    // Absent and malformed both give nothing, but only the second is reported here.
    std::optional<Rgb> ColourValue(const IniEntry* entry) {
        if (!entry) return std::nullopt;
        auto colour = Colour(entry->value);
        if (!colour) Error(entry->line, "not a colour: '" + entry->value + "' (write #RRGGBB)");
        return colour;
    }

    // A width and height, limits included: "4096, 1" is accepted, "0, 40" is not.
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
        description_.title = Translated(*s, "Title");
        description_.taskbarTitle = Translated(*s, "TaskbarTitle");
        // icon is not optional in the description, so a failed picture leaves it as it was; the
        // error is already reported.
        if (auto icon = Picture(s->Find("Icon"))) description_.icon = *icon;
        ReadFont(s->Find("Font"));
        ReadVolumeLabel(s->Find("VolumeLabel"));
    }

    // A face file: an absolute path (a Debian font package's, say) or one in the description's folder.
    void ReadFont(const IniEntry* entry) {
        if (!entry) return;
        // Recorded before the checks, so the position is there even when the file is not found.
        description_.fontWhere = ini_->At(entry->line);
        const fs::path path =
            fs::path(entry->value).is_absolute() ? fs::path(entry->value) : folder_ / entry->value;
        std::error_code ec;
        if (entry->value.empty() || !fs::is_regular_file(path, ec))
            return Error(entry->line, "no such font file: " + entry->value);
        description_.font = path;
        description_.fontName = entry->value;
    }

    void ReadMessages() {
        // Looked up directly and not through Section, because [Messages] may be left out without
        // an error.
        const IniSection* s = ini_->Find(kMessages.name);
        if (!s) return;
        for (const KeyRule& key : kMessages.keys) {
            launcherc::Text text = Translated(*s, key.name);
            // A key that is absent adds nothing to the list. One that has only translations is
            // kept, with an empty plain text.
            if (text.text.empty() && text.translations.empty()) continue;
            if (std::string_view(key.name) == "CannotStart")
                CheckPlaceholders(text, "CannotStart", "{installer}");
            if (std::string_view(key.name) == "CannotOpen")
                CheckPlaceholders(text, "CannotOpen", "{document}");
            description_.messages.emplace_back(key.name, std::move(text));
        }
    }

    // The box's first words hold where the entry's name and the reason go, once each.
    void CheckPlaceholders(const launcherc::Text& text, const std::string& key, const std::string& name) {
        auto check = [&](const std::string& value, const Where& where) {
            // The second search starts one past the first hit, so both a missing and a repeated
            // placeholder fail. "Cannot start {installer}: {reason}" passes. The first failure
            // returns, so each text gets at most one error.
            for (const std::string& placeholder : {name, std::string("{reason}")}) {
                const auto first = value.find(placeholder);
                if (first == std::string::npos || value.find(placeholder, first + 1) != std::string::npos)
                    return diagnostics_.Error(
                        where, "'" + key + "' holds " + name + " and {reason} once each: '" + value + "'");
            }
        };
        // Empty means the plain key is missing, or was already reported as empty by Text.
        if (!text.text.empty()) check(text.text, text.where);
        for (const Translation& t : text.translations) check(t.text, t.where);
    }

    void ReadVolumeLabel(const IniEntry* entry) {
        if (!entry) return;
        // The label is stored even when it turns out to be faulty; the fault is reported beside
        // it.
        description_.volumeLabel = entry->value;
        description_.volumeLabelWhere = ini_->At(entry->line);
        if (const std::string fault = win::medium::VolumeLabelFault(entry->value); !fault.empty())
            Error(entry->line, fault);
    }

    void ReadColours() {
        const IniSection* s = Section(kColours);
        if (!s) return;
        // The fallback colour only fills the field after an error, since all three keys are
        // required.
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
        // Equal means both or neither, and either way no banner is set.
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
        if (const IniEntry* hint = s->Find("Hint")) ReadHint(*hint);
        description_.pressed = Picture(s->Find("Pressed"));
        description_.pressedBox = SizeValue(s->Find("PressedSize"));
        ReadPressedOffset(s->Find("PressedOffset"));
        // This asks whether the key is there, not whether the picture loaded, so a Pressed with a
        // wrong file name gives one error and not a second, misleading one.
        if (!s->Find("Pressed") && (s->Find("PressedSize") || s->Find("PressedOffset")))
            Error(s->line, "'PressedSize' and 'PressedOffset' need a 'Pressed' picture");
    }

    // Kept in the layout as the stock one keeps it, with its hints off: it is never shown.
    void ReadHint(const IniEntry& hint) {
        description_.hint = Text(&hint).value_or("");
        diagnostics_.Warning(ini_->At(hint.line),
                             "'Hint' is never shown: the layout keeps it with its hints off");
    }

    // Unlike a size, an offset may be negative or zero: "-4, 6" moves 4 pixels left and 6 down.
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
        entry.caption = Translated(section, "Caption");
        if (installer) ReadAction(section, entry);
        if (const IniEntry* width = section.Find("StoredWidth")) {
            // A text that is no number leaves the width unset, while a number out of range stays
            // in the entry beside its error.
            entry.storedWidth = Integer(width->value);
            if (!entry.storedWidth || *entry.storedWidth < 0 || *entry.storedWidth > CaptionRoom())
                Error(width->line,
                      "'StoredWidth' is a width in pixels, 0 to " + std::to_string(CaptionRoom()));
        }
        return entry;
    }

    // What an installer entry does: starts its Command with its Arguments, or opens its Open.
    void ReadAction(const IniSection& section, Entry& entry) {
        const IniEntry* command = section.Find("Command");
        const IniEntry* open = section.Find("Open");
        const IniEntry* arguments = section.Find("Arguments");
        // The faults about which keys are present return before anything is stored, so such an
        // entry has neither a command nor a target.
        if (!command && !open) return Error(section.line, "[" + section.name + "] has no 'Command'");
        if (command && open)
            return Error(section.line,
                         "[" + section.name + "] has both a 'Command' and an 'Open': an entry has one");
        if (open) {
            entry.open = open->value;
            entry.openWhere = ini_->At(open->line);
            if (arguments) Error(arguments->line, "'Arguments' belong to a 'Command', not to an 'Open'");
            // The target is kept as written, with its blanks; OpenFault only judges it.
            if (const std::string fault = OpenFault(open->value); !fault.empty()) Error(open->line, fault);
            return;
        }
        entry.command = command->value;
        entry.commandWhere = ini_->At(command->line);
        if (const std::string fault = CommandFault(command->value); !fault.empty())
            Error(command->line, fault);
        if (arguments) ReadArguments(*arguments, entry);
    }

    // Split by the command-line rule of win/Medium.h; no shell reads them.
    void ReadArguments(const IniEntry& arguments, Entry& entry) {
        // The cast matters where char is signed: the bytes of UTF-8 text would be negative there
        // and fail the test against 0x20.
        const bool printable = std::ranges::all_of(
            arguments.value, [](char c) { return static_cast<unsigned char>(c) >= 0x20 && c != 0x7F; });
        if (!printable) return Error(arguments.line, "'Arguments' hold a control character");
        entry.arguments = win::medium::SplitArguments(arguments.value);
    }

    // Entry1 to EntryN, numbered without gaps, 1 to 4 of them.
    void ReadEntries() {
        // The map orders the sections by number, so the installers come out as Entry1, Entry2 and
        // so on even when the file lists them otherwise.
        std::map<int, const IniSection*> numbered;
        for (const IniSection& section : ini_->sections)
            if (const int n = EntryNumber(section.name)) numbered.emplace(n, &section);
        int expected = 1;
        for (const auto& [n, section] : numbered) {
            if (n > kMaxInstallerEntries) {
                Error(section->line, "at most " + std::to_string(kMaxInstallerEntries) +
                                         " installer entries: [" + section->name + "] is one too many");
                // A number past the limit leaves expected alone and gets only this error, not one
                // about a gap as well.
                continue;
            }
            if (n != expected)
                Error(section->line,
                      "[" + section->name + "] comes without [Entry" + std::to_string(expected) + "]");
            else
                description_.installers.push_back(ReadEntry(*section, true));
            // Counting goes on from the number found, so a gap is reported once: with Entry1,
            // Entry3 and Entry4, the third is refused for the missing Entry2 and the fourth is
            // read normally.
            expected = n + 1;
        }
        if (numbered.empty())
            Error(ini_->lines, "the description has no installer entry ([Entry1] to [Entry4])");
    }

    Diagnostics& diagnostics_;
    fs::path folder_;
    // Null until Read sets it; it points to the caller's file, which must outlive the call.
    const IniFile* ini_ = nullptr;
    Description description_;
};

}  // namespace

// Reads and checks a whole description. Faults go to the diagnostics and not into the return
// value, so an empty or partial Description comes back when something is wrong.
Description ReadDescription(const fs::path& iniPath, Diagnostics& diagnostics) {
    std::error_code ec;
    if (!fs::is_regular_file(iniPath, ec)) {
        diagnostics.Error({iniPath.string(), 0}, "no such description file");
        return {};
    }
    const IniFile ini = ParseIni(iniPath.string(), ReadText(iniPath), diagnostics);
    // Without parsed text the Reader is not run, which would otherwise report every section as
    // missing.
    if (!ini.text) return {};
    return Reader(iniPath, diagnostics).Read(ini);
}

}  // namespace launcherc
