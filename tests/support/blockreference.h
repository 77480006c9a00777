// A compressed table file read the plain way, to hold the engine's header reader and block decoder
// against: the header parsed on its own from the file's layout, each prefix code found by its
// canonical number a bit at a time, each match copied a byte at a time, and every read and write
// checked against the bounds of its header field or block. It shares no code with the engine's
// reader, so that a fault there is not made twice. Slow on purpose.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace velmorant::testing {

constexpr int PLAIN_DISTANCE_COUNT = 24;
constexpr int PLAIN_MAIN_SYMBOLS = 1024;

// What a header says about its file's blocks.
struct PlainHeader {
    uint32_t blockSize = 0;
    uint32_t lastBlockSize = 0;
    // Where each block starts in the file, and last where the last block ends.
    std::vector<uint64_t> blockStarts;
    std::array<uint32_t, PLAIN_DISTANCE_COUNT> distances{};
    // The code lengths of the blocks' symbols, 0 for a symbol that is not used.
    std::array<uint8_t, PLAIN_MAIN_SYMBOLS> codeLengths{};

    uint32_t blockCount() const { return static_cast<uint32_t>(blockStarts.size() - 1); }
    uint32_t plainSize(uint32_t block) const { return block + 1 == blockCount() ? lastBlockSize : blockSize; }
};

// The header's checksum of the first `length` bytes: a byte at a time, a bit at a time.
uint32_t checksumPlainly(const uint8_t* bytes, size_t length);

// The header of the `size` bytes of a whole file; nothing when a reader must refuse the file: a
// field out of its range, a wrong checksum, a code that is not complete, a bit stream that runs
// past its part of the header, no blocks at all, or blocks that end past the file's end.
std::optional<PlainHeader> readHeaderPlainly(const uint8_t* file, size_t size);

// The first `size` plain bytes of the file's block `block`; nothing when the block's bits run past
// its stored bytes or a match reaches before its first byte.
std::optional<std::vector<uint8_t>> decodeBlockPlainly(const PlainHeader& header, const uint8_t* file,
                                                       uint32_t block, size_t size);

}  // namespace velmorant::testing
