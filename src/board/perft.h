// Counting the legal move sequences of a position along the road the search takes: the staged
// generators (captures and attacks, the deferred under-promotions, quiet moves; evasions in check),
// then make, the castling result and the king test. For the developers' programs and the tests that
// compare the board with counts computed elsewhere.
#pragma once

#include <cstdint>

#include "board/movepicker.h"
#include "board/variation.h"

namespace velmorant {

// Room for the moves of every stage of one position.
constexpr int STAGED_MOVE_CAPACITY = 3 * MOVE_LIST_CAPACITY;

// The pseudo-legal moves of the side to move, stage after stage, with their keys; returns the count.
int collectStagedMoves(Position& position, Move* moves);

// Leaf count of the legal move tree of the Variation's position, depth plies deep.
uint64_t countLegalMoveSequences(Variation& variation, int depth);
// The same count, with the last ply counted instead of made: out of check from the target sets of the
// pieces (a king may not step into an attack, a pinned piece may not leave its line); castling, en
// passant and every evasion in check are still made and tested.
uint64_t countLegalMoveSequencesAtLastPly(Variation& variation, int depth);

}  // namespace velmorant
