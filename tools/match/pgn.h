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

// Opens the games file to add the match's games after those it already holds, none of which is
// touched ("a+": every write goes to the end). Null, with errno set, when it cannot be opened.
std::FILE* openGamesFile(const std::string& path);

// Ends an earlier game in the file with a blank line when its text does not, so that a PGN reader
// still takes it and the next game apart; an empty file, a pipe or a terminal is left as it is.
// False, with errno set, when its end cannot be read or written.
bool separateFromEarlierGames(std::FILE* file);

}  // namespace velmorant::match
