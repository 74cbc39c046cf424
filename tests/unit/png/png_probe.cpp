// png_probe: prints "WIDTH HEIGHT COLOURS" of a PNG file (the number of distinct colours), so that
// scripts can tell a real picture from an empty or one-coloured one. Usage: png_probe FILE.png
#include <cstdio>
#include <unordered_set>

#include "ReadPng.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: png_probe FILE.png\n");
        return 2;
    }
    auto picture = pngtest::ReadPng(argv[1]);
    if (!picture) {
        std::fprintf(stderr, "png_probe: %s is not a readable PNG\n", argv[1]);
        return 1;
    }
    std::unordered_set<std::uint32_t> colours(picture->pixels.begin(), picture->pixels.end());
    std::printf("%d %d %zu\n", picture->width, picture->height, colours.size());
    return 0;
}
