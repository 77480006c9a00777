// The checked build: the sanitize preset defines VELMORANT_CHECKED, and the code then tests at run
// time what elsewhere only its comments promise (the position after every make and unmake, the
// evaluation's order of writing and reading its working record). The tests sit behind
// `if constexpr (CHECKED_BUILD)`, so that every other build compiles them away, yet keeps them
// compiling.
#pragma once

namespace velmorant {

#ifdef VELMORANT_CHECKED
inline constexpr bool CHECKED_BUILD = true;
#else
inline constexpr bool CHECKED_BUILD = false;
#endif

}  // namespace velmorant
