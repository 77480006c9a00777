// Whether a position agrees with itself: every derived field equal to what initializePosition
// computes from the basic ones, which is what make and unmake promise to keep. The checked build
// tests it after every make and unmake; a disagreement is reported with the position and the move,
// and the program aborts, since every later node would be searched on a board that is not the game's.
#pragma once

#include <string>
#include <string_view>

#include "board/position.h"
#include "board/types.h"

namespace velmorant {

// The first field in which the position disagrees with itself, with the value it holds and the one
// its board gives; empty when it agrees.
std::string findPositionDisagreement(const Position& position);

// Aborts with a report on standard error when the position disagrees with itself after the step
// ("make" or "unmake") of the move.
void checkPositionAfter(const Position& position, std::string_view step, Move move);

// Reports a failed run-time check on standard error, with the position's FEN, and aborts.
[[noreturn]] void failCheck(const Position& position, const std::string& what);

}  // namespace velmorant
