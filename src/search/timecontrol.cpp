/*
 * Turns one side's clock into a target and a maximum time for a move, and stops a search whose
 * maximum is up. Both budgets choose a formula by the kind of clock, then pass through capToClock,
 * which keeps a running clock from being used up and the result at 1 ms or more. checkTime runs
 * checkMaximumTime first, then paces the statistics event by a counter that the threads share.
 */
#include "search/timecontrol.h"

#include <algorithm>
#include <limits>

#include "common/clock.h"
#include "search/searchend.h"

namespace velmorant {

namespace {

// Moves assumed left before a time control, at least, for the target and for the maximum.
constexpr int64_t MINIMUM_MOVES_LEFT_TARGET = 2;
constexpr int64_t MINIMUM_MOVES_LEFT_MAXIMUM = 10;
// Time the interface itself takes to pass a move on; less of it is kept back when little is left.
constexpr int64_t INTERFACE_DELAY_MARGIN = 50;
constexpr int64_t LOW_TIME_MARGIN_DIVISOR = 10;
constexpr int64_t STATISTICS_INTERVAL = 10;

int64_t movesLeft(const SideClock& clock, int64_t minimum) {
    // The modulo needs movesToGo above 0, which both callers test first. With a control every 40
    // moves and 55 played, 40 - 15 = 25 moves are left.
    return std::max(addSaturated(clock.movesToGo, -(clock.numberOfMovesPlayed % clock.movesToGo)), minimum);
}

// An interface may pass a clock already below zero.
bool isClockRunOut(const SideClock& clock) {
    return !clock.fixedMoveTime && clock.restTime < 0;
}

// No time budget may run the clock out.
int64_t capToClock(const SideClock& clock, int64_t time) {
    if (clock.fixedMoveTime) return std::max<int64_t>(time, 1);
    // With 200 ms left the margin is 21 and the cap 179; from 490 ms on the margin stays at 50.
    const int64_t margin = std::min(INTERFACE_DELAY_MARGIN, clock.restTime / LOW_TIME_MARGIN_DIVISOR + 1);
    return std::max<int64_t>(std::min(time, clock.restTime - margin), 1);
}

}  // namespace

int64_t addSaturated(int64_t a, int64_t b) {
    int64_t sum;
    if (!__builtin_add_overflow(a, b, &sum)) return sum;
    // A sum overflows only when both signs agree, so the sign of b tells which end was passed.
    return b > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
}

int64_t multiplySaturated(int64_t a, int64_t b) {
    int64_t product;
    if (!__builtin_mul_overflow(a, b, &product)) return product;
    return (a < 0) == (b < 0) ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
}

int64_t takePercent(int64_t time, int64_t percent) {
    // 250 ms at 30 percent: 2 * 30 = 60, plus 50 * 30 / 100 = 15, gives 75.
    return addSaturated(multiplySaturated(time / 100, percent), time % 100 * percent / 100);
}

int64_t getTargetTime(const SideClock& clock) {
    if (isClockRunOut(clock)) return 1;
    int64_t time;
    if (clock.fixedMoveTime) {
        time = multiplySaturated(2, clock.increment);
    } else if (clock.movesToGo > 0) {
        time = clock.restTime / movesLeft(clock, MINIMUM_MOVES_LEFT_TARGET);
    } else if (clock.increment > 0) {
        time = addSaturated(clock.increment, clock.restTime / 20);
    } else {
        time = clock.restTime / 30;
    }
    return capToClock(clock, time);
}

int64_t getMaximumTime(const SideClock& clock) {
    if (isClockRunOut(clock)) return 1;
    int64_t time;
    if (clock.fixedMoveTime) {
        time = clock.increment;
    } else if (clock.movesToGo > 0) {
        time = multiplySaturated(5, clock.restTime) / movesLeft(clock, MINIMUM_MOVES_LEFT_MAXIMUM);
    } else {
        // With 60000 ms and no increment the quarter decides: 15000. With 2400 ms, 150 is raised
        // to 240, which is below the quarter, 600.
        time = std::min(
            std::max(addSaturated(addSaturated(clock.restTime, clock.increment), -2250), clock.restTime / 10),
            addSaturated(clock.increment, clock.restTime / 4));
    }
    return capToClock(clock, time);
}

void checkMaximumTime(Variation& variation) {
    const int64_t now = getTimestampMs();
    variation.lastClockReading = now;
    // A maximum of 0 means no limit.
    if (variation.maximumTime != 0 && now - variation.startTime >= variation.maximumTime &&
        isClockObeyed(variation)) {
        abortForTime(variation);
    }
}

void checkTime(Variation& variation) {
    checkMaximumTime(variation);
    const int32_t calls = statCounter.fetch_add(1, std::memory_order_relaxed);
    if (calls % STATISTICS_INTERVAL == 0 && variation.callback) {
        variation.callback(SEARCH_EVENT_STATISTICS, &variation);
    }
}

}  // namespace velmorant
