/*
 * Resets what a search carries over from the one before; setupVariationFromFen parses into a copy
 * of the position and commits it only on success.
 */
#include "search/preparation.h"

#include "board/fen.h"
#include "board/position.h"
#include "search/hashtable.h"

namespace velmorant {

namespace {

// Plies whose killers a new search starts without.
constexpr int KILLER_RESET_PLIES = 64;

}  // namespace

void prepareVariation(Variation& variation) {
    variation.nodeCount = 0;
    initializePosition(variation.position);
    variation.hashtable = &defaultHashtable;
    variation.drawValue[WHITE] = 0;
    variation.drawValue[BLACK] = 0;
    // Plies from 64 on keep their old killers, which isKillerPlayable still checks against the
    // board.
    for (int ply = 0; ply < KILLER_RESET_PLIES; ++ply) {
        for (int32_t& killer : variation.plyRecords[ply].killers)
            killer = static_cast<int32_t>(NO_MOVE);
    }
}

int setupVariationFromFen(Variation& variation, std::string_view text) {
    Position position = variation.position;
    if (const int result = readFen(text, position); result != 0) return result;
    variation.ply = 0;
    variation.position = position;
    prepareVariation(variation);
    // Copied after prepareVariation so that startPosition also holds the fields initializePosition
    // computes.
    variation.startPosition = variation.position;
    return 0;
}

}  // namespace velmorant
