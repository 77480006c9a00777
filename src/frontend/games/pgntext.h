// PGN text: the tags of a game, its move text with comments, numeric annotation glyphs and nested
// variations read into a Game's move tree, and a Game written back as PGN. Moves are SAN.
//
// A move in the move text that is not legal where it stands cannot be skipped: every later move
// would be read in the wrong position. It halts the program (message, the board, a wait for one
// key) and ends it with status 255.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "board/position.h"
#include "frontend/games/game.h"

namespace velmorant {

// Exit status after an illegal move in PGN move text.
constexpr int ILLEGAL_PGN_MOVE_STATUS = 255;
// A tag value keeps at most this many characters.
constexpr size_t PGN_TAG_VALUE_LIMIT = 255;
// Variations nested deeper than this (each earlier variation of the same move counting as one
// level) are skipped: the reader, the writer and the release of a move tree each go one call deeper
// per level.
constexpr int PGN_VARIATION_DEPTH_LIMIT = 200;

// Fills the game's tags and, from its first blank line on, its move text and move tree. A game whose
// start position cannot be set up keeps its move text but gets no moves.
void parseGame(std::string_view text, Game& game);
// The value of the tag `[name "value"]`, empty when the tag is missing or malformed.
std::string parsePgnTag(std::string_view text, std::string_view name);

std::unique_ptr<MoveNode> parseMoveText(std::string_view text, const Position& start);
// Reads one line of moves from readPosition, with its variations, up to the ')' that ends it or the
// end of the text; returns its first move.
std::unique_ptr<MoveNode> parseMoveSequence(std::string_view text, size_t& readPosition,
                                            const Position& start);
// Hangs the variation at the end of the node's chain of alternatives.
void appendAlternative(MoveNode& node, std::unique_ptr<MoveNode> variation);

// Tags, a blank line, then the move text with the Result tag at its end.
std::string formatGamePgn(const Game& game);
// One `[Name "value"]` line for each tag that is not empty, in the Game's tag order.
std::string formatPgnTags(const Game& game);
// The line from the node on with its variations, then the result (if any), wrapped at 79 columns.
std::string formatMoveText(const MoveNode* first, std::string_view result);

}  // namespace velmorant
