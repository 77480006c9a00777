// Questions about a position that leave it unchanged: which pieces attack a square, whether a king
// is attacked, which pieces are pinned, which pieces can step onto a square, whether a move is
// possible (pseudo-legal) or legal, whether it gives check and whether it is quiet. All of them read
// only the attack tables, sliding attacks through the magic tables.
#pragma once

#include "board/position.h"
#include "board/types.h"

namespace velmorant {

// The pieces of the colour that attack the square, sliders seen through the given occupancy.
Bitboard getAttackersOfSquare(const Position& position, Square square, Color color, Bitboard occupancy);

// Whether the king of the side that just moved is safe: after a make, whether the move was legal.
int isOpponentKingSafe(const Position& position);
// Whether the side to move is not in check.
int isActiveKingSafe(const Position& position);

// The pieces of colour 1 - pinner pinned against their own king by a slider of the pinner's colour.
Bitboard getPinnedPieces(const Position& position, Color pinner);

// The pieces of the colour that can move to the empty square: pieces by their attacks, pawns by a
// single or double push (pawn captures not included).
Bitboard getMoversTo(const Position& position, Square square, Color color);

// A possible move of the side to move, ignoring only a king left in check and a castling king
// passing an attacked square.
int isPseudoLegalMove(const Position& position, Move move);
// Pseudo-legal, and made on a private copy it neither castles through check nor leaves the king
// attacked.
int isLegalMove(const Position& position, Move move);

// Whether the side to move is in check and no move takes it out of check.
bool isCheckmated(const Position& position);

// Whether the move, made in the position, checks the opponent's king.
int givesCheck(Move move, const Position& position);

// Neither a capture (en passant included) nor a promotion.
inline int isQuietMove(Move move, const Position& position) {
    const Square to = getToSquare(move);
    if (position.board[to] != NO_PIECE || getPromotionPiece(move) != NO_PIECE) return 0;
    return !(to == position.enPassantSquare && pieceType(position.board[getFromSquare(move)]) == PAWN);
}

}  // namespace velmorant
