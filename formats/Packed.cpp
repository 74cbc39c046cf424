// The packed form of embedded resources (see Packed.h).
#include "formats/Packed.h"

#include <algorithm>
#include <cstring>

namespace formats {

namespace {

constexpr std::size_t kMinCopy = 4;
constexpr std::size_t kMaxDistance = 65535;
constexpr int kHashBits = 16;
constexpr int kChainDepth = 16;
constexpr std::size_t kShortMove = 16;

std::uint32_t Hash(const std::uint8_t* p) {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return (v * 2654435761u) >> (32 - kHashBits);
}

void PutLength(std::vector<std::uint8_t>& out, std::size_t rest) {
    for (; rest >= 255; rest -= 255) out.push_back(255);
    out.push_back(std::uint8_t(rest));
}

void PutSequence(std::vector<std::uint8_t>& out, std::span<const std::uint8_t> literals, std::size_t distance,
                 std::size_t copy) {
    const std::size_t copyCode = copy ? copy - kMinCopy : 0;
    out.push_back(
        std::uint8_t(std::min<std::size_t>(literals.size(), 15) << 4 | std::min<std::size_t>(copyCode, 15)));
    if (literals.size() >= 15) PutLength(out, literals.size() - 15);
    out.insert(out.end(), literals.begin(), literals.end());
    if (!copy) return;
    out.push_back(std::uint8_t(distance));
    out.push_back(std::uint8_t(distance >> 8));
    if (copyCode >= 15) PutLength(out, copyCode - 15);
}

// Reads a nibble's length and its further bytes; false past the end.
bool GetLength(std::span<const std::uint8_t> in, std::size_t& at, std::size_t& length) {
    if (length != 15) return true;
    for (;;) {
        if (at >= in.size()) return false;
        const std::uint8_t more = in[at++];
        length += more;
        if (more != 255) return true;
    }
}

// Copies length bytes from distance back to to. A copy that overlaps what it writes repeats the
// distance's bytes: a run of one colour (from one back) is a fill, any other is doubled from the
// copy's own start, which holds whole periods.
// room is what the output has from to on. Most sequences are short: one 16-byte move does them,
// where the buffers have room for it (it may write past the copy, never past the output).
void Copy(std::uint8_t* to, std::size_t distance, std::size_t length, std::size_t room) {
    const std::uint8_t* from = to - distance;
    if (length <= kShortMove && distance >= kShortMove && room >= kShortMove) {
        std::memcpy(to, from, kShortMove);
    } else if (distance >= length) {
        std::memcpy(to, from, length);
    } else if (distance == 1) {
        std::memset(to, *from, length);
    } else {
        std::memcpy(to, from, distance);
        for (std::size_t done = distance; done < length;) {
            const std::size_t n = std::min(done, length - done);
            std::memcpy(to + done, to, n);
            done += n;
        }
    }
}

// The longest earlier match of at least kMinCopy bytes at i among the last kChainDepth places with
// the same hash (the nearest of equal length); 0 when there is none.
struct Match {
    std::size_t distance = 0, length = 0;
};
Match LongestMatch(std::span<const std::uint8_t> bytes, std::size_t i, std::int64_t candidate,
                   const std::vector<std::int64_t>& previous) {
    Match best;
    for (int depth = 0; candidate >= 0 && depth < kChainDepth && i - std::size_t(candidate) <= kMaxDistance;
         ++depth, candidate = previous[std::size_t(candidate)]) {
        const std::size_t from = std::size_t(candidate);
        std::size_t length = 0;
        while (i + length < bytes.size() && bytes[from + length] == bytes[i + length]) ++length;
        if (length >= kMinCopy && length > best.length) best = {i - from, length};
    }
    return best;
}

}  // namespace

// Greedy, with the longest of several earlier matches: fewer and longer sequences make the stream
// smaller and quicker to unpack, and packing happens once, at build time.
std::vector<std::uint8_t> Pack(std::span<const std::uint8_t> bytes) {
    std::vector<std::uint8_t> out;
    std::vector<std::int64_t> last(std::size_t(1) << kHashBits, -1), previous(bytes.size(), -1);
    std::size_t literalStart = 0, i = 0;
    // A copy may not reach the last bytes: the final sequence is literals only.
    const std::size_t end = bytes.size() > kMinCopy ? bytes.size() - kMinCopy : 0;
    auto remember = [&](std::size_t at) {
        const std::uint32_t h = Hash(&bytes[at]);
        previous[at] = last[h];
        last[h] = std::int64_t(at);
    };
    while (i < end) {
        const Match match = LongestMatch(bytes, i, last[Hash(&bytes[i])], previous);
        if (!match.length) {
            remember(i++);
            continue;
        }
        PutSequence(out, bytes.subspan(literalStart, i - literalStart), match.distance, match.length);
        for (std::size_t k = i; k < std::min(i + match.length, end); ++k) remember(k);
        i += match.length;
        literalStart = i;
    }
    PutSequence(out, bytes.subspan(literalStart), 0, 0);
    return out;
}

bool Unpack(std::span<const std::uint8_t> in, std::span<std::uint8_t> out) {
    std::size_t at = 0, written = 0;
    while (at < in.size()) {
        const std::uint8_t token = in[at++];
        std::size_t literals = token >> 4;
        if (!GetLength(in, at, literals) || literals > in.size() - at || literals > out.size() - written)
            return false;
        if (literals <= kShortMove && in.size() - at >= kShortMove && out.size() - written >= kShortMove)
            std::memcpy(out.data() + written, in.data() + at, kShortMove);  // see Copy
        else if (literals)
            std::memcpy(out.data() + written, in.data() + at, literals);  // an empty place may have no data
        at += literals;
        written += literals;
        if (at == in.size()) return (token & 15) == 0 && written == out.size();
        if (in.size() - at < 2) return false;
        const std::size_t distance = std::size_t(in[at]) | std::size_t(in[at + 1]) << 8;
        at += 2;
        std::size_t copy = token & 15;
        if (!GetLength(in, at, copy)) return false;
        copy += kMinCopy;
        if (distance == 0 || distance > written || copy > out.size() - written) return false;
        Copy(out.data() + written, distance, copy, out.size() - written);
        written += copy;
    }
    return false;
}

}  // namespace formats
