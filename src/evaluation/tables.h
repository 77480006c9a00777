// The tables every evaluation term reads: piece-square values with material, mobility, pawn spans,
// king-zone tables, the king-attack curve, threat and x-ray bonuses, the corner tables of pawnless
// endings and the board masks. They are built once by initializeModuleEvaluation, after the board's
// own tables, and are read-only afterwards, so every search thread reads them without a lock.
//
// Square tables are indexed a1 = 0 .. h8 = 63 from White's point of view; Black reads the square
// mirrored to its own side (same file, rank 7 - rank).
#pragma once

#include "board/packedscore.h"
#include "board/types.h"

namespace velmorant {

// The pawn's material is fixed: its option values are not read by the evaluation.
constexpr PackedScore PAWN_MATERIAL = makeScore(88, 112);

// Each side to move gets the tempo of the move it is about to make.
constexpr PackedScore tempoBonus[2] = {makeScore(20, 10), -makeScore(20, 10)};

// Mobility by the number of squares a piece can use.
extern const PackedScore knightMobility[9];
extern const PackedScore bishopMobility[14];
extern const PackedScore rookMobility[15];
extern const PackedScore queenMobility[28];

// Occupation of the enemy half, by the number of own men standing there.
extern const int occupationBonus[16];

// Bonus for a piece attacking a man, by attacker code and victim code; Black's rows hold the same
// positive values as White's and are subtracted by the evaluation.
extern PackedScore threatBonus[16][16];
// Bonus for a slider whose line to the enemy king is blocked by exactly one man, by slider code and
// the blocker's code.
extern PackedScore xrayBonus[16][16];

// The king-safety penalty by attack index: quadratic at first, then growing by at most 12 a step,
// never above 500.
extern int kingAttackCurve[100];
// How much an attack on the king counts by where the king stands (White's view).
extern int kingSquareAttackWeight[64];
// How much a pawn weighs in the light/dark pawn counts by its square.
extern int pawnSquareWeight[64];

// Pawn-structure spans by colour and square; ahead is toward rank 8 for White, rank 1 for Black.
extern Bitboard frontSpans[2][64];    // the file strictly ahead
extern Bitboard attackSpans[2][64];   // the adjacent files strictly ahead of the rank
extern Bitboard supportSpans[2][64];  // the adjacent files on the rank and behind it
extern Bitboard forwardZone[2][64];   // own and adjacent files, on the rank and ahead
extern Bitboard squareOfPawn[2][64];  // where the enemy king catches a pawn racing to promote

extern Bitboard adjacentFiles[64];
extern Bitboard sameRankNeighbours[64];
// The squares between a rook on the first files and its corner, where its own men can shut it in.
extern Bitboard rookTrapSquares[64];
// By pawn colour and king square: where a pawn of that colour attacks a square next to the king.
extern Bitboard kingPawnAttackSquares[2][64];

// Where the weaker king of a pawnless ending should be driven: to the corner of the bishop's colour,
// or to any edge.
extern int darkCornerTable[64];
extern int lightCornerTable[64];
extern int kingEdgeTable[64];

extern Bitboard centreFiles;
extern Bitboard upperHalf;
extern Bitboard lowerHalf;
extern Bitboard cornerSquares[2];
extern Bitboard holeRegion[2];
extern Bitboard spaceZone[2];
// Squares where a defending pawn stands out of reach of two knights' blockade.
extern Bitboard knightBlockadeArea[2];
extern Bitboard wingFiles;

// The square of the same file on the other side's rank.
constexpr Square mirrorSquare(Square square) {
    return square ^ 56;
}

// x * 125 / 100, truncating toward zero: every threat bonus is its base pair scaled this way.
constexpr int scaleThreatValue(int value) {
    return value * 125 / 100;
}

void initializePieceSquareValues();
void initializeKingAttackCurve();
// Builds everything above and the material table; called once by the start-up chain. Returns 0.
int initializeModuleEvaluation();

}  // namespace velmorant
