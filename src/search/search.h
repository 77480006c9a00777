// The main search: iterative deepening over the legal root moves with aspiration windows, the
// principal-variation search of each node with its pruning, reductions and extensions, and the
// quiescence search that settles the captures below the horizon.
//
// A search depth counts half plies, so that an extension or a reduction can be half a ply; names
// that count whole plies say so (`plies`, `_PLIES`), and a ply from the root is `ply`.
#pragma once

#include <cstdint>

#include "board/movepicker.h"
#include "board/variation.h"

namespace velmorant {

constexpr int ONE_PLY = 2;  // half plies
constexpr int MAX_ITERATION = 64;

// Limits of a "go" beyond the clock: stop after iteration `depth`, or once this thread has searched
// `nodes` nodes (0: no such limit). Each search thread keeps its own copy.
struct SearchLimits {
    int32_t depth = 0;
    uint64_t nodes = 0;
};
inline thread_local SearchLimits searchLimits;

// Iterative deepening of a best-move search; solutions (or null) are a test position's answers.
// Returns the best-move word: the move in bits 0-15, its value in bits 16-31; NO_MOVE when the root
// position has no legal move.
int32_t searchBestMove(Variation& v, const MovePicker* solutions);
// One root move at the current iteration, widening beta upward after each fail high.
int searchRootMove(Variation& v, Move move, int alpha, int beta, bool fullWindow, int k,
                   PrincipalVariation& pv);
// The legal moves of the Variation's position, sorted by the picker's keys.
void buildRootMoveList(Variation& v, MovePicker& list);
// Keys that keep the list's present order through the next sort.
void resetRootMoveKeys(MovePicker& list);
void recordRootBestMove(Variation& v, Move& entry, int value, const PrincipalVariation& childPv);

// One node of the main search; excluded is NO_MOVE for a normal node, NULL_MOVE for an internal
// search of the same position, or the move a singular-extension test leaves out.
int searchNode(Variation& v, int alpha, int beta, int ply, int depth, bool isPv, bool reduced,
               PrincipalVariation& pv, Move excluded);
int searchQuiescence(Variation& v, int alpha, int beta, int ply, int qDepth, bool isPv,
                     PrincipalVariation& pv);

// The node counter is read by the statistics of other threads while its own thread counts; a count a
// few nodes old only makes one report's figure a little low.
uint64_t incrementNodeCount(Variation& v);
uint64_t readNodeCount(const Variation& v);

}  // namespace velmorant
