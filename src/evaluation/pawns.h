// Pawn structure and the pawn hash. The pawn fields of the EvaluationContext depend on the pawns
// alone, so each search thread keeps them per pawn key in its own pawn hash; the evaluation probes
// and refills it inline.
#pragma once

#include <cstdint>

#include "board/packedscore.h"
#include "board/position.h"
#include "evaluation/context.h"

namespace velmorant {

constexpr int PAWN_HASH_ENTRIES = 65536;
constexpr uint64_t PAWN_HASH_INDEX_MASK = PAWN_HASH_ENTRIES - 1;

// What later positions with the same pawns read again: the sets the other terms need and the pawn
// score. A key of 0 marks an empty entry.
struct PawnHashEntry {
    uint64_t key;
    Bitboard pawnAttacks[2];
    Bitboard passedPawns[2];
    Bitboard holes[2];
    Bitboard pawnAttackReach[2];
    uint8_t hasPassedOrCandidate[2];
    PackedScore score;
    int32_t pawnWeightOnLight[2];
    int32_t pawnWeightOnDark[2];
};

// Empties a thread's table at a new game.
void clearPawnHash(PawnHashEntry* table);

// Fills the pawn fields of the context; leaves balance alone.
void analysePawnStructure(const Position& position, EvaluationContext& context);
// Adds the weak, candidate, connected and doubled pawn terms to balance.
void evaluatePawns(const Position& position, EvaluationContext& context);

}  // namespace velmorant
