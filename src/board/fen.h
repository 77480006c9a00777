// FEN text in and out of a Position. The reader fills only the basic fields (board, side to move,
// castling rights, en passant square, the two counters); the caller then runs initializePosition,
// which also drops rights and an en passant square that the board does not support.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "board/position.h"

namespace velmorant {

constexpr std::string_view INITIAL_POSITION_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// The counters saturate here rather than overflow; the make functions still have room to count.
constexpr int FEN_COUNTER_LIMIT = 999999999;
// At most this many men of one colour: more cannot come from a game and would overflow the
// position's piece counts and the move lists.
constexpr int MAX_MEN_PER_SIDE = 16;

// The piece code of each FEN letter, 0 for any other character.
extern const std::array<int32_t, 256> fenPieceCodes;
// The FEN letter of each piece code, 0 for codes 0 to 3.
extern const char fenPieceLetters[16];

// Returns 0 on success, -1 on any error. The fields are stored in order as far as the reader gets
// (the board is cleared first). A placement without exactly one king of each colour, with a pawn on
// the first or last rank, or with more than 16 men of a colour is an error, and so is a position
// whose side not to move is in check (read in full before it is refused). The counters may be left
// out: the half-move clock then reads as 0 and the move number as 1.
int readFen(std::string_view text, Position& position);

// The FEN text of the position's basic fields.
std::string writeFen(const Position& position);

}  // namespace velmorant
