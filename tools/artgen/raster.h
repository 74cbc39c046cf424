// Pixel containers shared by the artwork painters: an RGB colour, a 16-entry picture palette, an
// indexed (palette) image and a plain RGB image. Painters fill these; bmp_encode.h turns them into files.
#pragma once

#include <array>
#include <cstdint>
#include <stdexcept>
#include <vector>

namespace artgen {

struct Rgb {
    uint8_t r = 0, g = 0, b = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

// Entries 0-15 of a picture's colour table; the encoder pads the table to 256 with black.
struct Palette {
    std::array<Rgb, 16> entries{};

    // Exact lookup: painters only ever use colours of their own table, so a miss is a bug.
    uint8_t IndexOf(Rgb colour) const {
        for (size_t i = 0; i < entries.size(); ++i)
            if (entries[i] == colour) return static_cast<uint8_t>(i);
        throw std::logic_error("colour not in the picture's palette");
    }
};

// A width x height grid of values, rows top to bottom.
template <typename T>
class Grid {
public:
    Grid(int width, int height, T fill = T{})
        : width_(width), height_(height), cells_(static_cast<size_t>(width) * height, Cell{fill}) {}

    int Width() const { return width_; }
    int Height() const { return height_; }
    bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }
    T& At(int x, int y) { return cells_[Offset(x, y)].value; }
    const T& At(int x, int y) const { return cells_[Offset(x, y)].value; }

private:
    size_t Offset(int x, int y) const {
        if (!Contains(x, y)) throw std::out_of_range("pixel outside the grid");
        return static_cast<size_t>(y) * width_ + x;
    }

    struct Cell {  // keeps Grid<bool> a plain array of bools, unlike std::vector<bool>
        T value;
    };

    int width_, height_;
    std::vector<Cell> cells_;
};

using IndexedImage = Grid<uint8_t>;
using RgbImage = Grid<Rgb>;

// An 8-bit picture: its pixels index into its palette.
struct PalettePicture {
    Palette palette;
    IndexedImage pixels;
};

}  // namespace artgen
