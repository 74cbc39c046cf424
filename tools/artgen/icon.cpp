// Paints the application icon back to front: system unit, monitor, the flat shape lying before it and
// the carton standing in front of everything.
#include "tools/artgen/icon.h"

#include <array>
#include <stdexcept>
#include <string_view>

namespace artgen {
namespace {

// Indices of the standard 16-colour table.
enum Colour : uint8_t {
    kBlack = 0,
    kMaroon = 1,
    kNavy = 4,
    kSilver = 7,
    kGrey = 8,
    kGreen = 10,
    kBlue = 12,
    kCyan = 14,
    kWhite = 15,
};

class IconCanvas {
public:
    IconCanvas() : image_{IndexedImage(32, 32, kBlack), Grid<bool>(32, 32, true)} {}

    void Dot(int x, int y, Colour c) {
        image_.colours.At(x, y) = c;
        image_.transparent.At(x, y) = false;
    }
    void Row(int y, int x0, int x1, Colour c) {
        for (int x = x0; x <= x1; ++x) Dot(x, y, c);
    }
    void Column(int x, int y0, int y1, Colour c) {
        for (int y = y0; y <= y1; ++y) Dot(x, y, c);
    }
    void Fill(int x0, int y0, int x1, int y1, Colour c) {
        for (int y = y0; y <= y1; ++y) Row(y, x0, x1, c);
    }
    IconImage Take() { return std::move(image_); }

private:
    IconImage image_;
};

// A silver box lit from the upper left: white edges there, grey ones inside the black outline of the
// lower right.
void RaisedBox(IconCanvas& c, int left, int top, int right, int bottom) {
    c.Fill(left, top, right, bottom, kSilver);
    c.Row(top, left, right - 1, kWhite);
    c.Column(left, top, bottom - 1, kWhite);
    c.Row(bottom - 1, left + 1, right - 1, kGrey);
    c.Column(right - 1, top + 1, bottom - 1, kGrey);
    c.Row(bottom, left, right, kBlack);
    c.Column(right, top, bottom, kBlack);
}

// Columns 7-29, rows 0-16: lit from the upper left, a blue screen in a black and navy frame.
void PaintMonitor(IconCanvas& c) {
    RaisedBox(c, 7, 0, 29, 14);
    c.Row(2, 10, 26, kBlack);  // the screen sits in the casing: shadow above and left ...
    c.Column(10, 2, 11, kBlack);
    c.Row(11, 11, 26, kNavy);  // ... and a navy lip below and right
    c.Column(26, 3, 11, kNavy);
    c.Fill(11, 3, 25, 10, kBlue);
    c.Row(4, 12, 13, kCyan);     // glint
    c.Dot(26, 12, kGreen);       // power light
    c.Row(15, 16, 20, kSilver);  // neck
    c.Row(16, 14, 22, kGrey);    // foot
}

// Columns 11-31, rows 15-27: a flat desktop case under the monitor.
void PaintSystemUnit(IconCanvas& c) {
    RaisedBox(c, 11, 15, 31, 27);
    c.Row(20, 17, 28, kBlack);  // drive slot
    c.Row(21, 17, 28, kWhite);
}

// Columns 20-28, rows 29-31: a small black flat shape with a white mark, lying in front of the case.
void PaintFlatShape(IconCanvas& c) {
    c.Row(29, 22, 28, kBlack);
    c.Row(30, 21, 27, kBlack);
    c.Row(31, 20, 26, kBlack);
    c.Row(30, 23, 24, kWhite);
}

// Columns 0-13, rows 9-31: a white carton with a navy-edged blue band, its flaps opened upward and a
// dark-red stroke on its shaded side. Letters: K black, W white, S silver, D grey, N navy, B blue,
// R dark red; '.' leaves what lies behind.
constexpr std::array<std::string_view, 23> kCarton{
    "KK.......KKK..",  //  9  flap tips
    "KWK.....KSSSK.",  // 10
    "KWWK...KSSSSSK",  // 11
    "KWWWK.KSSSSSK.",  // 12
    ".KWWWKDDDDDK..",  // 13  the open top, dark inside
    "KKKKKKKKKKSSK.",  // 14
    "KWWWWWWWWKSSSK",  // 15
    "KWWWWWWWWKSSSK",  // 16
    "KWWWWWWWWKSSSK",  // 17
    "KWWWWWWWWKSSSK",  // 18
    "KNNNNNNNNKNNSK",  // 19  band
    "KBBBBBBBBKBBNK",  // 20
    "KBBBBBBBBKBBNK",  // 21
    "KBBBBBBBBKBBNK",  // 22
    "KBBBBBBBBKBBNK",  // 23
    "KNNNNNNNNKNNSK",  // 24
    "KWWWWWWWWKSSSK",  // 25
    "KWWWWWWWWKSSRK",  // 26  stroke
    "KWWWWWWWWKSRSK",  // 27
    "KWWWWWWWWKRSSK",  // 28
    "KWWWWWWWWKSSSK",  // 29
    "KWWWWWWWWKSSK.",  // 30
    "KKKKKKKKKKKK..",  // 31
};

Colour FromLetter(char letter) {
    switch (letter) {
        case 'K':
            return kBlack;
        case 'W':
            return kWhite;
        case 'S':
            return kSilver;
        case 'D':
            return kGrey;
        case 'N':
            return kNavy;
        case 'B':
            return kBlue;
        case 'R':
            return kMaroon;
        default:
            throw std::logic_error("unknown letter in the carton picture");
    }
}

void PaintCarton(IconCanvas& c) {
    constexpr int kTop = 9;
    for (size_t row = 0; row < kCarton.size(); ++row)
        for (size_t column = 0; column < kCarton[row].size(); ++column)
            if (kCarton[row][column] != '.')
                c.Dot(static_cast<int>(column), kTop + static_cast<int>(row),
                      FromLetter(kCarton[row][column]));
}

}  // namespace

IconImage PaintIcon() {
    IconCanvas canvas;
    PaintSystemUnit(canvas);
    PaintMonitor(canvas);  // after the case: the monitor's foot stands on it
    PaintFlatShape(canvas);
    PaintCarton(canvas);
    return canvas.Take();
}

}  // namespace artgen
