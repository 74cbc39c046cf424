// Icon and cursor resources: ICO and CUR files carried as resources ICON and CURSOR, turned into
// the images a backend shows (the application icon; pointer shapes such as the hand).
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "win/Window.h"

namespace win {

// Parses the first image of an ICO file (4 or 8 bits per pixel with its AND mask); nullopt when the
// data is not such an icon.
std::optional<backend::IconImage> ParseIcon(std::span<const std::uint8_t> ico);
// Parses the first image of a CUR file (1 bit per pixel with its mask and hot spot).
std::optional<backend::CursorImage> ParseCursor(std::span<const std::uint8_t> cur);

// An icon in the sizes it is offered in, smallest first.
using IconSizes = std::vector<backend::IconImage>;
using HICON = const IconSizes*;

// The icon image enlarged by a whole factor, each pixel replicated.
backend::IconImage EnlargeIcon(const backend::IconImage& icon, int factor);
// Loads the icon resource as the application's icon, at its stored size and at twice that for
// screens and panels of high resolution; false when there is none. It is decoded when it is first
// asked for.
bool LoadApplicationIcon(std::string_view name);
HICON ApplicationIcon();  // nullptr when none was loaded or it is no icon
// Gives a top-level window its icon, as WM_SETICON does; false for a null icon or a window shown
// by no native window.
bool SetWindowIcon(HWND hwnd, HICON icon);

}  // namespace win
