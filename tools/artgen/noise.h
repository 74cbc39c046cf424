// Deterministic pseudo-random sources for the artwork: the output must be byte-identical on every run
// and with every standard library, so nothing here uses <random>.
#pragma once

#include <cstdint>

namespace artgen {

// Marsaglia's xorshift32: a small sequential generator for effects drawn in a fixed order.
class Xorshift32 {
public:
    explicit Xorshift32(uint32_t seed) : state_(seed ? seed : 0x9E3779B9u) {}

    uint32_t Next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return state_;
    }

    // Uniform in [0, 1).
    double Unit() { return (Next() >> 8) * (1.0 / 16777216.0); }

private:
    uint32_t state_;
};

// A value in [0, 1) that depends only on (x, y, seed): lets two pictures share a texture pixel for pixel
// whatever order they are painted in.
inline double PositionNoise(int x, int y, uint32_t seed) {
    uint32_t h = seed ^ (static_cast<uint32_t>(x) * 0x27D4EB2Du) ^ (static_cast<uint32_t>(y) * 0x165667B1u);
    h ^= h >> 15;
    h *= 0x85EBCA6Bu;
    h ^= h >> 13;
    h *= 0xC2B2AE35u;
    h ^= h >> 16;
    return (h >> 8) * (1.0 / 16777216.0);
}

}  // namespace artgen
