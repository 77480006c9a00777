#include "board/variation.h"

#include <algorithm>

namespace velmorant {

void prependPvMove(const PrincipalVariation& child, PrincipalVariation& out, Move move) {
    out.moves[0] = static_cast<uint16_t>(getMoveCode(move));
    // A child at the last ply can already be full; the line keeps what fits.
    const int32_t length = std::min(child.length, PLY_RECORD_COUNT - 1);
    std::copy(child.moves, child.moves + length, out.moves + 1);
    out.length = length + 1;
}

}  // namespace velmorant
