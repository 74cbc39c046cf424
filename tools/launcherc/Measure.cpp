// Measuring through the platform's own text code, over the font resource the launcher embeds.
#include "tools/launcherc/Measure.h"

#include "vcl/Graphics.h"

namespace launcherc {

int CaptionWidth(std::string_view latin1) {
    vcl::TFont font;
    font.SetCharset(win::ANSI_CHARSET);
    font.SetHeight(-19);
    font.SetName("MS Sans Serif");
    font.SetStyle(vcl::FontStyle(vcl::fsBold));
    vcl::TTextMeasurer measurer(font);
    win::TRect r{0, 0, 0, 0};
    win::DrawText(measurer.Handle(), latin1, r, win::DT_EXPANDTABS | win::DT_CALCRECT);
    return r.Right;
}

}  // namespace launcherc
