// King safety: the pawn shelter of each king, cached per thread by pawns, king square and castling
// rights, plus the attack part from the counters the pieces left in the context.
#pragma once

#include <cstdint>

#include "board/position.h"
#include "evaluation/context.h"

namespace velmorant {

constexpr int KING_SAFETY_HASH_ENTRIES = 1 << 19;
constexpr uint64_t KING_SAFETY_HASH_INDEX_MASK = KING_SAFETY_HASH_ENTRIES - 1;

// A key of 0 marks an empty entry.
struct KingSafetyHashEntry {
    uint64_t key;
    int32_t value;
};

// Empties a thread's table at a new game.
void clearKingSafetyHash(KingSafetyHashEntry* table);

// The pawn-shelter penalty, at least 1, of a king of that colour standing on that square.
int evaluateKingShelter(const Position& position, Square king, Color color);
// Pawns, king square and the colour's castling rights: what the shelter depends on.
uint64_t getKingSafetyHashKey(const Position& position, Color color);
// The shelter of the king as king safety counts it, through the thread's cache.
int getKingShelterCached(const Position& position, Color color, KingSafetyHashEntry* table);

// The king-safety penalty of that colour's king: a plain integer, so it moves the opening half only.
int evaluateKingSafety(const Position& position, EvaluationContext& context, Color color);

}  // namespace velmorant
