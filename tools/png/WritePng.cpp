// PNG output over zlib alone: the rows are filtered with "Sub" (runs of one colour become zeros)
// and deflated in one go. zlib comes with FreeType's development files, which the build needs
// anyway, so saving a picture needs no package of its own.
#include "tools/png/WritePng.h"

#include <zlib.h>

#include <cstdio>
#include <vector>

namespace tools {
namespace {

using Bytes = std::vector<unsigned char>;

void PutBigEndian(Bytes& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<unsigned char>(value >> shift));
}

// A chunk: length, type, data, and the CRC of type and data.
void PutChunk(Bytes& out, const char (&type)[5], const Bytes& data) {
    PutBigEndian(out, static_cast<std::uint32_t>(data.size()));
    const std::size_t typeAt = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    const uLong crc = crc32(0, out.data() + typeAt, static_cast<uInt>(4 + data.size()));
    PutBigEndian(out, static_cast<std::uint32_t>(crc));
}

Bytes Header(int width, int height) {
    Bytes ihdr;
    PutBigEndian(ihdr, static_cast<std::uint32_t>(width));
    PutBigEndian(ihdr, static_cast<std::uint32_t>(height));
    ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});  // 8 bits per sample, RGB, deflate, adaptive, no interlace
    return ihdr;
}

// Every row as filter type 1 ("Sub"): each byte minus the same sample of the pixel to its left.
Bytes FilteredRows(int width, int height, const std::function<std::uint32_t(int, int)>& pixel) {
    Bytes rows;
    rows.reserve(std::size_t(height) * (1 + std::size_t(width) * 3));
    for (int y = 0; y < height; ++y) {
        rows.push_back(1);
        std::uint32_t left = 0;
        for (int x = 0; x < width; ++x) {
            const std::uint32_t p = pixel(x, y);
            for (int shift = 16; shift >= 0; shift -= 8)
                rows.push_back(static_cast<unsigned char>((p >> shift) - (left >> shift)));
            left = p;
        }
    }
    return rows;
}

bool Deflate(const Bytes& raw, Bytes& packed) {
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    packed.resize(size);
    if (compress2(packed.data(), &size, raw.data(), static_cast<uLong>(raw.size()), Z_BEST_COMPRESSION) !=
        Z_OK)
        return false;
    packed.resize(size);
    return true;
}

}  // namespace

bool WritePng(const std::string& path, int width, int height,
              const std::function<std::uint32_t(int, int)>& pixel) {
    if (width <= 0 || height <= 0) return false;
    Bytes packed;
    if (!Deflate(FilteredRows(width, height, pixel), packed)) return false;
    Bytes file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    PutChunk(file, "IHDR", Header(width, height));
    PutChunk(file, "IDAT", packed);
    PutChunk(file, "IEND", {});
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) return false;
    const bool written = std::fwrite(file.data(), 1, file.size(), out) == file.size();
    return (std::fclose(out) == 0) && written;
}

}  // namespace tools
