// The staged move generators. Each fills the picker's moves list (from index 0) with the
// pseudo-legal moves of one stage, each word carrying its ordering key in bits 16-31 and the list
// kept sorted by descending key as it is built, equal keys in generation order (higher from squares
// first, and within a piece higher targets first). Legality is tested after the move is made.
//
// The capture-and-attack stage also records, per piece, the squares it attacks, which the quiet and
// check stages reuse.
#pragma once

#include "board/movepicker.h"
#include "board/types.h"

namespace velmorant {

// The key of a quiet move, a quiet check or a check by capture: its history value - 24000.
constexpr int QUIET_KEY_BASE = -24000;

// Promotions and captures, the hash move left out, the pieces' targets recorded.
void generateCapturesAndAttacks(MovePicker& picker);
// Promotions and captures, the hash move left out, nothing recorded.
void generateCaptures(MovePicker& picker);
// Quiet moves from the recorded targets and pawn pushes, keyed by history; the hash move and the
// killers already handed out left out.
void generateQuietMoves(MovePicker& picker);
// Moves out of check, sorted; the hash move first when there are at least two.
void generateEvasions(MovePicker& picker);
// Moves that give check; with withCaptures 0 only those to empty squares.
void generateChecks(MovePicker& picker, int withCaptures);

// Inserts from -> each target, highest target first, with the capture key, after every move of equal
// or greater key.
void insertCaptures(MovePicker& picker, const int32_t* board, Square from, Bitboard targets);
// The queen promotion onto each target goes into moves; the rook, bishop and knight promotions, in
// that order, are appended to deferredMoves.
void insertPromotions(MovePicker& picker, Square from, Bitboard targets);
// Removes the first entry of moves that is the same move, closing the gap.
void removeMoveFromList(MovePicker& picker, Move move);
int getPromotionOrderValue(const int32_t* board, Square to, Piece promotionCode);

}  // namespace velmorant
