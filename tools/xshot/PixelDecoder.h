// Turns the pixel values an X server reads back into 0x00RRGGBB through the root window's visual:
// TrueColor channels scaled to 8 bits, colormap cells looked up (8-bit PseudoColor screens). Shared
// by the screenshot tool and the end-to-end tests' screen reads.
#pragma once
#include <X11/Xlib.h>

#include <cstdint>
#include <vector>

namespace tools {

class PixelDecoder {
public:
    explicit PixelDecoder(Display* display) {
        XWindowAttributes root;
        XGetWindowAttributes(display, DefaultRootWindow(display), &root);
        visual_ = root.visual;
        if (visual_->c_class == TrueColor) return;
        cells_.resize(static_cast<std::size_t>(visual_->map_entries));
        for (std::size_t i = 0; i < cells_.size(); ++i) cells_[i].pixel = i;
        XQueryColors(display, root.colormap, cells_.data(), static_cast<int>(cells_.size()));
    }

    std::uint32_t operator()(unsigned long pixel) const {
        if (cells_.empty())
            return Channel(pixel, visual_->red_mask) << 16 | Channel(pixel, visual_->green_mask) << 8 |
                   Channel(pixel, visual_->blue_mask);
        if (pixel >= cells_.size()) return 0;
        const XColor& c = cells_[pixel];
        return std::uint32_t(c.red >> 8) << 16 | std::uint32_t(c.green >> 8) << 8 |
               std::uint32_t(c.blue >> 8);
    }

private:
    static std::uint32_t Channel(unsigned long pixel, unsigned long mask) {
        if (mask == 0) return 0;
        const int shift = __builtin_ctzl(mask);
        const unsigned long top = mask >> shift;
        return static_cast<std::uint32_t>((((pixel & mask) >> shift) * 255 + top / 2) / top);
    }

    const Visual* visual_ = nullptr;
    std::vector<XColor> cells_;
};

}  // namespace tools
