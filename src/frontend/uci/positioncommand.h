// "position": the game that the next "go" searches, from the initial position or a FEN text, with
// the moves played since.
#pragma once

#include <string_view>

namespace velmorant {

// A FEN text that cannot be read leaves a game that no search can start from, and says so in a
// message; a move that is not legal ends the move list there, silently.
void handlePositionCommand(std::string_view line);

}  // namespace velmorant
