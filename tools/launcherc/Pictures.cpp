// Decoding PNG and BMP files to RGBA, and encoding them as the launcher's palette pictures and icon.
// Every size, offset and count a header gives is checked against the file before it is used.
#include "tools/launcherc/Pictures.h"

#include <png.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <numeric>
#include <optional>
#include <tuple>

#include "formats/Dib.h"
#include "tools/artgen/banner.h"
#include "tools/artgen/bmp_encode.h"
#include "tools/artgen/colour_space.h"
#include "tools/artgen/glyphs.h"
#include "win/Icons.h"

namespace launcherc {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// With both sides at most 4096, a picture has at most 16,777,216 pixels, or 64 MiB as Rgba, so the
// size products further down stay far from overflowing.
constexpr int kMaxSide = 4096;  // larger files are no launcher pictures, whatever they hold
constexpr std::uint8_t kBackgroundEntry = 1;
constexpr int kFirstOwnEntry = 2, kOwnEntries = 14;  // entries 2 to 15

// DecodePng lets libpng write straight into an array of these, so the four bytes must stay in this
// order with nothing added between or after them.
struct Rgba {
    std::uint8_t r = 0, g = 0, b = 0, a = 255;
};

struct RgbaImage {
    int width = 0, height = 0;
    std::vector<Rgba> pixels;  // rows top to bottom
    // The coordinates are not checked: callers keep x below width and y below height.
    Rgba& At(int x, int y) { return pixels[std::size_t(y) * width + x]; }
};

Bytes ReadBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw PictureError("cannot be read");
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The length is compared first, so a file shorter than the magic, even an empty one, simply does
// not match.
bool StartsWith(const Bytes& bytes, std::initializer_list<std::uint8_t> magic) {
    return bytes.size() >= magic.size() && std::equal(magic.begin(), magic.end(), bytes.begin());
}

// Four bytes are enough to choose the decoder; whether the file really is a PNG is settled by
// libpng in BeginPng.
bool IsPng(const Bytes& bytes) { return StartsWith(bytes, {0x89, 'P', 'N', 'G'}); }
bool IsBmp(const Bytes& bytes) { return StartsWith(bytes, {'B', 'M'}); }

// The parameters are 64 bits wide so that libpng's unsigned sizes arrive unwrapped: a width of
// 3,000,000,000 is refused as too large instead of turning negative.
void CheckSize(std::int64_t width, std::int64_t height) {
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide)
        throw PictureError("has an unusable size (" + std::to_string(width) + "x" + std::to_string(height) +
                           ")");
}

// --- PNG: libpng's simplified interface converts every depth and colour type to RGBA -------------

// The header read, nothing decoded: the image must be freed (png_image_free) unless it is finished.
png_image BeginPng(const Bytes& bytes) {
    // libpng wants a zeroed structure with its version set before the first call. The image goes
    // on reading from the caller's bytes, so these must outlive it.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()))
        throw PictureError(std::string("is not a PNG libpng can read: ") + image.message);
    return image;
}

Size PngSize(const Bytes& bytes) {
    png_image image = BeginPng(bytes);
    // The image is freed before CheckSize, which may throw; the other way round, a refused size
    // would leak libpng's state.
    png_image_free(&image);
    CheckSize(image.width, image.height);
    return {int(image.width), int(image.height)};
}

RgbaImage DecodePng(const Bytes& bytes) {
    // The size is checked in a pass of its own, so the pixel array is not allocated for a header
    // that claims too much. Then the file is opened a second time for decoding.
    const Size size = PngSize(bytes);
    png_image image = BeginPng(bytes);
    // The format must be set between begin and finish. It makes libpng deliver 8 bits per channel
    // with alpha, whatever the file stores, which is what Rgba holds.
    image.format = PNG_FORMAT_RGBA;
    RgbaImage out{size.width, size.height,
                  std::vector<Rgba>(std::size_t(size.width) * std::size_t(size.height))};
    // A row stride of 0 means tightly packed rows, matching the vector. No background colour is
    // needed because alpha is kept. Finishing also releases the image, so no png_image_free
    // follows.
    if (!png_image_finish_read(&image, nullptr, out.pixels.data(), 0, nullptr))
        throw PictureError(std::string("is a damaged PNG: ") + image.message);
    return out;
}

// --- BMP: uncompressed 1, 4, 8, 16, 24 and 32 bits per pixel, bit fields for 16 and 32 -----------

constexpr std::size_t kFileHeader = 14;
constexpr std::uint32_t kInfoHeader = 40, kLargestHeader = 124;  // BITMAPINFOHEADER to BITMAPV5HEADER

// Reads a little-endian number of up to four bytes, highest byte first: 36 00 00 00 in hexadecimal
// gives 54. The bounds test subtracts from the file size instead of adding to the offset, so a
// huge offset cannot wrap round and pass.
std::uint32_t Le(const Bytes& b, std::size_t at, int size) {
    if (at > b.size() || std::size_t(size) > b.size() - at) throw PictureError("is a truncated BMP");
    std::uint32_t v = 0;
    for (int i = size - 1; i >= 0; --i) v = (v << 8) | b[at + std::size_t(i)];
    return v;
}

// The fields as decoding needs them: the height is positive and its sign is kept in bottomUp,
// pixelOffset counts from the start of the file, and colours is 0 when the table has its full
// length. The masks stay 0 at depths that do not use them.
struct BmpHeader {
    std::size_t pixelOffset, headerSize;
    std::uint32_t compression, colours;
    int width, height, bits;
    bool bottomUp;
    std::array<std::uint32_t, 3> masks{};
};

std::size_t BmpStride(const BmpHeader& h) {
    // Rows are padded to a multiple of four bytes. Three pixels of 24 bits are 72 bits: (72 + 31)
    // / 32 is 3, times 4 is 12 bytes, of which 9 hold pixels.
    return (std::size_t(h.width) * std::size_t(h.bits) + 31) / 32 * 4;
}

void ReadBmpMasks(const Bytes& b, BmpHeader& h) {
    const bool fields = h.compression == 3 && (h.bits == 16 || h.bits == 32);
    // Bit fields are accepted at 16 and 32 bits only; with another depth the same compression
    // value is refused like real compression.
    if (h.compression != 0 && !fields)
        throw PictureError("is a compressed BMP; save it uncompressed or as PNG");
    // The masks begin at byte 54, right after the first 40 bytes of the header. Longer headers
    // keep them as fields at that same place, so headerSize plays no part. Without bit fields, 16
    // bits mean five per channel and 32 bits mean eight.
    if (fields)
        for (std::size_t i = 0; i < 3; ++i) h.masks[i] = Le(b, kFileHeader + kInfoHeader + 4 * i, 4);
    else if (h.bits == 16)
        h.masks = {0x7C00, 0x03E0, 0x001F};
    else if (h.bits == 32)
        h.masks = {0xFF0000, 0x00FF00, 0x0000FF};
}

BmpHeader ReadBmpHeader(const Bytes& b) {
    BmpHeader h{};
    h.pixelOffset = Le(b, 10, 4);
    h.headerSize = Le(b, 14, 4);
    if (h.headerSize < kInfoHeader)
        throw PictureError("is a BMP of an old kind (OS/2); save it as a Windows BMP or PNG");
    if (h.headerSize > kLargestHeader)
        throw PictureError("is a BMP with a header of " + std::to_string(h.headerSize) + " bytes (at most " +
                           std::to_string(kLargestHeader) + ")");
    // Both are signed in the file: a positive height means the rows run from bottom to top, a
    // negative one from top to bottom.
    const auto width = std::int32_t(Le(b, 18, 4)), height = std::int32_t(Le(b, 22, 4));
    h.bottomUp = height > 0;
    // The smallest 32-bit number has no positive counterpart of its type, so it is passed as 0 and
    // refused. The other heights are checked by their absolute value, before being narrowed to
    // int.
    CheckSize(width, height == INT32_MIN ? 0 : std::abs(std::int64_t(height)));
    h.width = width;
    h.height = int(std::abs(std::int64_t(height)));
    h.bits = int(Le(b, 28, 2));
    h.compression = Le(b, 30, 4);
    h.colours = Le(b, 46, 4);
    if (h.bits != 1 && h.bits != 4 && h.bits != 8 && h.bits != 16 && h.bits != 24 && h.bits != 32)
        throw PictureError("is a BMP of " + std::to_string(h.bits) + " bits per pixel");
    // This must come after bits and compression are read and the depth is known to be supported,
    // as the masks depend on both.
    ReadBmpMasks(b, h);
    // The offset is tested first, so the subtraction cannot go below zero. After this, all pixel
    // rows are known to lie within the file; the colour table is not covered and is checked on
    // reading, in TableColour.
    if (h.pixelOffset > b.size() || BmpStride(h) * std::size_t(h.height) > b.size() - h.pixelOffset)
        throw PictureError("is a truncated BMP");
    return h;
}

// A bit-field channel scaled to 0-255.
std::uint8_t Channel(std::uint32_t value, std::uint32_t mask) {
    // A mask of 0 has no lowest set bit, and the loop below would not end.
    if (mask == 0) return 0;
    for (; !(mask & 1); mask >>= 1) value >>= 1;
    // Once shifted, the mask equals the channel's highest value. With mask 0x03E0 and value 0x0200
    // both move five places, to 31 and 16, and 16 * 255 / 31 gives 131. The product is taken in 64
    // bits because a wide mask would overflow 32.
    return std::uint8_t(std::uint64_t(value & mask) * 255 / mask);
}

Rgba TableColour(const Bytes& b, const BmpHeader& h, std::uint32_t index) {
    // A count of 0 stands for the full table: 16 entries at 4 bits per pixel.
    const std::uint32_t entries = h.colours ? h.colours : 1u << h.bits;
    if (index >= entries) throw PictureError("is a BMP whose pixels name colours its table lacks");
    // The table follows the header and has four bytes per entry, stored blue, green, red and one
    // unused. With a 40-byte header, entry 2 starts at 14 + 40 + 8 = 62.
    const std::size_t at = kFileHeader + h.headerSize + 4 * std::size_t(index);
    return {std::uint8_t(Le(b, at + 2, 1)), std::uint8_t(Le(b, at + 1, 1)), std::uint8_t(Le(b, at, 1)), 255};
}

Rgba BmpPixel(const Bytes& b, const BmpHeader& h, std::size_t row, int x) {
    if (h.bits <= 8) {
        const std::size_t bit = std::size_t(x) * std::size_t(h.bits);
        const std::uint32_t byte = Le(b, row + bit / 8, 1);
        // The leftmost pixel sits in the highest bits of its byte. At 4 bits per pixel, x = 1
        // gives bit 4 and a shift of 0, so the byte 0xA3 yields index 3; x = 0 shifts by 4 and
        // yields 10.
        const std::uint32_t index = (byte >> (8 - std::size_t(h.bits) - bit % 8)) & ((1u << h.bits) - 1);
        return TableColour(b, h, index);
    }
    if (h.bits == 24) {
        const std::size_t at = row + 3 * std::size_t(x);
        return {std::uint8_t(Le(b, at + 2, 1)), std::uint8_t(Le(b, at + 1, 1)), std::uint8_t(Le(b, at, 1)),
                255};
    }
    // Only 16 and 32 bits are left here, read as one number of two or four bytes. Bits outside the
    // three masks are ignored, so a BMP comes out fully opaque even if it stores alpha.
    const std::uint32_t v = Le(b, row + std::size_t(x) * std::size_t(h.bits / 8), h.bits / 8);
    return {Channel(v, h.masks[0]), Channel(v, h.masks[1]), Channel(v, h.masks[2]), 255};
}

RgbaImage DecodeBmp(const Bytes& b) {
    const BmpHeader h = ReadBmpHeader(b);
    RgbaImage out{h.width, h.height, std::vector<Rgba>(std::size_t(h.width) * std::size_t(h.height))};
    for (int y = 0; y < h.height; ++y) {
        // RgbaImage runs from top to bottom, so for a bottom-up file the first row is taken from
        // the end: with 10 rows, y = 0 reads stored row 9.
        const std::size_t row = h.pixelOffset + BmpStride(h) * std::size_t(h.bottomUp ? h.height - 1 - y : y);
        for (int x = 0; x < h.width; ++x) out.At(x, y) = BmpPixel(b, h, row, x);
    }
    return out;
}

constexpr const char* kNoPicture = "is neither a PNG nor a BMP file";

// Runs the same header checks as decoding does, so an unusable size or an unsupported kind of BMP
// is refused before memory for pixels is taken.
Size HeaderSize(const Bytes& bytes) {
    if (IsPng(bytes)) return PngSize(bytes);
    if (IsBmp(bytes)) {
        const BmpHeader h = ReadBmpHeader(bytes);
        return {h.width, h.height};
    }
    throw PictureError(kNoPicture);
}

RgbaImage Decode(const Bytes& bytes) {
    if (IsPng(bytes)) return DecodePng(bytes);
    if (IsBmp(bytes)) return DecodeBmp(bytes);
    throw PictureError(kNoPicture);
}

// --- Palette pictures -------------------------------------------------------------------------------

bool SameColour(Rgba a, Rgb b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

// An 8-bit BMP that the launcher reads and that already keeps the artwork's rule for this window colour
// goes in unchanged.
bool KeepsPaletteRule(const Bytes& b, Rgb window) {
    std::optional<formats::DibView> view;
    try {
        view = formats::ReadDibInPlace(b);
    } catch (const formats::DibError&) {
        return false;
    }
    // A shorter table is refused even if the pixels would fit it, and the test also makes sure
    // that entry 1 exists for the next line.
    if (!view || view->palette.size() != 256) return false;
    const formats::RGBQUAD background = view->palette[kBackgroundEntry];
    if (Rgb{background.rgbRed, background.rgbGreen, background.rgbBlue} != window) return false;
    for (int y = 0; y < view->height; ++y) {
        // The step is multiplied as a signed number, so rows stored in either direction can be
        // walked.
        const std::uint8_t* row = view->top + std::ptrdiff_t(y) * view->rowStep;
        // Indices 1 to 15 pass. A single pixel using entry 0 or one of 16 to 255 sends the whole
        // picture through the reduction instead.
        if (!std::all_of(row, row + view->width, [](std::uint8_t i) {
                return i >= kBackgroundEntry && i < kFirstOwnEntry + kOwnEntries;
            }))
            return false;
    }
    return true;
}

// One of a picture's colours, with the number of its pixels.
struct WeightedColour {
    Rgb rgb;
    artgen::Lab lab;
    double weight = 0;
};
using Colours = std::vector<WeightedColour>;

double Axis(const artgen::Lab& c, int axis) { return axis == 0 ? c.L : axis == 1 ? c.a : c.b; }

double SquaredDistance(const artgen::Lab& x, const artgen::Lab& y) {
    const double dL = x.L - y.L, da = x.a - y.a, db = x.b - y.b;
    return dL * dL + da * da + db * db;
}

// The box must not be empty, as the weights would add up to 0 and the division give no number.
// PictureColours counts at least one pixel per colour, and Split leaves neither part empty.
artgen::Lab Mean(const Colours& box) {
    artgen::Lab sum;
    double weight = 0;
    for (const WeightedColour& c : box) {
        sum.L += c.weight * c.lab.L, sum.a += c.weight * c.lab.a, sum.b += c.weight * c.lab.b;
        weight += c.weight;
    }
    return {sum.L / weight, sum.a / weight, sum.b / weight};
}

// Weighted by pixels, so a large area slightly off its mean can outweigh a few pixels that are far
// off.
double SquaredError(const Colours& box) {
    const artgen::Lab mean = Mean(box);
    return std::accumulate(box.begin(), box.end(), 0.0, [&](double sum, const WeightedColour& c) {
        return sum + c.weight * SquaredDistance(c.lab, mean);
    });
}

// The box split across its widest axis where half its pixels lie on each side.
std::pair<Colours, Colours> Split(Colours box) {
    const artgen::Lab mean = Mean(box);
    std::array<double, 3> spread{};
    for (const WeightedColour& c : box)
        for (int axis = 0; axis < 3; ++axis)
            spread[std::size_t(axis)] += c.weight * std::pow(Axis(c.lab, axis) - Axis(mean, axis), 2);
    // The widest axis is the one with the largest weighted sum of squared deviations, not the one
    // with the greatest range, so a few stray pixels do not choose it.
    const int axis = int(std::ranges::max_element(spread) - spread.begin());
    std::ranges::sort(box, [axis](const WeightedColour& x, const WeightedColour& y) {
        const double a = Axis(x.lab, axis), b = Axis(y.lab, axis);
        // Colours equal on the axis are ordered by their RGB values, so the same picture splits
        // the same way whatever sort does with ties.
        return a != b ? a < b : std::tie(x.rgb.r, x.rgb.g, x.rgb.b) < std::tie(y.rgb.r, y.rgb.g, y.rgb.b);
    });
    const double half = std::accumulate(box.begin(), box.end(), 0.0,
                                        [](double sum, const WeightedColour& c) { return sum + c.weight; }) /
                        2;
    // Starting at 1 and stopping before the last colour leaves something on both sides, given at
    // least two colours. Weights 5, 1, 1, 1 have half 4 and split after the first; weights 1, 1,
    // 1, 1 have half 2 and split after the second.
    std::size_t at = 1;
    for (double below = box[0].weight; at + 1 < box.size() && below + box[at].weight <= half; ++at)
        below += box[at].weight;
    return {Colours(box.begin(), box.begin() + std::ptrdiff_t(at)),
            Colours(box.begin() + std::ptrdiff_t(at), box.end())};
}

// Median cut weighted by pixels: the box that strays most from its mean is split until there are as
// many boxes as entries.
std::vector<artgen::Lab> MedianCut(const Colours& colours, std::size_t entries) {
    // The two vectors run in parallel: errors[i] belongs to boxes[i].
    std::vector<Colours> boxes{colours};
    std::vector<double> errors{SquaredError(colours)};
    while (boxes.size() < entries) {
        const std::size_t worst = std::size_t(std::ranges::max_element(errors) - errors.begin());
        if (errors[worst] <= 0) break;
        // Split needs two colours or more. CandidateTables calls this with more colours than
        // entries, so while boxes are still missing some box holds several colours, and such a box
        // has the largest error.
        auto [lower, upper] = Split(std::move(boxes[worst]));
        // The error is computed before the box is moved from, and the lower part takes the slot
        // that the split emptied.
        errors[worst] = SquaredError(lower), boxes[worst] = std::move(lower);
        errors.push_back(SquaredError(upper)), boxes.push_back(std::move(upper));
    }
    std::vector<artgen::Lab> means;
    for (const Colours& box : boxes) means.push_back(Mean(box));
    return means;
}

// On a tie the earlier centre wins, which keeps the assignment from flipping between equal centres
// in Refine.
std::size_t NearestCentre(const std::vector<artgen::Lab>& centres, const artgen::Lab& colour) {
    std::size_t nearest = 0;
    for (std::size_t i = 1; i < centres.size(); ++i)
        if (SquaredDistance(centres[i], colour) < SquaredDistance(centres[nearest], colour)) nearest = i;
    return nearest;
}

// Lloyd's refinement: each colour goes to its nearest mean, each mean moves to its colours' pixels.
void Refine(const Colours& colours, std::vector<artgen::Lab>& centres) {
    constexpr int kRounds = 16;
    // The starting owner is one past the last centre, so the first round counts as a move and the
    // means are computed at least once.
    std::vector<std::size_t> owner(colours.size(), centres.size());
    for (int round = 0; round < kRounds; ++round) {
        bool moved = false;
        std::vector<artgen::Lab> sums(centres.size());
        std::vector<double> weights(centres.size(), 0);
        for (std::size_t i = 0; i < colours.size(); ++i) {
            const std::size_t nearest = NearestCentre(centres, colours[i].lab);
            moved |= nearest != owner[i];
            owner[i] = nearest;
            const WeightedColour& c = colours[i];
            sums[nearest].L += c.weight * c.lab.L, sums[nearest].a += c.weight * c.lab.a;
            sums[nearest].b += c.weight * c.lab.b, weights[nearest] += c.weight;
        }
        // If no colour changed its owner, the centres already are the means of their colours and
        // further rounds would change nothing; otherwise kRounds ends the loop.
        if (!moved) return;
        // A centre that no colour chose keeps its place, since its weight of 0 cannot be divided
        // by.
        for (std::size_t c = 0; c < centres.size(); ++c)
            if (weights[c] > 0)
                centres[c] = {sums[c].L / weights[c], sums[c].a / weights[c], sums[c].b / weights[c]};
    }
}

// The colour the centres keep worst, and its squared distance to its nearest centre.
std::pair<std::size_t, double> Worst(const Colours& colours, const std::vector<artgen::Lab>& centres) {
    // Starting below 0 lets the first colour in even when it is matched exactly.
    std::pair<std::size_t, double> worst{0, -1};
    for (std::size_t i = 0; i < colours.size(); ++i)
        if (const double d = SquaredDistance(colours[i].lab, centres[NearestCentre(centres, colours[i].lab)]);
            d > worst.second)
            worst = {i, d};
    return worst;
}

// The centre whose pixels would lose least by going to their next nearest centre.
std::size_t CheapestCentre(const Colours& colours, const std::vector<artgen::Lab>& centres) {
    std::vector<double> loss(centres.size(), 0);
    for (const WeightedColour& c : colours) {
        // At least two centres are needed, or second keeps its huge starting value. A colour of 10
        // pixels at squared distances 4 and 9 adds 10 * (9 - 4) = 50 to its centre's loss; a
        // centre that serves no colour has loss 0 and is the first to be given up.
        double first = 1e300, second = 1e300;
        std::size_t nearest = 0;
        for (std::size_t i = 0; i < centres.size(); ++i) {
            const double d = SquaredDistance(c.lab, centres[i]);
            if (d < first)
                second = first, first = d, nearest = i;
            else if (d < second)
                second = d;
        }
        loss[nearest] += c.weight * (second - first);
    }
    return std::size_t(std::ranges::min_element(loss) - loss.begin());
}

// The weighted reduction keeps large areas; small details of their own colour can fall far from
// every entry. While it lowers the largest difference, the entry that serves its pixels least moves to
// the colour kept worst (and the entries settle again, when told).
void ReachOutliers(const Colours& colours, std::vector<artgen::Lab>& centres, bool settle) {
    for (int round = 0; round < kOwnEntries; ++round) {
        const auto [worst, distance] = Worst(colours, centres);
        // The move is tried on a copy and taken over only if the largest distance really falls. A
        // failed try leaves the centres as they were and ends the search, because the next round
        // would repeat it.
        std::vector<artgen::Lab> trial = centres;
        trial[CheapestCentre(colours, centres)] = colours[worst].lab;
        if (settle) Refine(colours, trial);
        if (Worst(colours, trial).second >= distance) return;
        centres = std::move(trial);
    }
}

std::vector<Rgb> ToRgb(const std::vector<artgen::Lab>& centres) {
    std::vector<Rgb> entries;
    for (const artgen::Lab& centre : centres) entries.push_back(artgen::ToRgb(centre));
    return entries;
}

// Tables of the picture's own entries: its colours themselves when they are few enough, else
// reductions in CIELAB that weight each colour by its pixels (median cut, then refined), which keep
// the large areas of a colour much closer than a reduction over the distinct colours alone; two ways
// of reaching the colours they keep worst, of which the picture takes the better.
std::vector<std::vector<Rgb>> CandidateTables(const Colours& colours) {
    // With 14 colours or fewer there is nothing to reduce, and the entries are exact. A picture
    // that is all background gives one empty table.
    if (colours.size() <= std::size_t(kOwnEntries)) {
        std::vector<Rgb> entries;
        for (const WeightedColour& c : colours) entries.push_back(c.rgb);
        return {entries};
    }
    std::vector<artgen::Lab> centres = MedianCut(colours, kOwnEntries);
    Refine(colours, centres);
    // Both candidates start from the same refined centres: the first keeps its moved entries
    // exactly on the outliers, the second lets all entries settle after a move. ToPalettePicture
    // chooses between them.
    std::vector<artgen::Lab> settled = centres;
    ReachOutliers(colours, centres, false);
    ReachOutliers(colours, settled, true);
    return {ToRgb(centres), ToRgb(settled)};
}

// Alpha is cut at the middle, not blended: 127 becomes background, while 128 is drawn as the full
// colour.
bool IsBackground(Rgba p, Rgb window) { return p.a < 128 || SameColour(p, window); }

// Alpha is left out, so the same colour at alpha 200 and 255 is one colour. Red 18, green 52, blue
// 86 give 0x123456.
std::uint32_t Key(Rgba p) { return std::uint32_t(p.r) << 16 | std::uint32_t(p.g) << 8 | p.b; }

Colours PictureColours(const RgbaImage& image, Rgb window) {
    // The map is ordered by key, so the colours come out in the same order wherever their pixels
    // lie, and so does everything derived from that order.
    std::map<std::uint32_t, double> pixels;
    for (const Rgba& p : image.pixels)
        if (!IsBackground(p, window)) pixels[Key(p)] += 1;
    Colours colours;
    for (const auto& [key, count] : pixels) {
        const Rgb rgb{std::uint8_t(key >> 16), std::uint8_t(key >> 8), std::uint8_t(key)};
        colours.push_back({rgb, artgen::ToLab(rgb), count});
    }
    return colours;
}

// Each colour's entry: the nearest in CIEDE2000; the largest difference among them is reported.
std::map<std::uint32_t, std::uint8_t> AssignEntries(const Colours& colours, const std::vector<Rgb>& own,
                                                    ColourChange& largest) {
    std::vector<artgen::Lab> labs;
    // The entries are converted back from RGB, so the difference is measured to the colour that is
    // stored, including the rounding from the centre.
    for (Rgb c : own) labs.push_back(artgen::ToLab(c));
    std::map<std::uint32_t, std::uint8_t> entries;
    for (const WeightedColour& c : colours) {
        std::size_t best = 0;
        double bestDifference = 1e9;
        for (std::size_t i = 0; i < labs.size(); ++i)
            if (const double d = artgen::DeltaE2000(c.lab, labs[i]); d < bestDifference)
                best = i, bestDifference = d;
        // Positions in the own table count from 0 and palette entries from 2, so the last of 14
        // lands on entry 15.
        entries[Key({c.rgb.r, c.rgb.g, c.rgb.b})] = std::uint8_t(kFirstOwnEntry + best);
        if (bestDifference > largest.difference) largest = {c.rgb, own[best], bestDifference};
    }
    return entries;
}

// Transparent pixels and pixels of the window colour take entry 1; the others share entries 2-15.
artgen::PalettePicture ToPalettePicture(const RgbaImage& image, Rgb window, ColourChange& largest) {
    // The picture starts out filled with entry 1, so background pixels need no writing later.
    artgen::PalettePicture picture{{}, artgen::IndexedImage(image.width, image.height, kBackgroundEntry)};
    picture.palette.entries[0] = {255, 255, 255};
    picture.palette.entries[kBackgroundEntry] = window;
    const Colours colours = PictureColours(image, window);
    std::vector<Rgb> own;
    std::map<std::uint32_t, std::uint8_t> entries;
    for (const std::vector<Rgb>& table : CandidateTables(colours)) {
        ColourChange change;
        auto assigned = AssignEntries(colours, table, change);
        // The first table is taken as it comes; a later one must have a strictly smaller largest
        // difference. With 3.1 and then 2.4 the second wins, and on a tie the first stays. The
        // reported change thus belongs to the table used.
        if (!own.empty() && change.difference >= largest.difference) continue;
        own = table, entries = std::move(assigned), largest = change;
    }
    for (std::size_t i = 0; i < own.size(); ++i) picture.palette.entries[kFirstOwnEntry + i] = own[i];
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            if (const Rgba p = image.pixels[std::size_t(y) * std::size_t(image.width) + std::size_t(x)];
                !IsBackground(p, window))
                picture.pixels.At(x, y) = entries.at(Key(p));
    return picture;
}

// --- Icon -------------------------------------------------------------------------------------------

constexpr int kIconSide = 32;

// The differences are taken as int, so they may be negative, and the sum is at most 3 * 255 * 255
// = 195,075.
int Distance(Rgb a, Rgb b) {
    const int dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b;
    return dr * dr + dg * dg + db * db;
}

// The result is a position in kStandardColours, the earliest one when several are equally near.
std::uint8_t NearestStandardColour(Rgb colour) {
    const auto nearest =
        std::ranges::min_element(artgen::kStandardColours, {}, [&](Rgb c) { return Distance(c, colour); });
    return std::uint8_t(nearest - artgen::kStandardColours.begin());
}

// EncodeIcon walks 32x32 pixels without looking at the image's own size, so this check must come
// before it.
void CheckIconSize(Size size) {
    if (size.width != kIconSide || size.height != kIconSide)
        throw PictureError("must be 32x32 pixels for the icon (it is " + std::to_string(size.width) + "x" +
                           std::to_string(size.height) + ")");
}

Bytes EncodeIcon(const RgbaImage& image) {
    artgen::IndexedImage colours(kIconSide, kIconSide, 0);
    artgen::Grid<bool> transparent(kIconSide, kIconSide, false);
    for (int y = 0; y < kIconSide; ++y)
        for (int x = 0; x < kIconSide; ++x) {
            const Rgba p = image.pixels[std::size_t(y) * kIconSide + std::size_t(x)];
            // A transparent pixel is set in the mask and keeps colour index 0; there is no partial
            // transparency.
            if (p.a < 128)
                transparent.At(x, y) = true;
            else
                colours.At(x, y) = NearestStandardColour({p.r, p.g, p.b});
        }
    return artgen::EncodeIcon(colours, transparent);
}

}  // namespace

PictureSource PictureFromBytes(Bytes bytes) {
    // The size is read before the bytes are moved into the result. It also throws for a file that
    // is no usable PNG or BMP, so a PictureSource made here has had its header checked.
    const Size size = HeaderSize(bytes);
    return {std::move(bytes), size};
}

PictureSource OpenPicture(const fs::path& file) { return PictureFromBytes(ReadBytes(file)); }

LayoutPicture MakeLayoutPicture(const PictureSource& source, Rgb window) {
    // A picture kept as it is reports no change, with a difference of 0.
    if (KeepsPaletteRule(source.bytes, window)) return {source.size, source.bytes, {}};
    LayoutPicture picture{source.size, {}, {}};
    // ToPalettePicture fills in largestChange as it goes, so the field is complete only after this
    // statement.
    picture.bmp =
        artgen::EncodePaletteBmp(ToPalettePicture(Decode(source.bytes), window, picture.largestChange));
    return picture;
}

LayoutPicture DrawWordmarkBanner(const std::string& word, const std::string& fontPath, Rgb window, Rgb text) {
    artgen::PalettePicture banner = artgen::PaintBanner(fontPath, word);
    // Only entries 2 to 15 are recoloured. Entry 1 is replaced outright by the window colour
    // below, since recolouring would shift it towards the text colour.
    for (std::size_t i = kFirstOwnEntry; i < std::size_t{kFirstOwnEntry} + kOwnEntries; ++i)
        banner.palette.entries[i] = artgen::Recolour(banner.palette.entries[i], text);
    banner.palette.entries[kBackgroundEntry] = window;
    return {{banner.pixels.Width(), banner.pixels.Height()}, artgen::EncodePaletteBmp(banner), {}};
}

GlyphFiles DrawGlyphs(Rgb text) {
    artgen::GlyphStrip glyphs = artgen::PaintGlyphs();
    for (int y = 0; y < glyphs.colours.Height(); ++y)
        for (int x = 0; x < glyphs.colours.Width(); ++x)
            if (!glyphs.transparent.At(x, y))
                glyphs.colours.At(x, y) = artgen::Recolour(glyphs.colours.At(x, y), text);
    return {artgen::EncodeRgbBmp(glyphs.colours), artgen::EncodeBitBmp(glyphs.transparent)};
}

Bytes IconFromBytes(Bytes bytes) {
    // ICO is recognised first because PictureFromBytes knows only PNG and BMP. ParseIcon serves as
    // a test here: its result is dropped and the file's own bytes are returned.
    if (StartsWith(bytes, {0, 0, 1, 0})) {
        if (!win::ParseIcon(bytes))
            throw PictureError(
                "is an ICO file whose first image the launcher cannot read (4 or 8 bits per pixel, "
                "at most 256x256, with its mask)");
        return bytes;
    }
    const PictureSource source = PictureFromBytes(std::move(bytes));
    // The size comes from the header, so a picture of the wrong size is refused without being
    // decoded.
    CheckIconSize(source.size);
    return EncodeIcon(Decode(source.bytes));
}

Bytes ReadIcon(const fs::path& file) { return IconFromBytes(ReadBytes(file)); }

}  // namespace launcherc
