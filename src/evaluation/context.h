// The working record of one evaluation: the square sets and counters that the terms hand on to each
// other, in the order the terms run (pawn structure, pieces, king safety, passed pawns and the rest),
// and the running score. Index [0] is White, [1] Black. Nothing carries over from one position to the
// next, yet the record is not cleared: every field is written before it is read. The pawn fields
// come from the pawn analysis, or the few a pawn-hash entry keeps from the entry (the others are read
// only by the pawn terms, which run only after an analysis); the piece fields from the preparation
// of the attack sets; balance, the king dangers and the cache pointer from the reset. The checked
// build holds the evaluation to that (evaluation/poison.h).
#pragma once

#include <cstdint>

#include "board/packedscore.h"
#include "board/types.h"

namespace velmorant {

struct KingSafetyHashEntry;

struct EvaluationContext {
    // Pawn structure.
    Bitboard pawnFrontFill[2];    // each own pawn's square and its file ahead of it
    Bitboard pawnRearSpan[2];     // the file strictly behind own pawns
    Bitboard pawnAttackReach[2];  // what own pawns attack now or after one safe advance
    Bitboard pawnAttacks[2];      // what own pawns attack now
    Bitboard doubledPawns[2];     // own pawns with another own pawn ahead on the file
    Bitboard passedPawns[2];
    Bitboard candidatePawns[2];
    Bitboard blockedSupportedPawns[2];  // blocked on the fifth or sixth rank, defended, out of reach
    uint8_t hasPassedOrCandidate[2];
    Bitboard weakPawns[2];        // isolated or backward
    Bitboard crampedPawnZone[2];  // squares held by two defended enemy pawns, and behind them
    // Pieces.
    Bitboard mobilityArea[2];      // neither own men nor attacked by enemy pawns
    Bitboard undefendedPieces[2];  // own men no own pawn defends
    Bitboard holes[2];             // outposts in that side's camp its pawns can never attack
    Bitboard kingZone[2];          // around the king and one rank further toward the enemy
    Bitboard attackedBy[2];
    Bitboard discoveredCheckers[2];
    Bitboard knightAttacks[2];
    Bitboard bishopAttacks[2];
    Bitboard rookAttacks[2];
    Bitboard queenAttacks[2];
    Bitboard connectedPawns[2];
    // Attacks on the enemy king: attackers in the upper half, the sum of their weights in the lower.
    int32_t kingAttackUnits[2];
    int32_t kingAdjacentAttacks[2];
    int32_t threatCount[2];
    int32_t occupationCount[2];  // own rooks and queens in the enemy half
    int32_t pawnWeightOnLight[2];
    int32_t pawnWeightOnDark[2];
    uint8_t kingSafetyRelevant[2];  // the enemy of that king has a queen and enough men to attack
    KingSafetyHashEntry* kingSafetyHash;
    PackedScore balance;  // the positional terms so far, from White's point of view
    // The danger to each king, the larger of its king safety and the worst enemy passed pawn; the
    // quiescence search widens its pruning margin by it.
    int32_t kingDanger[2];
};

}  // namespace velmorant
