// Moves as text: the coordinate form of the protocol (e2e4, e7e8q) and the long form of the batch
// reports (e2-e4, e7-e8=Q).
#pragma once

#include <string>
#include <string_view>

#include "board/types.h"

namespace velmorant {

// The move word of a coordinate text; the promotion letter may be of either case. A text whose first
// four characters are not two squares gives NO_MOVE, which no legality test accepts.
Move parseUciMove(std::string_view text);

// The promotion letter in lower case, as interfaces read it.
std::string formatMoveUci(Move move);

std::string formatMoveLong(Move move);

}  // namespace velmorant
