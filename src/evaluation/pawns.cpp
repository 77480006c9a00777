#include "evaluation/pawns.h"

namespace velmorant {

void clearPawnHash(PawnHashEntry* table) {
    for (int index = 0; index < PAWN_HASH_ENTRIES; ++index) {
        table[index].key = 0;
    }
}

// Not built yet: no pawn set is filled, so every later term sees no pawn attacks, passers or holes.
void analysePawnStructure(const Position&, EvaluationContext&) {}

// Not built yet: the pawn structure contributes nothing.
void evaluatePawns(const Position&, EvaluationContext&) {}

}  // namespace velmorant
