// What "go" makes of its words: the clocks, the kind of search and its time limits. Every number is
// read in 64 bits and saturates, so no clock a user can type wraps to a negative time.
#include <gtest/gtest.h>

#include <initializer_list>
#include <limits>
#include <string_view>

#include "frontend/uci/answerhold.h"
#include "frontend/uci/positioncommand.h"
#include "frontend/uci/searchcontrol.h"
#include "frontend/uci/uciloop.h"
#include "frontend/uci/ucistate.h"

namespace velmorant {
namespace {

// Runs the "go" line as the command loop does and stops the search at once; only the state that
// "go" left is looked at.
void go(const char* line) {
    ::testing::internal::CaptureStdout();
    lockIoMutex();
    handleGoCommand(line);
    endSearchAndAnswer();
    unlockIoMutex();
    ::testing::internal::GetCapturedStdout();
}

TEST(GoCommand, ClocksAndLimitsFromItsWords) {
    constexpr int64_t NONE = -2;
    struct Case {
        const char* line;
        int32_t searchMode;
        int64_t whiteRest, whiteIncrement, blackRest, blackIncrement, movesToGo;
    };
    handlePositionCommand("position fen 4k3/8/8/8/8/8/4P3/4K3 w - - 0 31");
    for (const Case& c : std::initializer_list<Case>{
             {"go movetime 1000", SEARCH_MODE_TIMED, 0, 1000, 0, 1000, NONE},
             {"go movetime", SEARCH_MODE_TIMED, 0, 0, 0, 0, NONE},
             {"go wtime 60000 btime 60000", SEARCH_MODE_TIMED, 60000, 0, 60000, 0, 0},
             {"go btime 4000 winc 100 binc 50 wtime 5000 movestogo 10", SEARCH_MODE_TIMED, 5000, 100, 4000,
              50, 40},
             {"go", SEARCH_MODE_TIMED, 1000, 0, 1000, 0, 0},
             {"go wtime 99999999999 btime 99999999999999999999999", SEARCH_MODE_TIMED, 99999999999, 0,
              INT64_MAX, 0, 0},
             {"go wtime -500 btime 0", SEARCH_MODE_TIMED, -500, 0, 0, 0, 0},
             {"go wtime -1 winc 3000", SEARCH_MODE_TIMED, -1, 3000, 1000, 0, 0},
         }) {
        uciState.white.movesToGo = NONE;
        go(c.line);
        EXPECT_EQ(uciState.searchMode, c.searchMode) << c.line;
        EXPECT_EQ(uciState.white.restTime, c.whiteRest) << c.line;
        EXPECT_EQ(uciState.white.increment, c.whiteIncrement) << c.line;
        EXPECT_EQ(uciState.black.restTime, c.blackRest) << c.line;
        EXPECT_EQ(uciState.black.increment, c.blackIncrement) << c.line;
        EXPECT_EQ(uciState.white.movesToGo, c.movesToGo) << c.line;
        const bool fixed = std::string_view(c.line).find("movetime") != std::string_view::npos;
        EXPECT_EQ(uciState.white.fixedMoveTime, fixed) << c.line;
        EXPECT_EQ(uciState.black.fixedMoveTime, fixed) << c.line;
        EXPECT_EQ(uciState.white.numberOfMovesPlayed, 30) << c.line;
        EXPECT_GE(rootVariation.targetTime, 1) << c.line;
        EXPECT_GE(rootVariation.maximumTime, 1) << c.line;
    }
}

// The time a move may take, from clocks near the ends of the range and from a clock at -1, which is
// a clock run out and not a fixed time per move.
TEST(GoCommand, TimeLimitsFromExtremeClocks) {
    struct Case {
        const char* line;
        int64_t target, maximum;
    };
    constexpr int64_t MOST = std::numeric_limits<int64_t>::max();
    // 95 % of the budget, exactly, as the product would give it without wrapping.
    const auto share = [](int64_t time) { return time / 100 * 95 + time % 100 * 95 / 100; };
    handlePositionCommand("position startpos");
    for (const Case& c : std::initializer_list<Case>{
             {"go movetime 9223372036854775807", share(MOST), share(MOST)},
             {"go wtime 9223372036854775807 winc 9223372036854775807", share(MOST - 50), share(MOST - 2250)},
             {"go wtime 2000000000000000000 movestogo 40", share(2000000000000000000 / 40), share(MOST / 40)},
             {"go wtime 1000 winc 9223372036854775000", share(950), share(950)},
             {"go wtime -1 winc 3000", 1, 1},
         }) {
        go(c.line);
        EXPECT_EQ(rootVariation.targetTime, c.target) << c.line;
        EXPECT_EQ(rootVariation.maximumTime, c.maximum) << c.line;
    }
}

// Every limit of the line holds: a clock or a fixed time beside a depth or a node limit still bounds
// the move, and the clock and the fixed time together give the shorter of their times.
TEST(GoCommand, EveryTimeLimitOfTheLineHolds) {
    struct Case {
        const char* line;
        int64_t target, maximum;
    };
    handlePositionCommand("position startpos");
    for (const Case& c : std::initializer_list<Case>{
             {"go wtime 1000 btime 1000 depth 40", 31, 95},
             {"go depth 40 movetime 500", 950, 475},
             {"go nodes 1000000000 movetime 300", 570, 285},
             {"go nodes 1000 wtime 10", 1, 1},
             {"go movetime 300 wtime 100000 btime 100000", 570, 285},
             {"go wtime 300 btime 300 movetime 5000", 9, 28},
         }) {
        go(c.line);
        EXPECT_EQ(uciState.searchMode, SEARCH_MODE_TIMED) << c.line;
        EXPECT_EQ(rootVariation.targetTime, c.target) << c.line;
        EXPECT_EQ(rootVariation.maximumTime, c.maximum) << c.line;
    }
}

// Searches without a clock have no time limit, and "infinite" none whatever clock stands beside it.
TEST(GoCommand, UnlimitedSearchesHaveNoTimeLimit) {
    handlePositionCommand("position startpos moves e2e4");
    for (const char* line : {"go depth 5", "go nodes 1000", "go infinite", "go wtime 10 infinite",
                             "go infinite movetime 100 depth 3"}) {
        go(line);
        EXPECT_EQ(uciState.searchMode, SEARCH_MODE_UNLIMITED) << line;
        EXPECT_EQ(rootVariation.targetTime, 0) << line;
        EXPECT_EQ(rootVariation.maximumTime, 0) << line;
        EXPECT_EQ(uciState.colorToMove, BLACK) << line;
    }
}

TEST(GoCommand, PonderWordStartsAPonderSearch) {
    handlePositionCommand("position startpos");
    go("go ponder wtime 1000 btime 1000");
    EXPECT_EQ(rootVariation.isPondering, 1);
    go("go wtime 1000 btime 1000");
    EXPECT_EQ(rootVariation.isPondering, 0);
    EXPECT_EQ(currentGoAnswer(), GoAnswer::SENT);
}

}  // namespace
}  // namespace velmorant
