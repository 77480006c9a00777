#include "frontend/uci/searchcontrol.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <utility>

#include "common/messages.h"
#include "frontend/games/game.h"
#include "frontend/uci/answerhold.h"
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

SideClock readClock(std::string_view line, std::string_view time, std::string_view increment,
                    int64_t movesToGo, int32_t moveNumber) {
    SideClock clock;
    clock.restTime = getIntParameter(line, time, DEFAULT_CLOCK_TIME_MS);
    clock.increment = getIntParameter(line, increment, 0);
    clock.fixedMoveTime = false;
    clock.numberOfMovesPlayed = moveNumber - 1;
    clock.movesToGo = movesToGo > 0 ? movesToGo + moveNumber - 1 : 0;
    return clock;
}

// The words of a "go" line that hold its answer.
struct AnswerHold {
    bool ponder = false;
    bool infinite = false;
};

AnswerHold readAnswerHold(std::string_view line) {
    return {hasWord(line, "ponder"), hasWord(line, "infinite")};
}

// What a "go" line asks for: its depth and node limits, the clocks or a fixed time per move or
// both (every limit in the line holds, whichever is reached first), the mate search, and the words
// that hold the answer.
struct GoLimits {
    SearchLimits search;
    std::optional<int32_t> mateDepth;
    // White's and black's, when the clocks count.
    std::optional<std::pair<SideClock, SideClock>> clocks;
    std::optional<SideClock> moveTime;
    AnswerHold hold;
};

// "mate" asks for the mate search, unless the line also holds a depth or a node limit; "infinite"
// has no time limit and holds its answer until "stop". A line without any limit plays on the clocks,
// which default to a second each.
GoLimits readGoLimits(std::string_view line, int32_t moveNumber) {
    GoLimits limits;
    limits.hold = readAnswerHold(line);
    const bool depth = hasWord(line, "depth");
    const bool nodes = hasWord(line, "nodes");
    if (depth) limits.search.depth = std::max(1, saturateToInt32(getIntParameter(line, "depth", 1)));
    if (nodes) {
        limits.search.nodes = static_cast<uint64_t>(std::max<int64_t>(1, getIntParameter(line, "nodes", 1)));
    }
    if (!depth && !nodes && hasWord(line, "mate")) {
        limits.mateDepth = saturateToInt32(getIntParameter(line, "mate", 1));
        return limits;
    }
    if (limits.hold.infinite) return limits;
    if (hasWord(line, "movetime")) {
        SideClock fixed;
        fixed.fixedMoveTime = true;
        fixed.increment = getIntParameter(line, "movetime", DEFAULT_MOVE_TIME_MS);
        limits.moveTime = fixed;
    }
    if (hasWord(line, "wtime") || hasWord(line, "btime") || (!depth && !nodes && !limits.moveTime)) {
        const int64_t movesToGo = saturateToInt32(getIntParameter(line, "movestogo", 0));
        limits.clocks = {readClock(line, "wtime", "winc", movesToGo, moveNumber),
                         readClock(line, "btime", "binc", movesToGo, moveNumber)};
    }
    return limits;
}

// The clocks the front end remembers: those of the line, or the fixed time per move for both.
void applyClocks(const GoLimits& limits) {
    if (limits.clocks) {
        uciState.white = limits.clocks->first;
        uciState.black = limits.clocks->second;
    } else if (limits.moveTime) {
        for (SideClock* clock : {&uciState.white, &uciState.black}) {
            clock->fixedMoveTime = true;
            clock->restTime = 0;
            clock->increment = limits.moveTime->increment;
        }
    }
}

void setPondering(bool ponder) {
    if (ponder) startPonderTimeWatch(rootVariation);
    rootVariation.isPondering = ponder ? 1 : 0;
}

// The target and the maximum time of the move: the shorter of the clock's and the fixed time's,
// or none for a search without either.
void setSearchTimes(const GoLimits& limits) {
    const bool timed = limits.clocks || limits.moveTime;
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
    if (limits.clocks) {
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

}  // namespace

void handleGoCommand(std::string_view line) {
    // The old search's "bestmove" goes out before the new search is prepared: thread 0's report of
    // it writes the value and the ponder move that the new search's time control and report read.
    endSearchAndAnswer();
    const bool positionRead = prepareSearchPosition(rootVariation, uciGame) == 0;
    if (!positionRead) {
        // The interface set up a position that could not be read: there is nothing to search, and
        // the answer is no move, held like a search's while pondering or searching without end.
        const AnswerHold hold = readAnswerHold(line);
        beginGoAnswer(hold.ponder, hold.infinite, false);
        return;
    }
    uciState.colorToMove = rootVariation.position.activeColor;
    const GoLimits limits = readGoLimits(line, rootVariation.position.moveNumber);
    uciSearchTask.type = limits.mateDepth ? TASK_MATE : TASK_BEST_MOVE;
    if (limits.mateDepth) uciSearchTask.mateDepth = *limits.mateDepth;
    applyClocks(limits);
    setPondering(limits.hold.ponder);
    setSearchTimes(limits);
    beginGoAnswer(limits.hold.ponder, limits.hold.infinite, true);
    startSearchThreads(uciSearchTask, limits.search);
}

void handleStopCommand() {
    if (!stopAndAnswer()) sendToGui("readyok");
}

void handlePonderHitCommand() {
    releasePonderHold();
}

}  // namespace velmorant
