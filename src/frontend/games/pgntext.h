// PGN text: the tags of a game, its move text with comments, numeric annotation glyphs and nested
// variations read into a Game's move tree, and a Game written back as PGN. Moves are SAN.
//
// Move text that cannot be read (a move that is not legal where it stands, or one that does not say
// which piece moves, a token that is no SAN, a variation or comment left open) cannot be skipped:
// every later move would be read in the wrong position. The reader says what is wrong, and the
// caller halts the program with it (exit status 255). A game whose start position cannot be set up
// is only skipped.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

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

// Why a game cannot be read.
enum class PgnFault {
    NONE,
    START_POSITION,  // SetUp and FEN give no position to start from: the game is skipped
    MOVE_TEXT,       // the move text cannot be read on: the run halts
};

struct PgnReading {
    PgnFault fault = PgnFault::NONE;
    std::string reason;   // what is wrong, for a message that names the game
    Position position{};  // for MOVE_TEXT: where the move text could not be read on
    // What was left out of a game that is read all the same, one message each.
    std::vector<std::string> notes;
};

// Fills the game's tags and, after its tag section, its move text and move tree. A game whose start
// position cannot be set up keeps its tags and move text but gets no moves; one whose move text
// cannot be read gets no moves either.
PgnReading parseGame(std::string_view text, Game& game);
// The value of the tag `[name "value"]` of the tag section at the start of the text, with PGN's
// escapes \" and \\ undone; empty when the tag is missing or malformed.
std::string parsePgnTag(std::string_view text, std::string_view name);

std::unique_ptr<MoveNode> parseMoveText(std::string_view text, const Position& start, PgnReading& reading);
// Reads one line of moves from readPosition, with its variations, up to the ')' that ends it or the
// end of the text; returns its first move. A fault stops the reading where it stands.
std::unique_ptr<MoveNode> parseMoveSequence(std::string_view text, size_t& readPosition,
                                            const Position& start, PgnReading& reading);
// Hangs the variation at the end of the node's chain of alternatives.
void appendAlternative(MoveNode& node, std::unique_ptr<MoveNode> variation);

// Tags, a blank line, then the move text with the Result tag at its end.
std::string formatGamePgn(const Game& game);
// One `[Name "value"]` line for each tag that is not empty, in the Game's tag order.
std::string formatPgnTags(const Game& game);
// The line from the node on with its variations, then the result (if any), wrapped at 79 columns.
std::string formatMoveText(const MoveNode* first, std::string_view result);

}  // namespace velmorant
