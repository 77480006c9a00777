// What the main and the quiescence search do alike at the top of every node: count it, test the
// clock now and then, honour a stop, and recognise draws by the fifty-move rule and by repetition.
#pragma once

#include <algorithm>
#include <atomic>
#include <optional>

#include "board/attacktests.h"
#include "board/makemove.h"
#include "board/variation.h"
#include "evaluation/evaluate.h"
#include "search/hashtable.h"
#include "search/search.h"
#include "search/searchend.h"
#include "search/timecontrol.h"

namespace velmorant {

// The full clock test with the statistics runs once every this many nodes of a thread; with a
// maximum time set, the clock is read for the stop alone far more often, so that a short move
// budget is kept on a loaded machine too.
constexpr uint64_t CLOCK_CHECK_INTERVAL = 65536;
constexpr uint64_t MAXIMUM_TIME_CHECK_INTERVAL = 1024;
constexpr int FIFTY_MOVE_LIMIT = 100;

// Right after a legal move: the child's table bucket and evaluation entries start on their way from
// memory while the parent decides its extension and reduction. The quiescence search has no table.
inline void prefetchChildEntries(const Variation& v, bool withTable) {
    if (withTable) prefetchBucket(*v.hashtable, v.position.hashValue);
    prefetchEvaluationEntries(v);
}

// Makes the move if it is legal: a castling through an attacked square, or a move that leaves the
// mover's king attacked, is taken back at once and the result is false.
inline bool makeLegalMove(Variation& v, Move move) {
    if (makeMove(v, move) || !isOpponentKingSafe(v.position)) {
        unmakeMove(v);
        return false;
    }
    return true;
}

inline void countNode(Variation& v) {
    const uint64_t count = incrementNodeCount(v);
    if (count % CLOCK_CHECK_INTERVAL == 0) {
        checkTime(v);
    } else if (v.maximumTime != 0 && count % MAXIMUM_TIME_CHECK_INTERVAL == 0) {
        checkMaximumTime(v);
    }
}

// A position seen 4, 6, 8, ... plies back since the last capture or pawn move, positions before the
// root included. A clock longer than the game's stored keys reach looks back only as far as they do.
inline bool isRepetition(const Variation& v, int ply) {
    const Position& position = v.position;
    const int oldest = std::max(ply + GAME_KEY_HISTORY - position.halfMoveClock, 0);
    for (int slot = ply + GAME_KEY_HISTORY - 4; slot >= oldest; slot -= 2) {
        if (v.keyHistory[slot] == position.hashValue) return true;
    }
    return false;
}

// More than a hundred half moves without capture or pawn move, or a repetition. A checkmate ends the
// game before any claim under the fifty-move rule, so a mated side is not saved by it.
inline bool isDrawByRule(const Variation& v, int ply) {
    if (v.position.halfMoveClock > FIFTY_MOVE_LIMIT) return !isCheckmated(v.position);
    return isRepetition(v, ply);
}

// The most a node at this ply can be worth: no mate from here is nearer the root than this.
constexpr int mateDistanceCeiling(int ply) {
    return MATE_SCORE + 1 - ply;
}

// A node's window is cut to what mates can still reach: no worse than being mated here (outside
// check), no better than the mate-distance ceiling.
inline std::optional<int> narrowToMateDistance(int& alpha, int& beta, int ply, bool inCheck) {
    if (alpha < matedScoreAt(ply) && !inCheck) {
        alpha = matedScoreAt(ply);
        if (alpha >= beta) return alpha;
    }
    if (beta > mateDistanceCeiling(ply)) {
        beta = mateDistanceCeiling(ply);
        if (beta <= alpha) return beta;
    }
    return std::nullopt;
}

inline void setOneMovePv(PrincipalVariation& pv, Move move) {
    PrincipalVariation empty;
    empty.length = 0;
    prependPvMove(empty, pv, move);
}

}  // namespace velmorant
