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

#include "board/packedscore.h"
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

// Adds the value to the white-view piece-square sum, or subtracts it for a black piece.
inline void addPieceSquareValue(PackedScore value, Position& position, int blackFlag) {
    position.pieceSquareSum += blackFlag ? -value : value;
}

}  // namespace velmorant
