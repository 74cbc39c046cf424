// The launcher's texts measured and checked with the strikes the launcher will carry: the window font
// (bold "MS Sans Serif" of height -19, which maps to the bold strike of em 19) compiled by the font
// compiler from the same faces, so that a caption is measured exactly as the menu entry draws it
// (on one line, an ampersand drawn like any other character).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tools/fontc/FontCompiler.h"
#include "win/FontResource.h"

namespace launcherc {

// PT Sans Caption, and the description's face (Font = ...) for what it lacks.
fontc::Faces LauncherFaces(const std::vector<std::string>& fallbacks);

class CaptionMeasurer {
public:
    // characters: every character the captions hold.
    CaptionMeasurer(const fontc::Faces& faces, const std::u32string& characters);
    int Width(std::string_view utf8) const;

private:
    std::vector<std::uint8_t> resource_;
    win::FontFamily family_;
};

}  // namespace launcherc
