// Measuring with a strike compiled in memory, from the faces and for the characters the launcher's
// own strikes are compiled from.
#include "tools/launcherc/Measure.h"

namespace launcherc {
namespace {

constexpr int kWindowFontEm = 19;

win::LOGFONT WindowFont() {
    win::LOGFONT font;
    font.lfHeight = -kWindowFontEm;
    font.lfWeight = win::FW_BOLD;
    font.lfFaceName = "MS Sans Serif";
    return font;
}

std::vector<std::uint8_t> WindowStrike(const fontc::Faces& faces, const std::u32string& characters) {
    return fontc::CompileStrikes(faces, {std::nullopt, characters}, {{}, {kWindowFontEm}});
}

}  // namespace

fontc::Faces LauncherFaces(const std::vector<std::string>& fallbacks) {
    return {LAUNCHERC_FONT_REGULAR, LAUNCHERC_FONT_BOLD, fallbacks};
}

CaptionMeasurer::CaptionMeasurer(const fontc::Faces& faces, const std::u32string& characters)
    : resource_(WindowStrike(faces, characters)), family_(win::ParseFontResource(resource_)) {}

int CaptionMeasurer::Width(std::string_view utf8) const {
    return family_.Match(WindowFont()).TextWidth(utf8);
}

}  // namespace launcherc
