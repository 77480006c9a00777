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
    int64_t restTime = 0;  // FIXED_MOVE_TIME: a fixed time per move, held in increment; otherwise
                           // below zero: the clock has run out
};

constexpr int64_t FIXED_MOVE_TIME = -1;

// The time the move should take and the most it may take. Neither exceeds the time left on the clock
// less a margin for the interface's own delay, and neither is below 1 ms; a clock at 0 or below
// (other than a fixed time per move) means: move at once.
int64_t getTargetTime(const SideClock& clock);
int64_t getMaximumTime(const SideClock& clock);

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
