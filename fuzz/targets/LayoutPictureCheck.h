// What the picture targets share: a picture launcherc accepts builds into a layout picture the
// launcher loads (its BMP reader takes it, with the artwork's colour table), and an icon it accepts is
// one the launcher's icon reader takes.
#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

#include "Check.h"
#include "formats/Dib.h"
#include "tools/launcherc/Pictures.h"
#include "win/Icons.h"

namespace fuzzcheck {

inline constexpr launcherc::Rgb kWindow{244, 248, 255};

inline void CheckLayoutPicture(std::vector<std::uint8_t> bytes) {
    launcherc::PictureSource source;
    try {
        source = launcherc::PictureFromBytes(std::move(bytes));
    } catch (const launcherc::PictureError& e) {
        FUZZ_CHECK(*e.what() != '\0', "a refusal says why");
        return;
    }
    // As launcherc does: a picture larger than its place is refused before decoding. The places are
    // the banner's (640x90) and, left of the menu and above the window's lowest row, the product and
    // pressed pictures' (at most 220x293).
    const launcherc::Size size = source.size;
    if ((size.width > 640 || size.height > 90) && (size.width > 220 || size.height > 293)) return;
    launcherc::LayoutPicture made;
    try {
        made = launcherc::MakeLayoutPicture(source, kWindow);
    } catch (const launcherc::PictureError& e) {
        FUZZ_CHECK(*e.what() != '\0', "a refusal says why");
        return;
    }
    formats::Dib dib;
    try {
        dib = formats::ReadDib(made.bmp);
    } catch (const formats::DibError&) {
        FUZZ_CHECK(false, "an accepted picture builds into a bitmap the launcher reads");
    }
    FUZZ_CHECK(dib.width == source.size.width && dib.height == source.size.height,
               "of the size its header gave");
    FUZZ_CHECK(dib.bitCount == 8 && dib.palette.size() == 256, "8 bits over a table of 256");
    FUZZ_CHECK(dib.palette[1] == (formats::RGBQUAD{kWindow.b, kWindow.g, kWindow.r, 0}),
               "entry 1 the window colour");
    for (std::uint8_t index : dib.pixels) FUZZ_CHECK(index >= 1 && index <= 15, "pixels of entries 1 to 15");
    FUZZ_CHECK(made.largestChange.difference >= 0 && made.largestChange.difference < 200,
               "a colour difference");
}

inline void CheckIcon(std::vector<std::uint8_t> bytes) {
    const std::vector<std::uint8_t> given = bytes;
    std::vector<std::uint8_t> icon;
    try {
        icon = launcherc::IconFromBytes(std::move(bytes));
    } catch (const launcherc::PictureError& e) {
        FUZZ_CHECK(*e.what() != '\0', "a refusal says why");
        return;
    }
    FUZZ_CHECK(win::ParseIcon(icon).has_value(), "an accepted icon is one the launcher loads");
    const bool ico = given.size() >= 4 && given[0] == 0 && given[1] == 0 && given[2] == 1 && given[3] == 0;
    if (ico) FUZZ_CHECK(icon == given, "an ICO file is kept as it is");
}

}  // namespace fuzzcheck
