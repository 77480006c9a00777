#include "common/clock.h"

#include <time.h>

namespace velmorant {

namespace {

constexpr int64_t MS_PER_SECOND = 1000;
constexpr int64_t NS_PER_MS = 1000000;

int64_t toMilliseconds(const timespec& time) {
    return static_cast<int64_t>(time.tv_sec) * MS_PER_SECOND + time.tv_nsec / NS_PER_MS;
}

}  // namespace

int64_t getTimestampMs() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return toMilliseconds(now);
}

// One read, no retry: a clock that fails reads as 0 rather than stalling the search that asked.
int64_t getCpuTimeMs() {
    timespec used{};
    if (clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &used) != 0) return 0;
    return toMilliseconds(used);
}

}  // namespace velmorant
