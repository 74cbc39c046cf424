// A launcher description: what one INI file says about a launcher (titles, label, colours, banner,
// product pictures, icon, installer entries, Exit), read and checked against its sections' keys.
// Paths of pictures are resolved in the INI's folder; nothing is read from them here.
#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tools/artgen/raster.h"
#include "tools/launcherc/Diagnostics.h"

namespace launcherc {

inline constexpr int kMaxInstallerEntries = 4;

using artgen::Rgb;

struct Size {
    int width = 0, height = 0;
};

struct Offset {
    int dx = 0, dy = 0;
};

struct PictureFile {
    std::filesystem::path path;  // inside the INI's folder
    std::string name;            // as the INI writes it
    Where where;
};

// A text the launcher shows, UTF-8, with its translations (Key[de] = ...), in the description's order.
struct Translation {
    std::string language;  // as the key writes it: de, pt_BR, sr@latin
    std::string text;
    Where where;
};
struct Text {
    std::string text;  // the plain key's
    Where where;
    std::vector<Translation> translations;
};

struct Entry {
    Text caption;
    std::string command;  // installer entries only
    Where commandWhere;
    std::vector<std::string> arguments;  // the installer's, as its program receives them
    std::string open;                    // an entry that opens a document, folder or page instead
    Where openWhere;
    std::optional<int> storedWidth;  // the label width written into the layout; else the measured one
};

struct Description {
    std::string file;
    Text title, taskbarTitle;
    // [Messages]: the words of the box that says why an installer did not start, by key; each is
    // optional (the launcher has the English words) and may be translated.
    std::vector<std::pair<std::string, Text>> messages;
    std::optional<std::filesystem::path> font;  // a face for the characters PT Sans Caption lacks
    std::string fontName;                       // as the INI writes it
    Where fontWhere;
    std::string volumeLabel;
    Where volumeLabelWhere;
    PictureFile icon;
    Rgb window, text, highlight;
    std::optional<std::string> wordmark;  // the banner drawn from a word, or
    std::optional<PictureFile> banner;    // a picture
    Where bannerWhere;                    // the wordmark's line, else the section's
    PictureFile product;
    std::optional<Size> productBox;  // the image's size; else the picture's
    std::string hint;                // stored in the layout, never shown (its hints are off)
    std::optional<PictureFile> pressed;
    std::optional<Size> pressedBox;
    Offset pressedOffset;  // of the pressed picture's corner from the product picture's
    std::vector<Entry> installers;
    Entry exit;
};

// Reads the INI file; every fault goes to diagnostics (the result is then incomplete).
Description ReadDescription(const std::filesystem::path& iniPath, Diagnostics& diagnostics);

}  // namespace launcherc
