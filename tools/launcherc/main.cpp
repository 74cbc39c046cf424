// launcherc: turns a launcher description (an INI file) into what the build embeds, checking it first.
//   launcherc check INI [--medium DIR]
//   launcherc generate INI OUTDIR [--depfile FILE] [--wordmark-font FILE]
//   launcherc lookup --medium DIR COMMAND...
// check reports every fault of the description (and, with --medium, of its installers in the folder a
// medium is made of) as "file:line: message"; generate writes into OUTDIR the layout's text form
// (Form1.txt) with its pictures, the icon (mainicon.ico), the header the launcher's code includes
// (Description.h), the medium's label and installers (medium.txt) and the characters of the captions
// (captions.txt, for the font compiler); lookup prints, for each command
// line, the file it names in DIR, found as the launcher finds it ("executable PATH" or
// "not-executable PATH", PATH relative to DIR), or "missing COMMAND". A picture whose colours cannot
// all be kept within a small difference is a warning, or with --refuse-colour-changes an error. Exit
// codes: 0 done, 1 the description is refused, 2 usage.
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

namespace {

namespace fs = std::filesystem;
using namespace launcherc;
using Bytes = std::vector<std::uint8_t>;

constexpr const char* kUsage =
    "usage: launcherc check INI [--medium DIR] [--refuse-colour-changes]\n"
    "       launcherc generate INI OUTDIR [--depfile FILE] [--wordmark-font FILE] [--refuse-colour-changes]\n"
    "       launcherc lookup --medium DIR COMMAND...\n";

struct UsageError {};

struct Options {
    std::string command;
    std::vector<std::string> positional;
    std::optional<fs::path> medium, depfile;
    std::string wordmarkFont = artgen::kWordmarkFont;
    bool refuseColourChanges = false;
};

Options ParseOptions(int argc, char** argv) {
    Options o;
    if (argc < 2) throw UsageError{};
    o.command = argv[1];
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool valued = arg == "--medium" || arg == "--depfile" || arg == "--wordmark-font";
        if (valued && i + 1 < argc) {
            const std::string value = argv[++i];
            if (arg == "--medium") o.medium = value;
            else if (arg == "--depfile") o.depfile = value;
            else o.wordmarkFont = value;
        } else if (arg == "--refuse-colour-changes" && o.command != "lookup") {
            o.refuseColourChanges = true;
        } else if (arg.starts_with("--")) {
            throw UsageError{};
        } else {
            o.positional.push_back(arg);
        }
    }
    if (o.command == "lookup") {
        if (!o.medium) throw UsageError{};
        return o;
    }
    const std::size_t wanted = o.command == "check" ? 1 : o.command == "generate" ? 2 : 0;
    if (wanted == 0 || o.positional.size() != wanted || (o.command == "generate" && o.medium)) throw UsageError{};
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
    const std::string message = file.name + " has more colours than the launcher's 14; the largest change is " +
                                rgb(change.from) + " drawn as " + rgb(change.to) + ", CIEDE2000 " +
                                decimals(change.difference, 2) + " (more than " + decimals(kKeptColourDifference, 1) + ")";
    if (o.refuseColourChanges) diagnostics.Error(file.where, message);
    else diagnostics.Warning(file.where, message + "; use fewer colours or --refuse-colour-changes");
}

LayoutPicture Convert(const PictureFile& file, const PictureSource& source, const Description& d, const Options& o,
                      Diagnostics& diagnostics) {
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

int MeasuredWidth(const Entry& entry, Diagnostics& diagnostics) {
    const int width = CaptionWidth(entry.caption);
    if (width > CaptionRoom())
        diagnostics.Error(entry.captionWhere, "the caption is " + std::to_string(width) +
                                                  " pixels wide in the launcher's font; at most " +
                                                  std::to_string(CaptionRoom()) + " fit in the window");
    return entry.storedWidth.value_or(width);
}

std::optional<Launcher> Build(const Description& d, const Options& o, Diagnostics& diagnostics) {
    if (diagnostics.Refused()) return std::nullopt;  // the values below may be missing
    Launcher launcher;
    ReadPictures(d, o, diagnostics, launcher);
    if (diagnostics.Refused()) return std::nullopt;
    for (const Entry& entry : d.installers) launcher.labelWidths.push_back(MeasuredWidth(entry, diagnostics));
    launcher.labelWidths.push_back(MeasuredWidth(d.exit, diagnostics));
    if (diagnostics.Refused()) return std::nullopt;
    return launcher;
}

// --- Output -----------------------------------------------------------------------------------------

void WriteFile(const fs::path& path, std::string_view bytes) { buildfiles::WriteFile(path, bytes); }

void WriteFile(const fs::path& path, const Bytes& bytes) {
    buildfiles::WriteFile(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// A C++ string literal of Latin-1 bytes.
std::string CppString(std::string_view text) {
    static constexpr char kOctal[] = "01234567";
    std::string out = "\"";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') out += {'\\', c};
        else if (byte >= 0x20 && byte < 0x7F) out += c;
        else out += {'\\', kOctal[byte >> 6], kOctal[(byte >> 3) & 7], kOctal[byte & 7]};
    }
    return out + "\"";
}

std::string HeaderText(const Description& d) {
    std::string commands;
    for (int i = 0; i < kMaxInstallerEntries; ++i)
        commands += (i ? ", " : "") + (i < int(d.installers.size()) ? CppString(d.installers[std::size_t(i)].command)
                                                                   : std::string("nullptr"));
    const unsigned highlight = unsigned(d.highlight.b) << 16 | unsigned(d.highlight.g) << 8 | d.highlight.r;
    char colour[16];
    std::snprintf(colour, sizeof colour, "0x%08X", highlight);
    return "// Made by launcherc from " + fs::path(d.file).filename().string() +
           ": what the launcher's code takes from its description.\n"
           "#pragma once\n#include <array>\n#include <cstdint>\n\n"
           "namespace launcher::description {\n\n"
           "inline constexpr const char* kTaskbarTitle = " + CppString(d.taskbarTitle) + ";\n"
           "inline constexpr std::int32_t kHighlightColor = " + colour + ";  // 0x00BBGGRR\n"
           "// Each installer entry's command line, relative to where the launcher runs from; nullptr for\n"
           "// the entries the layout leaves out.\n"
           "inline constexpr std::array<const char*, " + std::to_string(kMaxInstallerEntries) +
           "> kInstallerCommands{" + commands + "};\n\n}  // namespace launcher::description\n";
}

std::string MediumText(const Description& d) {
    std::string text = "label " + d.volumeLabel + "\n";
    for (const Entry& entry : d.installers) text += "installer " + entry.command + "\n";
    return text;
}

// Every character the captions use, once each: the larger font strikes carry only these.
std::string CaptionCharacters(const Description& d) {
    std::string characters;
    auto add = [&](const Entry& entry) {
        for (char c : entry.caption)
            if (characters.find(c) == std::string::npos) characters += c;
    };
    for (const Entry& entry : d.installers) add(entry);
    add(d.exit);
    return characters;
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
    WriteFile(out / "captions.txt", CaptionCharacters(d));
    if (o.depfile) buildfiles::WriteDepfile(*o.depfile, out / "Form1.txt", d.file, launcher.filesRead);
}

int PrintLookup(const Options& o) {
    for (const std::string& command : o.positional) {
        const auto program = FindProgram(*o.medium, command);
        if (!program) std::printf("missing\t%s\n", command.c_str());
        else
            std::printf("%s\t%s\n", IsExecutable(*program) ? "executable" : "not-executable",
                        program->lexically_relative(*o.medium).c_str());
    }
    return 0;
}

int Run(const Options& o) {
    if (o.command == "lookup") return PrintLookup(o);
    Diagnostics diagnostics;
    const Description description = ReadDescription(o.positional[0], diagnostics);
    const std::optional<Launcher> launcher = Build(description, o, diagnostics);
    if (o.medium && !diagnostics.Refused()) CheckInstallers(description, *o.medium, diagnostics);
    for (const std::string& line : diagnostics.Warnings()) std::fprintf(stderr, "%s\n", line.c_str());
    for (const std::string& line : diagnostics.Errors()) std::fprintf(stderr, "%s\n", line.c_str());
    if (diagnostics.Refused()) return 1;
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
