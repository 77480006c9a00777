// The time control: how long a move may take, from one side's clock as "go" gives it, and the
// clock test that the searches run every 65536 nodes.
#pragma once

#include <atomic>
#include <cstdint>

#include "board/variation.h"

namespace velmorant {

// One side's time situation, in milliseconds. All figures are 64-bit: sums of a long clock and its
// increment must not wrap.
struct SideClock {
    int64_t movesToGo = 0;  // moves until the next time control, counted from the game start; 0 none
    int64_t reserved = 0;
    int64_t increment = 0;  // per move; with a fixed time per move, that time
    int64_t numberOfMovesPlayed = 0;
    int64_t restTime = 0;  // below zero: the clock has run out
    // A fixed time per move, held in increment: no clock runs. A flag rather than a clock value, since
    // every clock value, -1 included, is one an interface may send.
    bool fixedMoveTime = false;
};

// The time the move should take and the most it may take. Neither exceeds the time left on the clock
// less a margin for the interface's own delay, and neither is below 1 ms; a clock at 0 or below
// means: move at once. No figure a clock can hold makes the arithmetic wrap: every step saturates.
int64_t getTargetTime(const SideClock& clock);
int64_t getMaximumTime(const SideClock& clock);

// Time arithmetic that stops at the ends of the 64-bit range instead of wrapping.
int64_t addSaturated(int64_t a, int64_t b);
int64_t multiplySaturated(int64_t a, int64_t b);
// The share of a time that is not negative, without the product that could wrap.
int64_t takePercent(int64_t time, int64_t percent);

// Counts the clock tests of all threads together, to pace the statistics reports. Shared without a
// lock: a lost or late increment only shifts a report.
inline std::atomic<int32_t> statCounter{0};

// Reads the clock, stops the search once its maximum time is up (not while pondering), and sends the
// statistics event on every tenth call.
void checkTime(Variation& variation);

// The stop at the maximum time alone, cheap enough to run far more often than checkTime: with
// little time on the clock, 65536 nodes on a loaded machine may take longer than the move may.
void checkMaximumTime(Variation& variation);

}  // namespace velmorant
