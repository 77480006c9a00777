// The search's reports to the interface: "info" lines while thread 0 searches and, at the end,
// "bestmove" with the move to ponder on. Thread 0 calls reportSearchInfo for each search event.
#pragma once

#include <cstdint>
#include <string>

#include "board/variation.h"

namespace velmorant {

// The search event callback of the UCI front end; takes the I/O mutex for each event.
int reportSearchInfo(int32_t event, Variation* variation);

// The final principal-variation line and "bestmove" of a finished search. A best move that is not
// legal in the root position (a position without legal moves) is answered "bestmove 0000", so the
// interface never waits for ever.
void reportSearchResult(Variation& variation);

// The principal-variation line, once the search has run a quarter of a second.
void reportIteration(Variation& variation);

// Up to 8 moves of the principal variation in coordinates, one blank apart.
std::string formatPvText(const Variation& variation);

// "cp n", or "mate n" / "mate -n" in moves.
std::string formatScoreUci(int score);

}  // namespace velmorant
