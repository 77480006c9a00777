// Iterative deepening: the legal root moves searched at depth 1, 2, 3, ... in aspiration windows,
// with the time control deciding after each iteration whether another one is worth starting.
#include <algorithm>

#include "board/attacktests.h"
#include "board/makemove.h"
#include "common/clock.h"
#include "evaluation/evaluate.h"
#include "evaluation/kingsafety.h"
#include "evaluation/pawns.h"
#include "search/hashtable.h"
#include "search/nodecommon.h"
#include "search/picker.h"
#include "search/search.h"
#include "search/threads.h"

namespace velmorant {

namespace {

// The aspiration window: 40 wide, starting 20 below the last iteration's value.
constexpr int ASPIRATION_OFFSET = 20;
constexpr int ASPIRATION_WIDTH = 40;
constexpr int FAIL_LOW_STEP = 20;
constexpr int FAIL_HIGH_STEP = 10;
constexpr int MAXIMUM_WINDOW_DOUBLINGS = 20;
constexpr int SCORE_FALLING_MARGIN = 50;
constexpr int EASY_MOVE_MARGIN = 150;
constexpr int STABLE_SPREAD = 50;
constexpr int LATE_ITERATION = 4;
// Test positions: a mate ends the search once solved, a solution held over two iterations with this
// value or after this long ends it too.
constexpr int TEST_MATE_VALUE = 20000;
constexpr int TEST_SOLVED_VALUE = 25;
constexpr int64_t TEST_SOLVED_TIME = 3000;

int windowStep(int step, int k) {
    return step << std::min(k, MAXIMUM_WINDOW_DOUBLINGS);
}

void resetHistory(Variation& v) {
    std::fill_n(v.historyValues, HISTORY_TABLE_SIZE, 0);
    std::fill_n(v.historyTried, HISTORY_TABLE_SIZE, 1);
    std::fill_n(v.historyCut, HISTORY_TABLE_SIZE, 1);
}

// What the iterations carry from one to the next.
struct IterationState {
    MovePicker list;
    int minValue = MATE_SCORE;
    int maxValue = -MATE_SCORE;
    uint64_t savedNodeCount = 0;
    int solvedCount = 0;
    int upperStop = MATE_SCORE - 1;
    int lowerStop = 1 - MATE_SCORE;
};

// One iteration: passes over the root list until some move raises alpha or the search stops.
void searchIteration(Variation& v, MovePicker& list, int depth) {
    v.bestMoveChanged = 0;
    v.iteration = depth;
    int alpha = v.lastIterationValue - ASPIRATION_OFFSET;
    const bool fullWindowAll = depth == 1;
    resetRootMoveKeys(list);
    v.scoreFalling = false;
    v.selectiveDepth = depth;
    int k = 0;
    bool alphaRaised = false;
    PrincipalVariation childPv;
    do {
        int best = NO_VALUE;
        for (int n = 1; n <= list.moveCount; ++n) {
            Move& entry = list.moves[n - 1];
            v.currentRootMoveNumber = n;
            v.currentRootMove = static_cast<int32_t>(entry);
            v.plyRecords[0].historyIndex = getHistoryIndex(entry, v.position);
            const int value = searchRootMove(v, entry, alpha, alpha + ASPIRATION_WIDTH,
                                             n == 1 || fullWindowAll, 0, childPv);
            if (isSearchStopped(v)) break;
            if (value > best || fullWindowAll) {
                setMoveValue(entry, value);
                if (value > best) {
                    best = value;
                    if (value > alpha) {
                        k = 0;
                        alphaRaised = true;
                        v.scoreFalling = value < v.lastIterationValue - SCORE_FALLING_MARGIN;
                        if (!fullWindowAll) alpha = value;
                        recordRootBestMove(v, entry, value, childPv);
                    }
                }
            }
        }
        if (best <= alpha) {
            ++k;
            v.scoreFalling = true;
            alpha = std::max(alpha - windowStep(FAIL_LOW_STEP, k), -MATE_SCORE);
            sortMovesByValue(list.moves, list.moveCount);
            resetRootMoveKeys(list);
        }
    } while (isSearchRunning(v) && !alphaRaised);
    sortMovesByValue(list.moves, list.moveCount);
    if (depth == 1) {
        v.easyMove = list.moveCount < 2 ||
                     getMoveValue(list.moves[0]) - getMoveValue(list.moves[1]) > EASY_MOVE_MARGIN;
    }
}

// After an iteration: whether another is worth starting, within the time it may take.
bool isSearchDone(Variation& v, IterationState& state, const MovePicker* solutions, int depth) {
    const int64_t elapsed = getTimestampMs() - v.startTime;
    const int64_t target = v.targetTime;
    int64_t time = target;
    const int value = getMoveValue(static_cast<Move>(v.bestMove));
    if (elapsed >= target / 32) {
        state.minValue = std::min(state.minValue, value);
        state.maxValue = std::max(state.maxValue, value);
    }
    const int spread =
        std::max(state.maxValue, v.previousMoveValue) - std::min(state.minValue, v.previousMoveValue);
    const int expected = std::max(v.previousMoveValue, v.lastIterationValue);
    const bool falling = value < v.lastIterationValue - SCORE_FALLING_MARGIN;
    v.lastIterationValue = value;
    if (solutions && isMoveInList(*solutions, static_cast<Move>(v.bestMove))) {
        if (++state.solvedCount == 1) state.savedNodeCount = readNodeCount(v);
    } else {
        state.savedNodeCount = readNodeCount(v);
        state.solvedCount = 0;
    }
    if (v.numberOfRootMoves == 1) {
        time = target / 16;
    } else if (falling) {
        time = multiplySaturated(4, target);
        if (elapsed >= target / 32) v.easyMove = 0;
    } else if (!v.bestMoveChanged && (value >= expected || spread < STABLE_SPREAD)) {
        time = v.easyMove && value >= expected ? target / 4 : target / 2;
    }

    if (!isSearchRunning(v)) return true;
    if (v.maximumTime != 0 && elapsed >= time && takeTimeUsedUp(v)) return true;
    if (value <= state.lowerStop || value >= state.upperStop) return true;
    if (depth == MAX_ITERATION) return true;
    if (searchLimits.depth > 0 && depth >= searchLimits.depth) return true;
    if (solutions && state.solvedCount > 0) {
        if (value > TEST_MATE_VALUE) return true;
        if (state.solvedCount >= 2 &&
            (value >= TEST_SOLVED_VALUE || getTimestampMs() - v.startTime >= TEST_SOLVED_TIME)) {
            return true;
        }
    }
    --state.upperStop;
    ++state.lowerStop;
    return false;
}

}  // namespace

void buildRootMoveList(Variation& v, MovePicker& list) {
    PlyRecord& record = v.plyRecords[v.ply];
    record.killers[0] = record.killers[1] = static_cast<int32_t>(NO_MOVE);
    list.moveCount = 0;
    MovePicker picker;
    initializeMovePicker(picker, v.position, &record, v.historyValues, NO_MOVE, false);
    for (Move move = getNextMove(picker); move != NO_MOVE; move = getNextMove(picker)) {
        if (isLegalMove(v.position, move)) list.moves[list.moveCount++] = move;
    }
    sortMovesByValue(list.moves, list.moveCount);
}

void resetRootMoveKeys(MovePicker& list) {
    for (int i = 0; i < list.moveCount; ++i)
        setMoveValue(list.moves[i], -MATE_SCORE - 1 - i);
}

void recordRootBestMove(Variation& v, Move& entry, int value, const PrincipalVariation& childPv) {
    // A stopped search records nothing more; in the first iteration a stop waits for its end, so that
    // the best of all root moves is recorded, not the first.
    if (isSearchStopped(v)) return;
    setMoveValue(entry, value);
    v.pv.value = value;
    if (v.callback) prependPvMove(childPv, v.pv, entry);
    v.bestMove = static_cast<int32_t>(entry);
    if (v.iteration > LATE_ITERATION && v.currentRootMoveNumber > 1) {
        v.easyMove = 0;
        v.bestMoveChanged = 1;
    }
    if (v.callback) v.callback(SEARCH_EVENT_NEW_PV, &v);
}

int searchRootMove(Variation& v, Move move, int alpha, int beta, bool fullWindow, int k,
                   PrincipalVariation& pv) {
    int depth = ONE_PLY * (v.iteration - 1);
    makeMove(v, move);
    if (v.callback) v.callback(SEARCH_EVENT_CURRENT_MOVE, &v);
    // A checking root move is searched a ply deeper.
    const bool check = !isActiveKingSafe(v.position);
    v.plyRecords[0].moveGivesCheck = check;
    if (check) depth = ONE_PLY * v.iteration;
    int value;
    if (fullWindow) {
        value = -searchNode(v, -beta, -alpha, 1, depth, true, false, pv, NO_MOVE);
        if (value < alpha) v.scoreFalling = true;
    } else {
        value = -searchNode(v, -alpha - 1, -alpha, 1, depth, false, false, pv, NO_MOVE);
        if (value > alpha) {
            v.scoreFalling = true;
            value = -searchNode(v, -beta, -alpha, 1, depth, true, false, pv, NO_MOVE);
        }
    }
    unmakeMove(v);
    // A new best move late in the search is announced before its fail-high re-search ends.
    if (v.iteration >= LATE_ITERATION && value > alpha && !isSameMove(move, static_cast<Move>(v.bestMove))) {
        Move copy = move;
        recordRootBestMove(v, copy, value, pv);
        v.scoreFalling = value < v.lastIterationValue - SCORE_FALLING_MARGIN;
    }
    if (value < beta) return value;
    return searchRootMove(v, move, alpha, std::min(beta + windowStep(FAIL_HIGH_STEP, k), MATE_SCORE), true,
                          k + 1, pv);
}

int32_t searchBestMove(Variation& v, const MovePicker* solutions) {
    resetHistory(v);
    v.startTime = getTimestampMs();
    v.startCpuTime = getCpuTimeMs();
    v.tbHits = 0;
    v.lastIterationValue = NO_VALUE;
    Move noBestMove = NO_MOVE;
    setMoveValue(noBestMove, NO_VALUE);
    v.bestMove = static_cast<int32_t>(noBestMove);
    v.lastClockReading = v.startTime + 1;
    v.pvLineCount = 0;
    v.easyMove = 0;
    startPonderTimeWatch(v);

    IterationState state;
    buildRootMoveList(v, state.list);
    saveUndoState(v);
    v.numberOfRootMoves = state.list.moveCount;
    // Without a legal move there is nothing to iterate over; the end is reported at once.
    if (state.list.moveCount > 0) {
        for (int depth = 1; depth <= MAX_ITERATION; ++depth) {
            searchIteration(v, state.list, depth);
            if (isSearchDone(v, state, solutions, depth)) break;
        }
    }

    markSearchEnded(v);
    advanceHashtableDate(*v.hashtable);
    v.finishTime = getTimestampMs();
    v.finishCpuTime = getCpuTimeMs();
    if (v.callback) v.callback(SEARCH_EVENT_FINISHED, &v);
    v.nodeCount = state.savedNodeCount;
    return v.bestMove;
}

// Only the owning thread counts, so a load and a store are enough: no increment is lost.
uint64_t incrementNodeCount(Variation& v) {
    const uint64_t count = v.nodeCount.load() + 1;
    v.nodeCount.store(count);
    return count;
}

uint64_t readNodeCount(const Variation& v) {
    return v.nodeCount.load();
}

}  // namespace velmorant
