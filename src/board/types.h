// The engine's vocabulary: squares, colours, piece codes, move words and square sets; the score
// words come from common/score.h below it.
//
// A square is 0..63 with a1 = 0 and h8 = 63; a piece code is its kind | colour, so the queen's kind
// bits are the rook's and the bishop's together; a move word keeps from, to and promotion in its low
// 16 bits and an ordering key or score in its high 16 bits.
#pragma once

#include <cstdint>

#include "common/score.h"

namespace velmorant {

using Square = int32_t;
using Color = int32_t;
using Piece = int32_t;
using Move = uint32_t;
using Bitboard = uint64_t;

constexpr Square NO_SQUARE = -1;

// clang-format off
enum : Square {
    A1, B1, C1, D1, E1, F1, G1, H1,
    A2, B2, C2, D2, E2, F2, G2, H2,
    A3, B3, C3, D3, E3, F3, G3, H3,
    A4, B4, C4, D4, E4, F4, G4, H4,
    A5, B5, C5, D5, E5, F5, G5, H5,
    A6, B6, C6, D6, E6, F6, G6, H6,
    A7, B7, C7, D7, E7, F7, G7, H7,
    A8, B8, C8, D8, E8, F8, G8, H8,
};
// clang-format on

constexpr Color WHITE = 0;
constexpr Color BLACK = 1;

constexpr Piece NO_PIECE = 0;
constexpr Piece KING = 4;
constexpr Piece ROOK = 6;
constexpr Piece KNIGHT = 8;
constexpr Piece BISHOP = 10;
constexpr Piece PAWN = 12;
constexpr Piece QUEEN = 14;

constexpr Piece WHITE_KING = KING | WHITE;
constexpr Piece BLACK_KING = KING | BLACK;
constexpr Piece WHITE_ROOK = ROOK | WHITE;
constexpr Piece BLACK_ROOK = ROOK | BLACK;
constexpr Piece WHITE_KNIGHT = KNIGHT | WHITE;
constexpr Piece BLACK_KNIGHT = KNIGHT | BLACK;
constexpr Piece WHITE_BISHOP = BISHOP | WHITE;
constexpr Piece BLACK_BISHOP = BISHOP | BLACK;
constexpr Piece WHITE_PAWN = PAWN | WHITE;
constexpr Piece BLACK_PAWN = PAWN | BLACK;
constexpr Piece WHITE_QUEEN = QUEEN | WHITE;
constexpr Piece BLACK_QUEEN = QUEEN | BLACK;

// Castling rights, one bit each.
constexpr uint8_t WHITE_SHORT = 1;
constexpr uint8_t WHITE_LONG = 2;
constexpr uint8_t BLACK_SHORT = 4;
constexpr uint8_t BLACK_LONG = 8;

// A step no piece can make (a1 to b4); it ends every move list.
constexpr Move NO_MOVE = 1600;
// The null move the search makes: from and to square equal.
constexpr Move NULL_MOVE = 0;

constexpr int fileOf(Square square) {
    return square & 7;
}
constexpr int rankOf(Square square) {
    return square >> 3;
}
// The rank as counted from the colour's own side: 0 for its back rank, 7 for the far one.
constexpr int relativeRank(Color color, Square square) {
    return color == WHITE ? rankOf(square) : 7 - rankOf(square);
}
constexpr Square makeSquare(int file, int rank) {
    return file + 8 * rank;
}

constexpr Color opponentColor(Color color) {
    return 1 - color;
}
constexpr Piece pieceType(Piece piece) {
    return piece & 14;
}
constexpr Color pieceColor(Piece piece) {
    return piece & 1;
}
constexpr bool movesLikeRook(Piece piece) {
    return (piece & ROOK) == ROOK;
}
constexpr bool movesLikeBishop(Piece piece) {
    return (piece & BISHOP) == BISHOP;
}

constexpr Move makeMoveCode(Square from, Square to, Piece promotion) {
    return static_cast<Move>(from | to << 6 | promotion << 12);
}
constexpr Move makeMoveCodeWithValue(Square from, Square to, Piece promotion, int value) {
    return makeMoveCode(from, to, promotion) | static_cast<Move>(value) << 16;
}
// The move alone (from, to and promotion) with the value half cleared: two words name the same move
// when their codes are equal, and a 16-bit field (a table entry, a book record, a line) keeps the code.
constexpr Move getMoveCode(Move move) {
    return move & 0xFFFF;
}
constexpr Square getFromSquare(Move move) {
    return static_cast<Square>(move & 63);
}
constexpr Square getToSquare(Move move) {
    return static_cast<Square>((move >> 6) & 63);
}
constexpr Piece getPromotionPiece(Move move) {
    return static_cast<Piece>((move >> 12) & 15);
}
// Callers read the value as a signed 16-bit number.
constexpr int getMoveValue(Move move) {
    return static_cast<int16_t>(move >> 16);
}
constexpr void setMoveValue(Move& move, int value) {
    move = getMoveCode(move) | (static_cast<Move>(value) & 0xFFFF) << 16;
}
constexpr bool isSameMove(Move a, Move b) {
    return getMoveCode(a) == getMoveCode(b);
}
constexpr bool isNullMove(Move move) {
    return getFromSquare(move) == getToSquare(move);
}

}  // namespace velmorant
