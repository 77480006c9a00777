// The clocks of the time control: both in milliseconds, 64-bit, and the processor clock follows the
// work the process does.
#include <gtest/gtest.h>

#include "common/clock.h"

namespace velmorant {
namespace {

TEST(Clock, WallClockIsTheTimeOfDayInMilliseconds) {
    // Any date after 2020 lies beyond what 32 bits of milliseconds can count.
    constexpr int64_t YEAR_2020_MS = 1577836800000;
    EXPECT_GT(getTimestampMs(), YEAR_2020_MS);
}

TEST(Clock, ProcessorTimeAdvancesWithWork) {
    const int64_t start = getCpuTimeMs();
    ASSERT_GE(start, 0);
    volatile uint64_t work = 0;
    const int64_t wallLimit = getTimestampMs() + 60000;
    while (getCpuTimeMs() < start + 20 && getTimestampMs() < wallLimit) {
        for (int i = 0; i < 100000; ++i)
            work = work + i;
    }
    EXPECT_GE(getCpuTimeMs(), start + 20);
}

}  // namespace
}  // namespace velmorant
