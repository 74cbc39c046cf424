// The packed form of embedded resources: every kind of content comes back as it was, the launcher's
// own layout packs small, and the unpacker refuses a damaged stream without reading or writing past
// either buffer.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "formats/Packed.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Since 37 is odd, the values within a period all differ as long as it has at most 256 bytes:
// period 3 gives 1, 38, 75, 1, 38 and so on. In a longer period they start over after 256 bytes.
Bytes Periodic(std::size_t size, std::size_t period) {
    Bytes b(size);
    for (std::size_t i = 0; i < size; ++i) b[i] = std::uint8_t((i % period) * 37 + 1);
    return b;
}

// The standard fixes the output of mt19937 for a given seed, so a failure repeats with the same
// bytes on the next run.
Bytes Noise(std::size_t size, unsigned seed) {
    std::mt19937 random(seed);
    Bytes b(size);
    for (auto& v : b) v = std::uint8_t(random());
    return b;
}

// Noise with copies of its own earlier parts at a given distance: matches that far back.
Bytes EchoAt(std::size_t distance) {
    // For distance 65535 this makes 65835 bytes, the last 300 repeating the first 300. The two
    // distances tested lie on either side of the largest number that two bytes can hold.
    Bytes b = Noise(distance + 300, 7);
    for (std::size_t i = 0; i < 300; ++i) b[distance + i] = b[i];
    return b;
}

// The buffer gets its final size before the call, and a size one off either way is refused below,
// so callers pass the original's length. A refusal is reported here and the caller's comparison
// still runs.
Bytes Unpacked(const Bytes& packed, std::size_t size) {
    Bytes out(size);
    EXPECT_TRUE(formats::Unpack(packed, out));
    return out;
}

TEST(Packed, EveryKindOfContentComesBackAsItWas) {
    const struct {
        const char* what;
        Bytes bytes;
    } cases[] = {
        {"nothing", {}},
        {"one byte", {42}},
        {"shorter than a copy", {1, 2, 3, 4}},
        {"one long run", Bytes(100000, 0xAB)},
        {"period 2", Periodic(5000, 2)},
        {"period 3", Periodic(5000, 3)},
        {"period 7", Periodic(5000, 7)},
        {"a picture row's period", Periodic(20000, 636)},
        {"noise: literals longer than 15 + 255", Noise(70000, 1)},
        {"a match 65535 back", EchoAt(65535)},
        {"no match 65536 back", EchoAt(65536)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes packed = formats::Pack(c.bytes);
        EXPECT_EQ(Unpacked(packed, c.bytes.size()), c.bytes);
    }
}

TEST(Packed, RunsPackSmall) {
    EXPECT_LT(formats::Pack(Bytes(100000, 7)).size(), 500u);
    EXPECT_LT(formats::Pack(Periodic(100000, 636)).size(), 3000u);
}

TEST(Packed, TheLaunchersLayoutPacksToASixthAndBack) {
    std::ifstream in(LAYOUT_STREAM, std::ios::binary);
    ASSERT_TRUE(in) << LAYOUT_STREAM;
    const Bytes layout{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const Bytes packed = formats::Pack(layout);
    // Multiplying keeps integer division from rounding the ratio: 100 bytes would have to pack
    // into 16, as 17 * 6 is already 102.
    EXPECT_LT(packed.size() * 6, layout.size());
    EXPECT_EQ(Unpacked(packed, layout.size()), layout);
}

TEST(Packed, ADamagedStreamIsRefused) {
    const Bytes original = Periodic(3000, 5);
    const Bytes packed = formats::Pack(original);
    Bytes out(original.size());
    const struct {
        const char* what;
        Bytes packed;
        std::size_t size;
    } cases[] = {
        {"cut short", Bytes(packed.begin(), packed.end() - 1), original.size()},
        {"cut after a token", Bytes(packed.begin(), packed.begin() + 1), original.size()},
        {"one byte more",
         [&] {
             // The extra zero follows a complete stream, so this case differs from a good one only
             // by what is left over at the end.
             Bytes b = packed;
             b.push_back(0);
             return b;
         }(),
         original.size()},
        {"a smaller place", packed, original.size() - 1},
        {"a larger place", packed, original.size() + 1},
        {"a copy from before the start", {0x10, 'a', 2, 0, 0x00}, 5},
        {"a copy from no distance", {0x10, 'a', 0, 0, 0x00}, 5},
        {"a copy past the place", {0x1F, 'a', 1, 0, 255, 255, 0x00}, 5},
        {"literals past the input", {0xF0, 255, 255}, 1000},
        {"a last sequence with a copy length", {0x11, 'a'}, 1},
        {"empty for something", {}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The place has exactly the case's size, and only the refusal is checked, not what the
        // place holds afterwards.
        Bytes place(c.size);
        EXPECT_FALSE(formats::Unpack(c.packed, place));
    }
}

}  // namespace
