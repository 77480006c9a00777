// The match's games as PGN: the seven tags every PGN reader expects (Event, Site, Date, Round, White,
// Black, Result) and a few more, then the moves in standard algebraic notation, so that any PGN
// reader, the engine's book builder and suite runner included, takes the runner's games.
#pragma once

#include <string>
#include <string_view>

#include "game.h"

namespace velmorant::match {

// The game as PGN text: the tag pairs, the movetext with a comment where the opening ends and one
// on how the game ended, and a blank line.
std::string formatPgn(const GameRecord& record, const MatchSettings& settings);

// The games file, opened to add the match's games after those it already holds, none of which is
// touched: every write goes to its end. -1, with errno set, when it cannot be opened.
int openGamesFile(const std::string& path);

// Adds the text at the end of the games file in one write, so that the game of another run adding to
// the same file does not come between its lines. When it cannot be written whole (a full disk), the
// file is cut back to what it held: no part of a game is left in it. False, with errno set, then.
bool addToGamesFile(int file, std::string_view text);

// Ends an earlier game in the file with a blank line when its text does not, so that a PGN reader
// still takes it and the next game apart; an empty file, a pipe or a terminal is left as it is.
// False, with errno set, when its end cannot be read or written.
bool separateFromEarlierGames(int file);

}  // namespace velmorant::match
