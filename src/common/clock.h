// The two clocks of the time control and the reports, in milliseconds as signed 64-bit numbers in
// both builds: the wall clock counts from 1970, far beyond what 32 bits of milliseconds can hold.
#pragma once

#include <cstdint>

namespace velmorant {

// Wall-clock time: the system's time of day.
int64_t getTimestampMs();

// Processor time used by the whole process, all its search threads included.
int64_t getCpuTimeMs();

}  // namespace velmorant
