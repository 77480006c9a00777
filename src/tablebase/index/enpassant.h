// En passant codes of the pawn tables. Positions in which the side to move may capture en passant
// are numbered after all normal positions of a table half: the code names the capturing pawn's
// file and direction (0..6 toward the a-file, 7..13 toward the h-file), and the pawns not involved
// are numbered on the pawn squares left free by the capturer, the pawn that just moved, the square
// it passed and the square it came from.
//
// All squares are those of the index's canonical frame, in which the first-named side's pawns move
// up the board. W codes serve the first-named side to move (the second-named side's pawn just
// moved), B codes the second-named side to move. The callers pass an en passant square only when a
// pawn of the side to move can capture there.
#pragma once

#include <cstdint>

namespace velmorant {

// Capture ranges of the codes: the code alone, with one remaining pawn, with two of one side, with
// one of each side.
constexpr uint32_t EN_PASSANT_CAPTURES = 14;
constexpr uint32_t EN_PASSANT_CODES_ONE_PAWN = 14 * 44;
constexpr uint32_t EN_PASSANT_CODES_TWO_PAWNS = 14 * 946;
constexpr uint32_t EN_PASSANT_CODES_ONE_EACH = 14 * 44 * 43;

// One pawn each.
uint32_t calcEnPassantCodeW1(int firstPawn, int secondPawn, int ep);
uint32_t calcEnPassantCodeB1(int firstPawn, int secondPawn, int ep);
// Two pawns of the first-named side against one.
uint32_t calcEnPassantCodeW2(int p1, int p2, int secondPawn, int ep);
uint32_t calcEnPassantCodeB2(int pLow, int pHigh, int secondPawn, int ep);
// Three pawns of the first-named side against one.
uint32_t calcEnPassantCodeW3(int p1, int p2, int p3, int secondPawn, int ep);
uint32_t calcEnPassantCodeB3(int pLow, int pMid, int pHigh, int secondPawn, int ep);
// One pawn of the first-named side against two.
uint32_t calcEnPassantCodeW1v2(int firstPawn, int q1, int q2, int ep);
uint32_t calcEnPassantCodeB1v2(int firstPawn, int q1, int q2, int ep);
// Two pawns each, the first-named side to move.
uint32_t calcEnPassantCodeW2v2(int p1, int p2, int q1, int q2, int ep);

}  // namespace velmorant
