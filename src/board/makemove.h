// Making and unmaking moves on a Variation's working position. The undo data goes into the
// PlyRecord of the current ply and the key of the position before the move into keyHistory; every
// derived field is updated incrementally, so that after a make the position is what
// initializePosition would compute, and after the matching unmake it is the old one byte for byte.
//
// The search runs the save step, then makeMove (which hands black to move to makeMoveBlack) or
// makeMoveBlack directly; everything outside the search uses makeMoveGeneric, which saves itself.
// The make functions check nothing: the move must be pseudo-legal or the null move. They return 1
// for a castling whose king starts on or crosses an attacked square (take it back, it is illegal),
// else 0; whether the mover's king is left in check is the caller's test (isOpponentKingSafe).
#pragma once

#include <cstdint>

#include "board/packedscore.h"
#include "board/position.h"
#include "board/types.h"
#include "board/variation.h"

namespace velmorant {

// Writes the saved fields of the current ply's record that make move leaves to it.
void saveUndoState(Variation& variation);

int makeMove(Variation& variation, Move move);
int makeMoveBlack(Variation& variation, Move move);
// Either colour, the save step included.
int makeMoveGeneric(Variation& variation, Move move);

// Takes back the move of the record below the current ply.
void unmakeMove(Variation& variation);

// The position after the move, made on a scratch Variation of its own: for the game records, which
// keep positions, not Variations. The move must be legal; the move number is left as it was.
Position positionAfterMove(const Position& before, Move move);

// The key rule of a move, in the parts that make and the search's prefetch share.
//
// Every move, the null move too: the other side to move, and the old en passant square gone.
inline uint64_t getKeyAfterTurn(const Position& position) {
    uint64_t key = ~position.hashValue;
    if (position.enPassantSquare != NO_SQUARE) key ^= zobristKeys[position.enPassantSquare];
    return key;
}

// The moving man, from its square to the target.
inline uint64_t getMovingManKeyChange(Piece moving, Square from, Square to) {
    return pieceKey(moving, from) ^ pieceKey(moving, to);
}

// The key after the move as the two rules above and a man taken on the target give it, before the
// move is made. Exact but for what make adds to them: changed castling rights, a double step's en
// passant square, the pawn taken en passant, a promotion and the castling rook. The search asks for
// the child's table bucket with it, so that the bucket is on its way from memory while the move is
// made.
inline uint64_t getLikelyKeyAfterMove(const Position& position, Move move) {
    const Square from = getFromSquare(move);
    const Square to = getToSquare(move);
    const Piece captured = position.board[to];
    uint64_t key = getKeyAfterTurn(position) ^ getMovingManKeyChange(position.board[from], from, to);
    if (captured != NO_PIECE) key ^= pieceKey(captured, to);
    return key;
}

// Adds the value to the white-view piece-square sum, or subtracts it for a black piece.
inline void addPieceSquareValue(PackedScore value, Position& position, int blackFlag) {
    position.pieceSquareSum += blackFlag ? -value : value;
}

}  // namespace velmorant
