// A move text that cannot be read halts the suite reader: at a terminal it waits for a key, and then
// the program ends, as it must for a user. A fuzz target needs the process to go on, so the halt's
// test for a terminal throws instead, and the target catches it: the halt is the expected answer to
// such a text, not a fault. This file includes no C header, so that the definition is not bound to
// the library's declaration.
#include "halt.h"

namespace {

constexpr int STANDARD_INPUT = 0;

}  // namespace

extern "C" int isatty(int descriptor) {
    if (descriptor == STANDARD_INPUT) throw velmorant::fuzzing::ProgramHalted{};
    // The sanitizers ask about standard error only to colour their reports.
    return 0;
}
