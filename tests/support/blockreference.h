// One block of a compressed table file decoded the plain way, to hold the engine's block decoder
// against: a bit at a time, each prefix code found by its canonical number, each match copied a
// byte at a time, and every read and write checked against the block's bounds. Slow on purpose.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "tablebase/compressed.h"

namespace velmorant::testing {

// The first `size` plain bytes of a block of `plainSize` bytes whose `length` stored bytes start at
// `bytes`, decoded with the file's prefix code and distances; nothing when the block's bits run past
// its stored bytes or a match reaches before its first byte.
std::optional<std::vector<uint8_t>> decodeBlockPlainly(const CompressedTableInfo& info, const uint8_t* bytes,
                                                       size_t length, size_t plainSize, size_t size);

}  // namespace velmorant::testing
