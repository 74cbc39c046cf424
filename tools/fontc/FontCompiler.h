// The font compiler's core: rasterising the launcher's faces (FreeType, at build time) into the
// monochrome strikes of the FONT "SANS" resource (layout in win/FontResource.cpp). tools/fontc writes
// the resource with it; tools/launcherc measures captions and checks characters with the same code,
// so that what it measures is what the launcher draws.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace fontc {

// The faces the strikes are drawn from: a regular and a bold face, and faces that supply the
// characters those two lack (a CJK face, say), tried in order.
struct Faces {
    std::string regular, bold;
    std::vector<std::string> fallbacks;
};

// What the strikes carry beyond the whole of Latin-1: every strike up to the window font's size
// carries the characters of texts; the larger bold strikes carry only those of captions (and the
// default character), or the whole of Latin-1 when captions is empty.
struct Characters {
    std::optional<std::u32string> captions;
    std::u32string texts;
};

// The sizes compiled: regular and bold ems.
struct Sizes {
    std::vector<int> regular, bold;
};
Sizes LauncherSizes();  // what the launcher carries

// The resource's bytes. Throws std::runtime_error for a face that cannot be read or a character that
// no face has.
std::vector<std::uint8_t> CompileStrikes(const Faces& faces, const Characters& characters,
                                         const Sizes& sizes = LauncherSizes());

// The characters of text that neither the bold face nor a fallback has, in order of first use, and
// the faces' names as people know them ("PT Sans Caption Bold or IPAGothic Regular").
std::vector<char32_t> MissingCharacters(const Faces& faces, const std::u32string& text);
std::string FaceNames(const Faces& faces);

// The characters of UTF-8 text (bytes outside UTF-8 taken as Latin-1), and the characters file
// launcherc writes for fontc: "captions=" and "texts=" lines of UTF-8, "fallback=" lines of paths.
std::u32string CodePoints(const std::string& utf8);
struct CharactersFile {
    Characters characters;
    std::vector<std::string> fallbacks;
};
CharactersFile ParseCharactersFile(const std::string& text);
std::string CharactersFileText(const std::string& captions, const std::string& texts,
                               const std::vector<std::string>& fallbacks);

}  // namespace fontc
