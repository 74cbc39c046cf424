// A toolkit program for comparison: FLTK 1.3 showing the launcher's first frame (the same rows the
// picture floor links in) in a named 635x298 window of fixed size. Built only when FLTK is there;
// ends when its window is closed.
#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_RGB_Image.H>
#include <FL/Fl_Window.H>

#include <cstdint>
#include <vector>

asm(".section .rodata\n"
    ".balign 64\n"
    "firstFrame:\n"
    ".incbin \"" FIRST_FRAME_FILE
    "\"\n"
    ".previous\n");
extern "C" const std::uint32_t firstFrame[];

namespace {

constexpr int kWidth = 635;
constexpr int kHeight = 298;

// FLTK takes pictures as R, G, B bytes.
std::vector<unsigned char> RgbBytes() {
    std::vector<unsigned char> rgb(std::size_t(kWidth) * kHeight * 3);
    for (std::size_t i = 0; i < std::size_t(kWidth) * kHeight; ++i) {
        rgb[i * 3] = (firstFrame[i] >> 16) & 0xFF;
        rgb[i * 3 + 1] = (firstFrame[i] >> 8) & 0xFF;
        rgb[i * 3 + 2] = firstFrame[i] & 0xFF;
    }
    return rgb;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<unsigned char> rgb = RgbBytes();
    Fl_RGB_Image picture(rgb.data(), kWidth, kHeight, 3);
    Fl_Window window(kWidth, kHeight, "fltk_window");
    Fl_Box box(0, 0, kWidth, kHeight);
    box.box(FL_NO_BOX);
    box.image(&picture);
    window.end();
    window.size_range(kWidth, kHeight, kWidth, kHeight);
    window.show(argc, argv);
    return Fl::run();
}
