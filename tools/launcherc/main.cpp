// launcherc: turns a launcher description (an INI file) into what the build embeds, checking it first.
//   launcherc check INI [--medium DIR [--allow-mismatch]]
//   launcherc generate INI OUTDIR [--depfile FILE] [--wordmark-font FILE]
//   launcherc lookup --medium DIR [--] COMMAND...
//   launcherc installers --medium DIR [--allow-mismatch] [--] COMMAND...
//   launcherc label LABEL
// check reports every fault of the description (and, with --medium, of its installers in the folder a
// medium is made of) as "file:line: message"; generate writes into OUTDIR the layout's text form
// (Form1.txt) with its pictures, the icon (mainicon.ico), the header the launcher's code includes
// (Description.h), the medium's label and installers (medium.txt) and the characters of the texts
// with the faces they come from (characters.txt, for the font compiler); lookup prints, for each command
// line, the file it names in DIR, found as the launcher finds it ("executable PATH" or
// "not-executable PATH", PATH relative to DIR), or "missing COMMAND"; installers checks the
// commands (a built launcher's medium list) in DIR as check --medium checks a description's; label
// checks a volume label. After "--" every argument is a command, even one that begins with "--". A
// picture whose colours cannot all be kept within a small difference is a warning, or with
// --refuse-colour-changes an error. Exit codes: 0 done, 1 the description (the commands, the label)
// is refused, 2 usage.
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tools/artgen/banner.h"
#include "tools/files/BuildFiles.h"
#include "tools/launcherc/Layout.h"
#include "tools/launcherc/Measure.h"
#include "tools/launcherc/Medium.h"
#include "tools/launcherc/Pictures.h"
#include "win/Medium.h"
#include "win/Text.h"

namespace {

namespace fs = std::filesystem;
using namespace launcherc;
using Bytes = std::vector<std::uint8_t>;

constexpr const char* kUsage =
    "usage: launcherc check INI [--medium DIR [--allow-mismatch]] [--refuse-colour-changes]\n"
    "       launcherc generate INI OUTDIR [--depfile FILE] [--wordmark-font FILE] [--refuse-colour-changes]\n"
    "       launcherc lookup --medium DIR [--] COMMAND...\n"
    "       launcherc installers --medium DIR [--allow-mismatch] [--] COMMAND...\n"
    "       launcherc label LABEL\n";

struct UsageError {};

struct Options {
    std::string command;
    std::vector<std::string> positional;
    std::optional<fs::path> medium, depfile;
    std::string wordmarkFont = artgen::kWordmarkFont;
    bool mismatchAllowed = false;
    bool refuseColourChanges = false;
};

Options ParseOptions(int argc, char** argv) {
    Options o;
    if (argc < 2) throw UsageError{};
    o.command = argv[1];
    bool optionsEnded = false;
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool valued = arg == "--medium" || arg == "--depfile" || arg == "--wordmark-font";
        if (optionsEnded || !arg.starts_with("--")) {
            o.positional.push_back(arg);
        } else if (arg == "--") {
            optionsEnded = true;
        } else if (arg == "--allow-mismatch" && (o.command == "installers" || o.command == "check")) {
            o.mismatchAllowed = true;
        } else if (valued && i + 1 < argc) {
            const std::string value = argv[++i];
            if (arg == "--medium")
                o.medium = value;
            else if (arg == "--depfile")
                o.depfile = value;
            else
                o.wordmarkFont = value;
        } else if (arg == "--refuse-colour-changes" && (o.command == "check" || o.command == "generate")) {
            o.refuseColourChanges = true;
        } else {
            throw UsageError{};
        }
    }
    if (o.command == "lookup" || o.command == "installers") {
        if (!o.medium) throw UsageError{};
        return o;
    }
    const std::size_t wanted = o.command == "check" || o.command == "label" ? 1
                               : o.command == "generate"                    ? 2
                                                                            : 0;
    if (wanted == 0 || o.positional.size() != wanted || (o.command != "check" && o.medium))
        throw UsageError{};
    return o;
}

// Everything the build embeds, made from a description that passed its checks.
struct Launcher {
    LayoutPicture banner, product;
    std::optional<LayoutPicture> pressed;
    Bytes icon;
    std::vector<int> labelWidths;  // installers', then Exit's
    std::vector<fs::path> filesRead;
};

PictureSizes Sizes(const Launcher& launcher) {
    return {launcher.banner.size, launcher.product.size,
            launcher.pressed ? std::optional(launcher.pressed->size) : std::nullopt};
}

template <typename Read>
auto ReadPicture(const PictureFile& file, Diagnostics& diagnostics, Launcher& launcher, Read read)
    -> std::optional<decltype(read(file.path))> {
    launcher.filesRead.push_back(file.path);
    try {
        return read(file.path);
    } catch (const PictureError& e) {
        diagnostics.Error(file.where, file.name + " " + e.what());
        return std::nullopt;
    }
}

// The files of the layout's pictures, read with the sizes their headers give; nothing decoded yet.
struct Sources {
    std::optional<PictureSource> banner, product, pressed;
};

Sources OpenPictures(const Description& d, Diagnostics& diagnostics, Launcher& launcher) {
    Sources sources;
    if (d.banner) sources.banner = ReadPicture(*d.banner, diagnostics, launcher, OpenPicture);
    sources.product = ReadPicture(d.product, diagnostics, launcher, OpenPicture);
    if (d.pressed) sources.pressed = ReadPicture(*d.pressed, diagnostics, launcher, OpenPicture);
    return sources;
}

void DrawBanner(const Description& d, const Options& o, Diagnostics& diagnostics, Launcher& launcher) {
    launcher.filesRead.push_back(o.wordmarkFont);
    try {
        launcher.banner = DrawWordmarkBanner(*d.wordmark, o.wordmarkFont, d.window, d.text);
    } catch (const std::runtime_error& e) {
        diagnostics.Error(d.bannerWhere, e.what());
    }
}

// A picture whose colours the table cannot keep within the difference people notice.
void ReportColourChange(const PictureFile& file, const LayoutPicture& picture, const Options& o,
                        Diagnostics& diagnostics) {
    const ColourChange& change = picture.largestChange;
    if (change.difference <= kKeptColourDifference) return;
    auto rgb = [](Rgb c) {
        return "(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + ")";
    };
    auto decimals = [](double v, int places) {
        char text[32];
        std::snprintf(text, sizeof text, "%.*f", places, v);
        return std::string(text);
    };
    const std::string message =
        file.name + " has more colours than the launcher's 14; the largest change is " + rgb(change.from) +
        " drawn as " + rgb(change.to) + ", CIEDE2000 " + decimals(change.difference, 2) + " (more than " +
        decimals(kKeptColourDifference, 1) + ")";
    if (o.refuseColourChanges)
        diagnostics.Error(file.where, message);
    else
        diagnostics.Warning(file.where, message + "; use fewer colours or --refuse-colour-changes");
}

LayoutPicture Convert(const PictureFile& file, const PictureSource& source, const Description& d,
                      const Options& o, Diagnostics& diagnostics) {
    try {
        LayoutPicture picture = MakeLayoutPicture(source, d.window);
        ReportColourChange(file, picture, o, diagnostics);
        return picture;
    } catch (const PictureError& e) {
        diagnostics.Error(file.where, file.name + " " + e.what());
        return {};
    }
}

// The pictures' sizes are checked against their places from the headers alone; only pictures that fit
// are decoded.
void ReadPictures(const Description& d, const Options& o, Diagnostics& diagnostics, Launcher& launcher) {
    const Sources sources = OpenPictures(d, diagnostics, launcher);
    if (d.wordmark) DrawBanner(d, o, diagnostics, launcher);
    launcher.icon = ReadPicture(d.icon, diagnostics, launcher, ReadIcon).value_or(Bytes{});
    if (diagnostics.Refused()) return;
    if (sources.banner) launcher.banner.size = sources.banner->size;
    launcher.product.size = sources.product->size;
    if (sources.pressed) launcher.pressed = LayoutPicture{sources.pressed->size, {}, {}};
    CheckPictureSizes(d, Sizes(launcher), diagnostics);
    if (diagnostics.Refused()) return;
    if (sources.banner) launcher.banner = Convert(*d.banner, *sources.banner, d, o, diagnostics);
    launcher.product = Convert(d.product, *sources.product, d, o, diagnostics);
    if (sources.pressed) launcher.pressed = Convert(*d.pressed, *sources.pressed, d, o, diagnostics);
}

// Every text the launcher shows, each language's too: the captions, and the rest (titles, messages).
template <typename Visit>
void ForEachText(const Text& text, Visit visit) {
    if (!text.text.empty()) visit(text.text, text.where);
    for (const Translation& t : text.translations) visit(t.text, t.where);
}
template <typename Visit>
void ForEachCaption(const Description& d, Visit visit) {
    for (const Entry& entry : d.installers) ForEachText(entry.caption, visit);
    ForEachText(d.exit.caption, visit);
}
template <typename Visit>
void ForEachOtherText(const Description& d, Visit visit) {
    ForEachText(d.title, visit);
    ForEachText(d.taskbarTitle, visit);
    for (const auto& [key, text] : d.messages) ForEachText(text, visit);
}

std::vector<std::string> Fallbacks(const Description& d) {
    return d.font ? std::vector{d.font->string()} : std::vector<std::string>{};
}

// Each character once, in order of first use.
void AddCharacters(std::string& characters, std::string_view utf8) {
    for (std::size_t at = 0; at < utf8.size();) {
        const std::size_t start = at;
        win::NextCharacter(utf8, at);
        const std::string_view ch = utf8.substr(start, at - start);
        if (characters.find(ch) == std::string::npos) characters += ch;
    }
}

std::string CaptionCharacters(const Description& d) {
    std::string characters;
    ForEachCaption(d, [&](const std::string& text, const Where&) { AddCharacters(characters, text); });
    return characters;
}

std::string OtherCharacters(const Description& d) {
    std::string characters;
    ForEachOtherText(d, [&](const std::string& text, const Where&) { AddCharacters(characters, text); });
    return characters;
}

// A character no face in use has is refused where it is written: the first of each line, with how
// many more the line holds.
void CheckCharacters(const Description& d, const fontc::Faces& faces, Diagnostics& diagnostics) {
    const std::string names = fontc::FaceNames(faces);
    auto check = [&](const std::string& text, const Where& where) {
        const std::vector<char32_t> missing = fontc::MissingCharacters(faces, fontc::CodePoints(text));
        if (missing.empty()) return;
        char code[16];
        std::snprintf(code, sizeof code, "U+%04X", unsigned(missing.front()));
        const std::string more = missing.size() > 1 ? " (nor are " + std::to_string(missing.size() - 1) +
                                                          " more characters of the line)"
                                                    : "";
        diagnostics.Error(
            where, std::string(code) + " '" + win::Utf8(missing.front()) + "' is not in " + names + more);
    };
    ForEachCaption(d, check);
    ForEachOtherText(d, check);
}

// Each caption in every language must fit the one window; the layout stores the plain caption's.
int MeasuredWidth(const Entry& entry, const CaptionMeasurer& measurer, Diagnostics& diagnostics) {
    ForEachText(entry.caption, [&](const std::string& text, const Where& where) {
        const int width = measurer.Width(text);
        if (width > CaptionRoom())
            diagnostics.Error(where, "the caption is " + std::to_string(width) +
                                         " pixels wide in the launcher's font; at most " +
                                         std::to_string(CaptionRoom()) + " fit in the window");
    });
    return entry.storedWidth.value_or(measurer.Width(entry.caption.text));
}

void MeasureCaptions(const Description& d, const fontc::Faces& faces, Diagnostics& diagnostics,
                     Launcher& launcher) {
    const CaptionMeasurer measurer(faces, fontc::CodePoints(CaptionCharacters(d)));
    for (const Entry& entry : d.installers)
        launcher.labelWidths.push_back(MeasuredWidth(entry, measurer, diagnostics));
    launcher.labelWidths.push_back(MeasuredWidth(d.exit, measurer, diagnostics));
}

std::optional<Launcher> Build(const Description& d, const Options& o, Diagnostics& diagnostics) {
    if (diagnostics.Refused()) return std::nullopt;  // the values below may be missing
    Launcher launcher;
    const fontc::Faces faces = LauncherFaces(Fallbacks(d));
    if (d.font) launcher.filesRead.push_back(*d.font);
    try {
        CheckCharacters(d, faces, diagnostics);
    } catch (const std::runtime_error& e) {
        if (!d.font) throw;  // PT Sans Caption itself: the build's fault, not the description's
        diagnostics.Error(d.fontWhere, "'Font' is not a face the font compiler can read: " + d.fontName);
    }
    ReadPictures(d, o, diagnostics, launcher);
    if (diagnostics.Refused()) return std::nullopt;
    MeasureCaptions(d, faces, diagnostics, launcher);
    if (diagnostics.Refused()) return std::nullopt;
    return launcher;
}

// --- Output -----------------------------------------------------------------------------------------

void WriteFile(const fs::path& path, std::string_view bytes) { buildfiles::WriteFile(path, bytes); }

void WriteFile(const fs::path& path, const Bytes& bytes) {
    buildfiles::WriteFile(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// A C++ string literal of UTF-8 bytes.
std::string CppString(std::string_view text) {
    static constexpr char kOctal[] = "01234567";
    std::string out = "\"";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\')
            out += {'\\', c};
        else if (byte >= 0x20 && byte < 0x7F)
            out += c;
        else
            out += {'\\', kOctal[byte >> 6], kOctal[(byte >> 3) & 7], kOctal[byte & 7]};
    }
    return out + "\"";
}

// One initializer of a std::array of kMaxInstallerEntries: each entry's value, nullptr for the
// entries left out and where value gives nothing.
template <class Value>
std::string EntriesInitializer(const Description& d, Value value) {
    std::string list;
    for (std::size_t i = 0; i < std::size_t(kMaxInstallerEntries); ++i) {
        const std::string item = i < d.installers.size() ? value(d.installers[i]) : std::string();
        list += (i ? ", " : "") + (item.empty() ? std::string("nullptr") : item);
    }
    return list;
}

// Each installer's arguments, as arrays beside the header's table: "kArgumentsN".
std::string ArgumentsArrays(const Description& d) {
    std::string arrays;
    for (std::size_t i = 0; i < d.installers.size(); ++i) {
        if (d.installers[i].arguments.empty()) continue;
        std::string list;
        for (const std::string& argument : d.installers[i].arguments)
            list += (list.empty() ? "" : ", ") + CppString(argument);
        arrays +=
            "inline constexpr const char* kArguments" + std::to_string(i + 1) + "[] = {" + list + "};\n";
    }
    return arrays;
}

// The texts by language: the translated keys, and the [Messages] keys also in the plain language "".
std::string TranslationsText(const Description& d) {
    std::vector<std::string> rows;
    auto add = [&](const std::string& key, const Text& text, bool withPlain) {
        if (withPlain && !text.text.empty())
            rows.push_back("{\"\", \"" + key + "\", " + CppString(text.text) + "}");
        for (const Translation& t : text.translations)
            rows.push_back("{" + CppString(t.language) + ", \"" + key + "\", " + CppString(t.text) + "}");
    };
    for (std::size_t i = 0; i < d.installers.size(); ++i)
        add("Caption" + std::to_string(i + 1), d.installers[i].caption, false);
    add("Caption5", d.exit.caption, false);
    add("Title", d.title, false);
    add("TaskbarTitle", d.taskbarTitle, false);
    for (const auto& [key, text] : d.messages) add(key, text, true);
    std::string table;
    for (const std::string& row : rows) table += "    " + row + ",\n";
    return "// The texts in other languages (Caption1 to Caption5 are the menu's, 5 Exit's), and the box's "
           "words.\n"
           "inline constexpr std::array<Translation, " +
           std::to_string(rows.size()) + "> kTranslations{{\n" + table + "}};\n";
}

std::string HeaderText(const Description& d) {
    const std::string commands = EntriesInitializer(
        d, [](const Entry& e) { return e.command.empty() ? std::string() : CppString(e.command); });
    const std::string opens = EntriesInitializer(
        d, [](const Entry& e) { return e.open.empty() ? std::string() : CppString(e.open); });
    std::string arguments;
    for (std::size_t i = 0; i < std::size_t(kMaxInstallerEntries); ++i)
        arguments += std::string(i ? ", " : "") +
                     (i < d.installers.size() && !d.installers[i].arguments.empty()
                          ? "std::span<const char* const>(kArguments" + std::to_string(i + 1) + ")"
                          : "std::span<const char* const>()");
    const unsigned highlight = unsigned(d.highlight.b) << 16 | unsigned(d.highlight.g) << 8 | d.highlight.r;
    char colour[16];
    std::snprintf(colour, sizeof colour, "0x%08X", highlight);
    return "// Made by launcherc from " + fs::path(d.file).filename().string() +
           ": what the launcher's code takes from its description.\n"
           "#pragma once\n#include <array>\n#include <cstdint>\n#include <span>\n\n#include "
           "\"launcher/Translation.h\"\n\n"
           "namespace launcher::description {\n\n"
           "inline constexpr const char* kTaskbarTitle = " +
           CppString(d.taskbarTitle.text) +
           ";\n"
           "inline constexpr std::int32_t kHighlightColor = " +
           colour +
           ";  // 0x00BBGGRR\n"
           "// Each installer entry's command line, relative to where the launcher runs from; nullptr for\n"
           "// the entries the layout leaves out.\n"
           "inline constexpr std::array<const char*, " +
           std::to_string(kMaxInstallerEntries) + "> kInstallerCommands{" + commands + "};\n" +
           ArgumentsArrays(d) +
           "// Each installer's arguments, given as a list: handed to its program as they are.\n"
           "inline constexpr std::array<std::span<const char* const>, " +
           std::to_string(kMaxInstallerEntries) + "> kInstallerArguments{" + arguments +
           "};\n"
           "// What each entry without a command opens: a path on the medium, \".\" or a web address.\n"
           "inline constexpr std::array<const char*, " +
           std::to_string(kMaxInstallerEntries) + "> kEntryOpens{" + opens + "};\n" + TranslationsText(d) +
           "\n}  // namespace launcher::description\n";
}

std::string MediumText(const Description& d) {
    std::string text = "label " + d.volumeLabel + "\n";
    for (const Entry& entry : d.installers)
        text += entry.open.empty() ? "installer " + entry.command + "\n" : "open " + entry.open + "\n";
    return text;
}

void Generate(const Description& d, const Launcher& launcher, const Options& o) {
    const fs::path out = o.positional[1];
    fs::create_directories(out / "art");
    WriteFile(out / kBannerFile, launcher.banner.bmp);
    WriteFile(out / kProductFile, launcher.product.bmp);
    if (launcher.pressed) WriteFile(out / kPressedFile, launcher.pressed->bmp);
    const GlyphFiles glyphs = DrawGlyphs(d.text);
    WriteFile(out / kGlyphsFile, glyphs.colours);
    WriteFile(out / kGlyphsMaskFile, glyphs.mask);
    WriteFile(out / "mainicon.ico", launcher.icon);
    WriteFile(out / "Form1.txt", LayoutText(d, Sizes(launcher), launcher.labelWidths));
    WriteFile(out / "Description.h", HeaderText(d));
    WriteFile(out / "medium.txt", MediumText(d));
    WriteFile(out / "characters.txt",
              fontc::CharactersFileText(CaptionCharacters(d), OtherCharacters(d), Fallbacks(d)));
    if (o.depfile) buildfiles::WriteDepfile(*o.depfile, out / "Form1.txt", d.file, launcher.filesRead);
}

int PrintLookup(const Options& o) {
    for (const std::string& command : o.positional) {
        const auto program = FindProgram(*o.medium, command);
        if (!program)
            std::printf("missing\t%s\n", command.c_str());
        else
            std::printf("%s\t%s\n", IsExecutable(*program) ? "executable" : "not-executable",
                        program->lexically_relative(*o.medium).c_str());
    }
    return 0;
}

int Report(const Diagnostics& diagnostics) {
    for (const std::string& line : diagnostics.Warnings()) std::fprintf(stderr, "%s\n", line.c_str());
    for (const std::string& line : diagnostics.Errors()) std::fprintf(stderr, "%s\n", line.c_str());
    return diagnostics.Refused() ? 1 : 0;
}

int CheckLabel(const std::string& label) {
    const std::string fault = win::medium::VolumeLabelFault(label);
    if (!fault.empty()) std::fprintf(stderr, "%s\n", fault.c_str());
    return fault.empty() ? 0 : 1;
}

int Run(const Options& o) {
    if (o.command == "lookup") return PrintLookup(o);
    if (o.command == "label") return CheckLabel(o.positional[0]);
    Diagnostics diagnostics;
    if (o.command == "installers") {
        CheckCommands(o.positional, *o.medium, diagnostics, o.mismatchAllowed);
        return Report(diagnostics);
    }
    const Description description = ReadDescription(o.positional[0], diagnostics);
    const std::optional<Launcher> launcher = Build(description, o, diagnostics);
    if (o.medium && !diagnostics.Refused())
        CheckInstallers(description, *o.medium, diagnostics, o.mismatchAllowed);
    if (Report(diagnostics) != 0) return 1;
    if (o.command == "generate") Generate(description, *launcher, o);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return Run(ParseOptions(argc, argv));
    } catch (const UsageError&) {
        std::fputs(kUsage, stderr);
        return 2;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "launcherc: %s\n", e.what());
        return 1;
    }
}
