// A game as the front end keeps it: its PGN tags and its moves, each move with a copy of the position
// it is played from. The "position" command builds one, the PGN reader fills one per game, and the
// test suites and the book builder walk their moves.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>

#include "board/position.h"
#include "board/types.h"
#include "board/variation.h"

namespace velmorant {

enum GameTag : int {
    TAG_EVENT,
    TAG_SITE,
    TAG_DATE,
    TAG_ROUND,
    TAG_WHITE,
    TAG_BLACK,
    TAG_RESULT,
    TAG_SETUP,
    TAG_FEN,
    TAG_WHITE_TITLE,
    TAG_BLACK_TITLE,
    TAG_WHITE_ELO,
    TAG_BLACK_ELO,
    TAG_ECO,
    TAG_NIC,
    TAG_TIME_CONTROL,
    TAG_TERMINATION,
    GAME_TAG_COUNT
};

inline constexpr std::array<const char*, GAME_TAG_COUNT> gameTagNames{
    "Event",      "Site",       "Date",     "Round",    "White", "Black", "Result",      "SetUp",      "FEN",
    "WhiteTitle", "BlackTitle", "WhiteElo", "BlackElo", "ECO",   "NIC",   "TimeControl", "Termination"};

// One move of a game tree. A node owns the rest of its line (next) and the variations that replace it
// (alternative, then each alternative's own alternative).
struct MoveNode {
    MoveNode() = default;
    MoveNode(const MoveNode&) = delete;
    MoveNode& operator=(const MoveNode&) = delete;
    // Releases a long line move by move rather than by one nested call per move.
    ~MoveNode();

    Square from = NO_SQUARE;
    Square to = NO_SQUARE;
    Piece promotion = NO_PIECE;
    Position position{};  // before this move
    // The move before it in its line; for a variation's first move, the move before the one it
    // replaces. Null for a game's first move.
    MoveNode* previous = nullptr;
    std::unique_ptr<MoveNode> next;
    std::unique_ptr<MoveNode> alternative;
    std::string comment;  // without its braces
    std::string nag;      // "$n" glyphs, joined by one blank
};

struct Game {
    // A game whose SetUp tag is neither empty nor "0" starts from its FEN tag, else from the initial
    // position.
    std::array<std::string, GAME_TAG_COUNT> tags;
    std::string moveText;
    std::unique_ptr<MoveNode> firstNode;
    MoveNode* lastNode = nullptr;  // the last move appended with appendGameMove
};

// The game starts from the FEN text (SetUp "1").
void setStartFromFen(Game& game, std::string fen);

// Empties SetUp and FEN and drops the moves; the other tags stay.
void resetGame(Game& game);
// Drops the move text and the move tree, then resets.
void freeGame(Game& game);

std::unique_ptr<MoveNode> newMoveNode(const Position& before, MoveNode* previous);
Move getNodeMove(const MoveNode& node);
// The FEN of the game's start: its FEN tag when SetUp names one, else the initial position.
std::string_view getGameStartFen(const Game& game);

// Appends a move that is legal after the game's last appended move and returns 0; an illegal move
// (or a game whose start cannot be set up) gives -1 and changes nothing.
int appendGameMove(Game& game, Move move);

// The game of a Variation's start position and its principal variation (at most 8 moves, up to the
// first that is not legal).
void makeGameFromVariation(const Variation& variation, Game& game);

// Sets the Variation to the position after the game's moves as the root of a search, with the keys
// of up to 100 earlier positions of the game before it for repetition detection. Returns 0, or the
// FEN reader's failure value when the game's start position cannot be read (the Variation is then
// left as it was).
int prepareSearchPosition(Variation& variation, const Game& game);

}  // namespace velmorant
