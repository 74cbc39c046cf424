// The hand cursor, drawn as a character picture: '#' black outline, 'o' white, ' ' transparent.
#include "tools/artgen/cursor.h"

#include <array>
#include <stdexcept>
#include <string_view>

namespace artgen {
namespace {

constexpr int kTop = 1;  // row of the picture's first line
// Columns 0-19 of rows 1-23.
constexpr std::array<std::string_view, 23> kHand{
    "      ###           ",  //  1  fingertip: the active point is its middle pixel, (7, 1)
    "     #ooo#          ",  //  2
    "     #ooo#          ",  //  3
    "     #ooo#          ",  //  4
    "     #ooo#          ",  //  5
    "     #ooo###        ",  //  6  folded middle finger
    "     #ooo#oo###     ",  //  7  folded ring finger
    "     #ooo#oo#oo###  ",  //  8  folded little finger
    "     #ooo#oo#oo#oo# ",  //  9
    "   ###ooo#oo#oo#oo# ",  // 10  thumb
    "  #oo#oooooooooooo# ",  // 11
    "  #ooo#ooooooooooo# ",  // 12
    "  #ooooooooooooooo# ",  // 13
    "   #oooooooooooooo# ",  // 14
    "   #oooooooooooooo# ",  // 15
    "    #ooooooooooooo# ",  // 16
    "    #oooooooooooo#  ",  // 17
    "     #ooooooooooo#  ",  // 18
    "     #oooooooooo#   ",  // 19
    "      #ooooooooo#   ",  // 20
    "      #ooooooooo#   ",  // 21
    "      #ooooooooo#   ",  // 22
    "      ###########   ",  // 23  cuff
};

}  // namespace

CursorImage PaintHandCursor() {
    CursorImage cursor{Grid<bool>(32, 32, false), Grid<bool>(32, 32, true), Hotspot{7, 1}};
    for (size_t row = 0; row < kHand.size(); ++row) {
        for (size_t column = 0; column < kHand[row].size(); ++column) {
            const char cell = kHand[row][column];
            if (cell == ' ') continue;
            if (cell != '#' && cell != 'o') throw std::logic_error("unknown cell in the hand picture");
            const int x = static_cast<int>(column), y = kTop + static_cast<int>(row);
            cursor.transparent.At(x, y) = false;
            cursor.white.At(x, y) = cell == 'o';
        }
    }
    return cursor;
}

}  // namespace artgen
