#include "frontend/uci/searchcontrol.h"

#include <algorithm>
#include <limits>
#include <optional>

#include "common/messages.h"
#include "frontend/games/game.h"
#include "frontend/uci/reports.h"
#include "frontend/uci/tokens.h"
#include "frontend/uci/uciloop.h"
#include "frontend/uci/ucistate.h"
#include "search/search.h"
#include "search/searchend.h"
#include "search/threads.h"
#include "search/timecontrol.h"

namespace velmorant {

namespace {

constexpr int64_t DEFAULT_CLOCK_TIME_MS = 1000;
constexpr int64_t DEFAULT_MOVE_TIME_MS = 5000;
// The engine keeps a twentieth of its computed time back for the interface's own delays.
constexpr int64_t TIME_SHARE_PERCENT = 95;

bool hasWord(std::string_view line, std::string_view word) {
    return findToken(line, word) != std::string_view::npos;
}

void waitWithIoMutexFree() {
    unlockIoMutex();
    waitForSearchThreads();
    lockIoMutex();
}

void setClocksFromLine(std::string_view line, int32_t moveNumber) {
    const int64_t movesToGo = saturateToInt32(getIntParameter(line, "movestogo", 0));
    uciState.white.restTime = getIntParameter(line, "wtime", DEFAULT_CLOCK_TIME_MS);
    uciState.white.increment = getIntParameter(line, "winc", 0);
    uciState.black.restTime = getIntParameter(line, "btime", DEFAULT_CLOCK_TIME_MS);
    uciState.black.increment = getIntParameter(line, "binc", 0);
    for (SideClock* clock : {&uciState.white, &uciState.black}) {
        clock->fixedMoveTime = false;
        clock->numberOfMovesPlayed = moveNumber - 1;
        clock->movesToGo = movesToGo > 0 ? movesToGo + moveNumber - 1 : 0;
    }
}

// What limits the search of a "go": its depth and node limits, and the clock of the side to move, a
// fixed time per move or both. Every limit in the line holds, whichever is reached first.
struct GoLimits {
    SearchLimits search;
    bool clock = false;
    std::optional<SideClock> moveTime;
};

// "mate" asks for the mate search, unless the line also holds a depth or a node limit; "infinite"
// has no time limit and holds its answer until "stop". A line without any limit plays on the clocks,
// which default to a second each.
GoLimits readGoLimits(std::string_view line) {
    GoLimits limits;
    uciState.infinite = hasWord(line, "infinite");
    const bool depth = hasWord(line, "depth");
    const bool nodes = hasWord(line, "nodes");
    if (depth) limits.search.depth = std::max(1, saturateToInt32(getIntParameter(line, "depth", 1)));
    if (nodes) {
        limits.search.nodes = static_cast<uint64_t>(std::max<int64_t>(1, getIntParameter(line, "nodes", 1)));
    }
    if (!depth && !nodes && hasWord(line, "mate")) {
        uciSearchTask.type = TASK_MATE;
        uciSearchTask.mateDepth = saturateToInt32(getIntParameter(line, "mate", 1));
        return limits;
    }
    if (uciState.infinite) return limits;
    const int32_t moveNumber = rootVariation.position.moveNumber;
    if (hasWord(line, "movetime")) {
        SideClock fixed;
        fixed.fixedMoveTime = true;
        fixed.increment = getIntParameter(line, "movetime", DEFAULT_MOVE_TIME_MS);
        limits.moveTime = fixed;
    }
    limits.clock = hasWord(line, "wtime") || hasWord(line, "btime") || (!depth && !nodes && !limits.moveTime);
    if (limits.clock) {
        setClocksFromLine(line, moveNumber);
    } else if (limits.moveTime) {
        for (SideClock* clock : {&uciState.white, &uciState.black}) {
            clock->fixedMoveTime = true;
            clock->restTime = 0;
            clock->increment = limits.moveTime->increment;
        }
    }
    return limits;
}

void setPondering(std::string_view line) {
    const bool ponder = hasWord(line, "ponder");
    if (ponder) rootVariation.timeUpWhilePondering = 0;
    rootVariation.isPondering = ponder ? 1 : 0;
    uciState.pondering = ponder;
}

// The target and the maximum time of the move: the shorter of the clock's and the fixed time's,
// or none for a search without either.
void setSearchTimes(const GoLimits& limits) {
    const bool timed = limits.clock || limits.moveTime;
    uciState.searchMode = timed ? SEARCH_MODE_TIMED : SEARCH_MODE_UNLIMITED;
    if (!timed) {
        rootVariation.targetTime = 0;
        rootVariation.maximumTime = 0;
        return;
    }
    int64_t target = std::numeric_limits<int64_t>::max();
    int64_t maximum = std::numeric_limits<int64_t>::max();
    SideClock& clock = uciState.colorToMove == WHITE ? uciState.white : uciState.black;
    clock.numberOfMovesPlayed = rootVariation.position.moveNumber - 1;
    if (limits.clock) {
        target = getTargetTime(clock);
        maximum = getMaximumTime(clock);
    }
    if (limits.moveTime) {
        target = std::min(target, getTargetTime(*limits.moveTime));
        maximum = std::min(maximum, getMaximumTime(*limits.moveTime));
    }
    rootVariation.targetTime = std::max<int64_t>(1, takePercent(target, TIME_SHARE_PERCENT));
    rootVariation.maximumTime = std::max<int64_t>(1, takePercent(maximum, TIME_SHARE_PERCENT));
}

// The answer that a "go" still owes: its search's, or no move for a position that could not be read.
void reportHeldResult() {
    if (uciState.noPositionToSearch) {
        sendToGui("bestmove 0000");
        uciState.noPositionToSearch = false;
        uciState.resultReported = true;
        return;
    }
    reportSearchResult(getMainThreadContext());
}

}  // namespace

void stopSearch(SearchRequest request) {
    requestSearchEnd(request);
    uciState.pondering = false;
    uciState.infinite = false;
}

void stopAndJoinSearch() {
    // Only the threads stop: a search held for "ponderhit" or "stop" keeps its answer for them.
    if (uciState.searchActive) requestSearchEnd(SearchRequest::STOP);
    waitWithIoMutexFree();
}

void quitSearch() {
    if (uciState.searchActive) stopSearch(SearchRequest::ABORT);
    waitWithIoMutexFree();
}

void finishSearchAtEndOfInput() {
    if (uciState.searchActive && (uciState.pondering || uciState.infinite)) stopSearch(SearchRequest::STOP);
    waitWithIoMutexFree();
    if (!uciState.resultReported) reportHeldResult();
}

void handleGoCommand(std::string_view line) {
    // The old search's "bestmove" goes out before the new search starts. Helper threads may still
    // be finishing after thread 0 has reported, and they read the task and the root Variation.
    stopAndJoinSearch();
    // A search held for "ponderhit" or "stop" still owes its answer to its own "go".
    if (!uciState.resultReported) reportHeldResult();
    uciSearchTask.type = TASK_BEST_MOVE;
    if (prepareSearchPosition(rootVariation, uciGame) != 0) {
        // The interface set up a position that could not be read: there is nothing to search, and
        // the answer is no move, held like a search's while pondering or searching without end.
        uciState.noPositionToSearch = true;
        uciState.resultReported = false;
        uciState.infinite = hasWord(line, "infinite");
        if (!uciState.infinite && !hasWord(line, "ponder")) reportHeldResult();
        return;
    }
    uciState.colorToMove = rootVariation.position.activeColor;
    const GoLimits limits = readGoLimits(line);
    setPondering(line);
    setSearchTimes(limits);
    uciState.searchActive = true;
    uciState.resultReported = false;
    startSearchThreads(uciSearchTask, limits.search);
}

void handleStopCommand() {
    if (uciState.searchActive) {
        stopSearch(SearchRequest::STOP);
    } else if (!uciState.resultReported) {
        uciState.infinite = false;
        reportHeldResult();
    } else {
        sendToGui("readyok");
    }
}

void handlePonderHitCommand() {
    if (!uciState.pondering) {
        // Only a ponder search that ended by itself still owes its result; a search without end
        // keeps its own for "stop". Any other search reports by itself when it ends, and a result
        // already sent is never sent twice: each "go" has exactly one "bestmove".
        if (!uciState.searchActive && !uciState.resultReported && !uciState.infinite) reportHeldResult();
        return;
    }
    uciState.pondering = false;
    const Variation& main = getMainThreadContext();
    // Its time was used up while pondering and its score is holding: the move is ready now.
    if (main.timeUpWhilePondering && !main.scoreFalling) {
        requestSearchEnd(SearchRequest::STOP);
    } else {
        clearPonderFlags();
    }
}

}  // namespace velmorant
