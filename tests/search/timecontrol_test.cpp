#include "search/timecontrol.h"

#include <gtest/gtest.h>

#include "search/nodecommon.h"

namespace velmorant {
namespace {

SideClock makeClock(int64_t restTime, int64_t increment, int64_t movesToGo = 0, int64_t movesPlayed = 0) {
    SideClock clock;
    clock.restTime = restTime;
    clock.increment = increment;
    clock.movesToGo = movesToGo;
    clock.numberOfMovesPlayed = movesPlayed;
    return clock;
}

SideClock makeFixedTime(int64_t moveTime) {
    SideClock clock = makeClock(0, moveTime);
    clock.fixedMoveTime = true;
    return clock;
}

TEST(TimeControl, TargetAndMaximumByKindOfClock) {
    struct Case {
        SideClock clock;
        int64_t target;
        int64_t maximum;
        const char* what;
    };
    for (const Case& c : std::initializer_list<Case>{
             {makeClock(60000, 0), 60000 / 30, 60000 / 4, "sudden death"},
             {makeClock(60000, 1000), 1000 + 60000 / 20, std::min<int64_t>(60000 + 1000 - 2250, 1000 + 15000),
              "increment"},
             {makeFixedTime(5000), 10000, 5000, "fixed time per move"},
             // 39 of 40 moves played: one move left, raised to 2 for the target and 10 for the maximum.
             {makeClock(60000, 0, 40, 39), 60000 / 2, 5 * 60000 / 10, "moves to go"},
             {makeClock(60000, 0, 40, 0), 60000 / 40, 5 * 60000 / 40, "moves to go, first move"},
             // Three hours on the clock: sums that a 32-bit clock would wrap.
             {makeClock(10800000, 2000000000), std::min<int64_t>(2000000000 + 10800000 / 20, 10800000 - 50),
              10800000 - 50, "large figures"},
             // Figures at the ends of the range saturate instead of wrapping to a time near zero.
             {makeFixedTime(INT64_MAX), INT64_MAX, INT64_MAX, "longest fixed time"},
             {makeClock(INT64_MAX, INT64_MAX), INT64_MAX - 50, INT64_MAX - 2250,
              "longest clock and increment"},
             {makeClock(2000000000000000000, 0, 40), 2000000000000000000 / 40, INT64_MAX / 40,
              "long clock, moves to go"},
             {makeClock(1000, 9223372036854775000), 950, 950, "longest increment"},
             {makeClock(-1, 3000), 1, 1, "a clock of -1 has run out"},
         }) {
        EXPECT_EQ(getTargetTime(c.clock), c.target) << c.what;
        EXPECT_EQ(getMaximumTime(c.clock), c.maximum) << c.what;
    }
}

// The increment must never tempt the engine to spend time it does not have.
TEST(TimeControl, NeverMoreThanTheClockHolds) {
    struct Case {
        int64_t restTime;
        int64_t increment;
        int64_t limit;
    };
    for (const Case& c : std::initializer_list<Case>{
             {1000, 3000, 1000 - 50},  // would be 3050 and 1750
             {400, 3000, 400 - 41},    // little left: a smaller margin
             {5, 3000, 4},
             {0, 3000, 1},  // an empty clock: move at once
             {0, 0, 1},
             {-200, 3000, 1},  // a clock the interface reports as already overstepped
         }) {
        const SideClock clock = makeClock(c.restTime, c.increment);
        EXPECT_EQ(getTargetTime(clock), c.limit) << c.restTime << '+' << c.increment;
        EXPECT_EQ(getMaximumTime(clock), c.limit) << c.restTime << '+' << c.increment;
    }
    // Plenty of time: the cap does not touch the budget.
    EXPECT_EQ(getMaximumTime(makeClock(100000, 1000)), std::min<int64_t>(100000 + 1000 - 2250, 1000 + 25000));
}

TEST(TimeControl, ClockCheckStopsOnlyWhenTimeIsUpAndNotWhilePondering) {
    static Variation v;
    v.callback = nullptr;
    v.startTime = 0;  // the epoch: long ago
    v.maximumTime = 1000;
    v.isPondering = 1;
    v.searchStatus = SearchStatus::RUNNING;
    checkTime(v);
    EXPECT_EQ(v.searchStatus, SearchStatus::RUNNING);
    EXPECT_GT(v.lastClockReading, 0);
    v.isPondering = 0;
    checkTime(v);
    EXPECT_EQ(v.searchStatus, SearchStatus::ABORTING);
    v.maximumTime = 0;  // no limit
    v.searchStatus = SearchStatus::RUNNING;
    checkTime(v);
    EXPECT_EQ(v.searchStatus, SearchStatus::RUNNING);
}

// A move budget of a few milliseconds is kept between two full clock tests: with a maximum time the
// stop comes within a thousand-odd nodes, and without one the clock is not read between them.
TEST(TimeControl, MaximumTimeStopsBetweenFullClockTests) {
    static Variation v;
    v.callback = nullptr;
    v.startTime = 0;  // the epoch: long ago
    v.isPondering = 0;
    v.searchStatus = SearchStatus::RUNNING;
    v.maximumTime = 18;
    v.nodeCount = MAXIMUM_TIME_CHECK_INTERVAL - 2;
    countNode(v);
    EXPECT_EQ(v.searchStatus, SearchStatus::RUNNING);
    countNode(v);
    EXPECT_EQ(v.searchStatus, SearchStatus::ABORTING);
    EXPECT_GT(v.lastClockReading, 0);

    v.maximumTime = 0;
    v.searchStatus = SearchStatus::RUNNING;
    v.lastClockReading = 0;
    v.nodeCount = MAXIMUM_TIME_CHECK_INTERVAL - 1;
    countNode(v);
    EXPECT_EQ(v.lastClockReading, 0);
    EXPECT_EQ(v.searchStatus, SearchStatus::RUNNING);
}

}  // namespace
}  // namespace velmorant
