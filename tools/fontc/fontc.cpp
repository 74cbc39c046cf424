// fontc: rasterises the launcher's sans-serif face (a regular and a bold TrueType file) into the
// monochrome bitmap strikes of the FONT "SANS" resource, at build time, so that the program draws the
// same pixels on every machine without a font engine. The resource layout is described in
// win/FontResource.cpp; the compiling itself is tools/fontc/FontCompiler.
// Usage: fontc OUT.bin REGULAR.ttf BOLD.ttf [--characters FILE]
// With --characters (written by launcherc: the characters of the captions and of the other texts, and
// the faces that supply what PT Sans Caption lacks), the bold strikes above the window font's own size
// carry only the captions' characters and the default character: they draw nothing but the layout's
// captions at a higher resolution, and the large ones would otherwise be most of the program's size.
// Every strike carries the texts' characters beyond Latin-1.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

#include "tools/fontc/FontCompiler.h"

namespace {

void WriteFile(const char* path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!file) throw std::runtime_error(std::string("cannot write ") + path);
}

std::string ReadFile(const char* path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) throw std::runtime_error(std::string("cannot read ") + path);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

}  // namespace

int main(int argc, char** argv) {
    const bool withCharacters = argc == 6 && std::string(argv[4]) == "--characters";
    if (argc != 4 && !withCharacters) {
        std::fprintf(stderr, "usage: fontc OUT.bin REGULAR.ttf BOLD.ttf [--characters FILE]\n");
        return 2;
    }
    try {
        fontc::Faces faces{argv[2], argv[3], {}};
        fontc::Characters characters;
        if (withCharacters) {
            fontc::CharactersFile file = fontc::ParseCharactersFile(ReadFile(argv[5]));
            characters = std::move(file.characters);
            faces.fallbacks = std::move(file.fallbacks);
        }
        WriteFile(argv[1], fontc::CompileStrikes(faces, characters));
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "fontc: %s\n", e.what());
        return 1;
    }
}
