// The match's games as PGN: the seven tags every PGN reader expects (Event, Site, Date, Round, White,
// Black, Result) and a few more, then the moves in standard algebraic notation, so that any PGN
// reader, the engine's book builder and suite runner included, takes the runner's games.
#pragma once

#include <cstdio>
#include <string>

#include "game.h"

namespace velmorant::match {

// The game as PGN text: the tag pairs, the movetext with a comment where the opening ends and one
// on how the game ended, and a blank line.
std::string formatPgn(const GameRecord& record, const MatchSettings& settings);

}  // namespace velmorant::match
