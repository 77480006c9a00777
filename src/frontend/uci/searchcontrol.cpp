#include "frontend/uci/searchcontrol.h"

#include <algorithm>

#include "common/messages.h"
#include "frontend/games/game.h"
#include "frontend/uci/reports.h"
#include "frontend/uci/tokens.h"
#include "frontend/uci/uciloop.h"
#include "frontend/uci/ucistate.h"
#include "search/search.h"
#include "search/threads.h"
#include "search/timecontrol.h"

namespace velmorant {

namespace {

constexpr int64_t DEFAULT_CLOCK_TIME_MS = 1000;
constexpr int64_t DEFAULT_MOVE_TIME_MS = 5000;
// The engine keeps a twentieth of its computed time back for the interface's own delays.
constexpr int64_t TIME_SHARE_PERCENT = 95;

// Whether the running search has a limit of its own: a clock, a depth, a node count or a mate
// distance. Only "go infinite" searches until it is stopped.
bool searchEndsByItself = true;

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

// The first of "depth", "nodes", "mate", "movetime" and "infinite" in the line decides the kind of
// search; without any of them the clocks decide.
SearchLimits setSearchKind(std::string_view line) {
    SearchLimits limits;
    searchEndsByItself = true;
    const int32_t moveNumber = rootVariation.position.moveNumber;
    uciState.searchMode = SEARCH_MODE_TIMED;
    if (findToken(line, "depth") != std::string_view::npos) {
        uciState.searchMode = SEARCH_MODE_UNLIMITED;
        limits.depth = std::max(1, saturateToInt32(getIntParameter(line, "depth", 1)));
    } else if (findToken(line, "nodes") != std::string_view::npos) {
        uciState.searchMode = SEARCH_MODE_UNLIMITED;
        limits.nodes = static_cast<uint64_t>(std::max<int64_t>(1, getIntParameter(line, "nodes", 1)));
    } else if (findToken(line, "mate") != std::string_view::npos) {
        uciState.searchMode = SEARCH_MODE_UNLIMITED;
        uciSearchTask.type = TASK_MATE;
        uciSearchTask.mateDepth = saturateToInt32(getIntParameter(line, "mate", 1));
    } else if (findToken(line, "movetime") != std::string_view::npos) {
        for (SideClock* clock : {&uciState.white, &uciState.black}) {
            clock->fixedMoveTime = true;
            clock->restTime = 0;
            clock->increment = getIntParameter(line, "movetime", DEFAULT_MOVE_TIME_MS);
        }
    } else if (findToken(line, "infinite") != std::string_view::npos) {
        uciState.searchMode = SEARCH_MODE_UNLIMITED;
        searchEndsByItself = false;
    } else {
        setClocksFromLine(line, moveNumber);
    }
    return limits;
}

void setPondering(std::string_view line) {
    const bool ponder = findToken(line, "ponder") != std::string_view::npos;
    if (ponder) rootVariation.timeUpWhilePondering = 0;
    rootVariation.isPondering = ponder ? 1 : 0;
    uciState.pondering = ponder;
}

void setSearchTimes() {
    if (uciState.searchMode == SEARCH_MODE_UNLIMITED) {
        rootVariation.targetTime = 0;
        rootVariation.maximumTime = 0;
        return;
    }
    SideClock& clock = uciState.colorToMove == WHITE ? uciState.white : uciState.black;
    clock.numberOfMovesPlayed = rootVariation.position.moveNumber - 1;
    rootVariation.targetTime = std::max<int64_t>(1, takePercent(getTargetTime(clock), TIME_SHARE_PERCENT));
    rootVariation.maximumTime = std::max<int64_t>(1, takePercent(getMaximumTime(clock), TIME_SHARE_PERCENT));
}

}  // namespace

void stopSearch() {
    requestThreadTermination();
    uciState.pondering = false;
}

void stopAndJoinSearch() {
    if (uciState.searchActive) stopSearch();
    waitWithIoMutexFree();
}

void finishSearchAtEndOfInput() {
    if (uciState.searchActive && (uciState.pondering || !searchEndsByItself)) stopSearch();
    waitWithIoMutexFree();
}

void handleGoCommand(std::string_view line) {
    // The old search's "bestmove" goes out before the new search starts. Helper threads may still
    // be finishing after thread 0 has reported, and they read the task and the root Variation.
    stopAndJoinSearch();
    // A ponder search that ended by itself still owes its answer to its own "go".
    if (!uciState.resultReported) reportSearchResult(getMainThreadContext());
    uciSearchTask.type = TASK_BEST_MOVE;
    if (prepareSearchPosition(rootVariation, uciGame) != 0) {
        // The interface set up a position that could not be read: there is nothing to search.
        sendToGui("bestmove 0000");
        return;
    }
    uciState.colorToMove = rootVariation.position.activeColor;
    const SearchLimits limits = setSearchKind(line);
    setPondering(line);
    setSearchTimes();
    uciState.searchActive = true;
    uciState.resultReported = false;
    startSearchThreads(uciSearchTask, limits);
}

void handleStopCommand() {
    if (uciState.searchActive) {
        stopSearch();
    } else if (!uciState.resultReported) {
        reportSearchResult(getMainThreadContext());
    } else {
        sendToGui("readyok");
    }
}

void handlePonderHitCommand() {
    if (!uciState.pondering) {
        // Only a ponder search that ended by itself still owes its result. Any other search reports
        // by itself when it ends, and a result already sent is never sent twice: each "go" has
        // exactly one "bestmove".
        if (!uciState.searchActive && !uciState.resultReported) reportSearchResult(getMainThreadContext());
        return;
    }
    uciState.pondering = false;
    const Variation& main = getMainThreadContext();
    // Its time was used up while pondering and its score is holding: the move is ready now.
    if (main.timeUpWhilePondering && !main.scoreFalling) {
        requestThreadTermination();
    } else {
        clearPonderFlags();
    }
}

}  // namespace velmorant
