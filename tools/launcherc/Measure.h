// Caption widths as the launcher's labels measure them: the window font (bold "MS Sans Serif" of
// height -19, which maps to the embedded strikes) on one line, with an ampersand marking an accelerator.
#pragma once
#include <string_view>

namespace launcherc {

int CaptionWidth(std::string_view latin1);

}  // namespace launcherc
