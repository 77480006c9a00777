// The Zobrist keys: fixed pseudo-random constants, computed by the compiler from one seed so that
// every build carries the same values. The opening-book files store keys made from them, and the
// node counts of the reference searches depend on them: the seed is part of the engine's signature.
#include <array>

#include "board/position.h"

namespace velmorant {

namespace {

// A counter passed through the SplitMix64 finaliser: a bijection, so distinct counters give distinct
// keys.
constexpr std::array<uint64_t, 1024> makeZobristKeys() {
    std::array<uint64_t, 1024> keys{};
    uint64_t state = 0;
    for (uint64_t& key : keys) {
        state += 0x9E3779B97F4A7C15ULL;
        uint64_t z = state;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        key = z ^ (z >> 31);
    }
    return keys;
}

}  // namespace

// Declared extern in the header, so the definition has external linkage.
constexpr std::array<uint64_t, 1024> zobristKeys = makeZobristKeys();

}  // namespace velmorant
