/*
 * Checks the precomputed evaluation tables against values worked out by hand. The tests only read
 * the tables, so they share no changing state and can run in any order. Packed scores are compared
 * whole, which settles the opening and endgame halves in one comparison. Tables of square sets are
 * compared with sets that a small helper builds from named squares.
 */
#include "evaluation/tables.h"

#include <gtest/gtest.h>

#include <initializer_list>

#include "board/bitboard.h"
#include "board/packedscore.h"

namespace velmorant {
namespace {

// Squares may come in any order and a repeated one changes nothing, since each is ORed in. The one
// being shifted is a Bitboard, because a plain int would be too narrow for the upper squares.
Bitboard squares(std::initializer_list<Square> list) {
    Bitboard set = 0;
    for (Square square : list) {
        set |= Bitboard{1} << square;
    }
    return set;
}

// Each piece's table value plus its material; a black piece reads the mirrored square with the same
// values, so the initial position sums to nothing.
TEST(EvaluationTables, PieceSquareValuesCarryMaterialAndMirror) {
    // In the sums the square's own value comes first and the material second: -41 + 353 = 312 and
    // -30 + 352 = 322, the pair the black knight must show on g8.
    EXPECT_EQ(pieceSquareValues[WHITE_KNIGHT][G1], makeScore(-41 + 353, -30 + 352));
    EXPECT_EQ(pieceSquareValues[BLACK_KNIGHT][G8], makeScore(312, 322));
    EXPECT_EQ(pieceSquareValues[WHITE_PAWN][E4], makeScore(22 + 88, -3 + 112));
    EXPECT_EQ(pieceSquareValues[WHITE_PAWN][A7], makeScore(-10 + 88, -3 + 112));
    EXPECT_EQ(pieceSquareValues[WHITE_KING][B1], makeScore(121, 30));
    EXPECT_EQ(pieceSquareValues[WHITE_QUEEN][D4], makeScore(3 + 1078, 7 + 1120));
    EXPECT_EQ(pieceSquareValues[WHITE_BISHOP][A1], makeScore(-15 + 329, -23 + 352));
    EXPECT_EQ(pieceSquareValues[WHITE_ROOK][H5], makeScore(-4 + 528, 1 + 560));
    // Even codes from 4 to 14 are the white pieces, and OR with BLACK gives the black counterpart.
    // The values are equal, not negated, so the sign for Black has to come from the code that sums
    // them.
    for (Piece piece = 4; piece < 16; piece += 2) {
        for (Square square = 0; square < 64; ++square) {
            EXPECT_EQ(pieceSquareValues[piece | BLACK][mirrorSquare(square)],
                      pieceSquareValues[piece][square])
                << piece << ' ' << square;
        }
    }
    // Codes below 4 must read zero on every square, so a lookup with one of them adds nothing to
    // either half.
    for (Piece piece = 0; piece < 4; ++piece) {
        for (Square square = 0; square < 64; ++square) {
            EXPECT_EQ(pieceSquareValues[piece][square], 0);
        }
    }
}

// Quadratic at first, then at most 12 a step, never above 500.
TEST(EvaluationTables, KingAttackCurve) {
    // The quadratic part fits 0.12 times the index squared: 12 at 10, 300 at 50. From there steps
    // of 12 give 300 + 16 * 12 = 492 at 66; the next would be 504, so the cap takes over at 67.
    EXPECT_EQ(kingAttackCurve[10], 12);
    EXPECT_EQ(kingAttackCurve[50], 300);
    EXPECT_EQ(kingAttackCurve[51], 312);
    EXPECT_EQ(kingAttackCurve[66], 492);
    for (int index = 67; index < 100; ++index) {
        EXPECT_EQ(kingAttackCurve[index], 500) << index;
    }
}

// Black's rows hold White's values with the victims' colours exchanged.
TEST(EvaluationTables, ThreatAndXrayBonuses) {
    EXPECT_EQ(threatBonus[WHITE_KNIGHT][BLACK_QUEEN], makeScore(10, 12));
    EXPECT_EQ(threatBonus[BLACK_KNIGHT][WHITE_QUEEN], makeScore(10, 12));
    EXPECT_EQ(threatBonus[WHITE_KNIGHT][BLACK_PAWN], makeScore(3, 5));
    // Pawn rows are negative for both colours, so a reader of this table must not assume that an
    // entry is a gain.
    EXPECT_EQ(threatBonus[BLACK_PAWN][WHITE_ROOK], makeScore(-10, -12));
    EXPECT_EQ(threatBonus[WHITE_PAWN][BLACK_BISHOP], makeScore(-6, -8));
    EXPECT_EQ(threatBonus[WHITE_KNIGHT][WHITE_QUEEN], 0);
    EXPECT_EQ(xrayBonus[WHITE_BISHOP][BLACK_ROOK], makeScore(15, 25));
    EXPECT_EQ(xrayBonus[BLACK_BISHOP][WHITE_ROOK], makeScore(15, 25));
    EXPECT_EQ(xrayBonus[WHITE_ROOK][WHITE_PAWN], 0);
    EXPECT_EQ(xrayBonus[WHITE_QUEEN][BLACK_KNIGHT], makeScore(2, 5));
    EXPECT_EQ(xrayBonus[BLACK_QUEEN][WHITE_KNIGHT], makeScore(2, 5));
    EXPECT_EQ(xrayBonus[BLACK_QUEEN][BLACK_KNIGHT], makeScore(2, 4));
}

// The square of a pawn is where the defending king catches it; the double step is not counted.
TEST(EvaluationTables, SquareOfPawn) {
    EXPECT_EQ(squareOfPawn[WHITE][A7], squares({A7, B7, A8, B8}));
    EXPECT_EQ(squareOfPawn[BLACK][A2], squares({A2, B2, A1, B1}));
    Bitboard filesAtoG = 0;
    // From a2 the pawn needs six single steps, so the square reaches six files across, to g, and
    // starts at the pawn's own rank. Counting the double step would leave five and lose the
    // g-file.
    for (Square square = A2; square <= H8; ++square) {
        if (fileOf(square) != 7) filesAtoG |= Bitboard{1} << square;
    }
    EXPECT_EQ(squareOfPawn[WHITE][A2], filesAtoG);
}

// Front and attack spans begin one rank ahead of the pawn, while support spans and the forward
// zone include its own rank. The edge-file cases also show that no span wraps round to the far
// side of the board.
TEST(EvaluationTables, PawnSpans) {
    EXPECT_EQ(frontSpans[WHITE][E6], squares({E7, E8}));
    EXPECT_EQ(frontSpans[BLACK][E3], squares({E2, E1}));
    EXPECT_EQ(attackSpans[WHITE][A6], squares({B7, B8}));
    EXPECT_EQ(supportSpans[BLACK][H7], squares({G7, G8}));
    EXPECT_EQ(forwardZone[WHITE][B7], squares({A7, B7, C7, A8, B8, C8}));
    EXPECT_EQ(rookTrapSquares[H1], squares({F1, G1}));
    EXPECT_EQ(rookTrapSquares[B8], squares({C8}));
    EXPECT_EQ(rookTrapSquares[D1], 0u);
    // The colour is the pawn's, and the set holds the squares from which it attacks a neighbour of
    // the king. With the king on g1, a black pawn on f2 hits only e1 and g1, neither of them a
    // neighbour, so f2 is left out.
    EXPECT_EQ(kingPawnAttackSquares[BLACK][G1], squares({E2, G2, E3, F3, G3, H3}));
    EXPECT_EQ(kingPawnAttackSquares[WHITE][A8], squares({A6, B6, C6, A7, C7}));
}

// Written with rank 8 on top, so the first rank must come out as a1..h1.
TEST(EvaluationTables, WeightTablesFaceWhite) {
    // A table read upside down would swap d1 and d8, here 5 and 15.
    EXPECT_EQ(kingSquareAttackWeight[B1], 0);
    EXPECT_EQ(kingSquareAttackWeight[D1], 5);
    EXPECT_EQ(kingSquareAttackWeight[B3], 10);
    EXPECT_EQ(kingSquareAttackWeight[D8], 15);
    EXPECT_EQ(pawnSquareWeight[D4], 5);
    EXPECT_EQ(pawnSquareWeight[B2], 1);
    EXPECT_EQ(pawnSquareWeight[C6], 3);
    EXPECT_EQ(pawnSquareWeight[E8], 0);
}

TEST(EvaluationTables, CornerTablesOfPawnlessEndings) {
    struct Case {
        Square square;
        int dark, light, edge;
    };
    // Swapping the files a to h exchanges the dark and light columns, as a1 with h1 or d4 with e4,
    // while the edge value stays the same.
    for (const Case& c : std::initializer_list<Case>{
             {A1, 24, 3, 9},
             {H8, 24, 3, 9},
             {A8, 3, 24, 9},
             {H1, 3, 24, 9},
             {D5, 0, 3, 0},
             {D4, 3, 0, 0},
             {E4, 0, 3, 0},
         }) {
        EXPECT_EQ(darkCornerTable[c.square], c.dark) << c.square;
        EXPECT_EQ(lightCornerTable[c.square], c.light) << c.square;
        EXPECT_EQ(kingEdgeTable[c.square], c.edge) << c.square;
    }
}

TEST(EvaluationTables, BoardMasks) {
    EXPECT_EQ(cornerSquares[BLACK], squares({A8, B8, C8, A7, B7, F8, G8, H8, G7, H7}));
    EXPECT_EQ(holeRegion[BLACK], squares({C5, D5, E5, F5, C6, D6, E6, F6}));
    // The intersection tests just the listed squares: c2 and f4 must be in, b3 and c5 out. A
    // change to any other square of this mask, or of the blockade areas below, would pass
    // unnoticed.
    EXPECT_EQ(spaceZone[WHITE] & squares({C2, F4, B3, C5}), squares({C2, F4}));
    EXPECT_EQ(knightBlockadeArea[WHITE] & squares({A4, B5, B6, G5, G6, H4}), squares({A4, B6, G6, H4}));
    EXPECT_EQ(knightBlockadeArea[BLACK] & squares({A5, B4, B3, G3, H5}), squares({A5, B3, G3, H5}));
}

}  // namespace
}  // namespace velmorant
