// "setoption" as the command loop runs it, for the option tests: under the I/O mutex, which an
// option that waits for the search threads releases meanwhile.
#pragma once

#include <string_view>

#include "frontend/uci/optioncommands.h"
#include "frontend/uci/uciloop.h"

namespace velmorant::testing {

inline void setOption(std::string_view line) {
    lockIoMutex();
    handleSetOption(line);
    unlockIoMutex();
}

}  // namespace velmorant::testing
