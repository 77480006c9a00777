// The match's games as PGN. The runner has no board to write standard algebraic notation with, so
// the movetext is in coordinate notation, as UCI gives it; the comment on the file's first line
// says so.
#pragma once

#include <cstdio>
#include <string>

#include "game.h"

namespace velmorant::match {

// The comment that opens every file of the runner's games, before the first game. Braces rather
// than a ';' line: some PGN readers take the words of a ';' line outside a game for moves.
inline constexpr const char* PGN_FILE_COMMENT =
    "{The moves of these games are in UCI coordinate notation (from square, to square, promotion "
    "piece), not in SAN.}";

// The game as PGN text: the tag pairs, the movetext with a comment where the opening ends and one
// on how the game ended, and a blank line.
std::string formatPgn(const GameRecord& record, const MatchSettings& settings);

}  // namespace velmorant::match
