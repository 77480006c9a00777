/*
 * Checks the precomputed attack, line, castling and mask tables. The slider lookups are compared
 * with a plain walk along the rays for every occupancy of every mask; the other tables are
 * compared with squares worked out by hand, mostly at edges and corners, where a step could wrap
 * round the board.
 */
#include "board/attacks.h"

#include <gtest/gtest.h>

namespace velmorant {
namespace {

Bitboard squares(std::initializer_list<Square> list) {
    Bitboard set = 0;
    for (Square square : list)
        set |= squareBits[square];
    return set;
}

// Every square up to and including the first occupied one, along each ray.
Bitboard walkRays(Square from, Bitboard occupancy, std::initializer_list<std::pair<int, int>> steps) {
    Bitboard attacks = 0;
    for (auto [fileStep, rankStep] : steps) {
        for (int file = fileOf(from) + fileStep, rank = rankOf(from) + rankStep;
             file >= 0 && file < 8 && rank >= 0 && rank < 8; file += fileStep, rank += rankStep) {
            attacks |= squareBits[makeSquare(file, rank)];
            // The blocker is added before the walk stops, whatever its colour, since the lookups
            // count it as attacked too.
            if (occupancy & squareBits[makeSquare(file, rank)]) break;
        }
    }
    return attacks;
}

// The multipliers made by tools/magicfinder must give every occupancy of every mask its own attack
// set; an occupancy outside the mask changes nothing.
TEST(Attacks, MagicTablesMatchRayWalksForEveryOccupancy) {
    for (Square from = 0; from < 64; ++from) {
        const Bitboard rookMask = rookMagics[from].mask;
        Bitboard subset = 0;
        do {
            // Fills every square outside the mask. ORing both results below with ~rookMask leaves
            // just the squares inside the mask to compare.
            const Bitboard occupancy = subset | ~rookMask;
            ASSERT_EQ(getRookAttacks(from, subset),
                      walkRays(from, subset, {{1, 0}, {-1, 0}, {0, 1}, {0, -1}}))
                << from;
            ASSERT_EQ(getRookAttacks(from, occupancy) | ~rookMask, getRookAttacks(from, subset) | ~rookMask);
            // Steps to the next subset of the mask and returns to 0 after the full one: for a mask
            // of 0b101 the sequence is 0, 1, 4, 5, 0. Hence the do-while, which tests the empty
            // set first.
            subset = (subset - rookMask) & rookMask;
        } while (subset);
        const Bitboard bishopMask = bishopMagics[from].mask;
        // The rook loop ended with subset at 0, so this one starts from the empty set as well.
        do {
            ASSERT_EQ(getBishopAttacks(from, subset),
                      walkRays(from, subset, {{1, 1}, {-1, 1}, {1, -1}, {-1, -1}}))
                << from;
            subset = (subset - bishopMask) & bishopMask;
        } while (subset);
        EXPECT_EQ(rookMagics[from].multiplier, rookMagicNumbers[from]);
        EXPECT_EQ(bishopMagics[from].multiplier, bishopMagicNumbers[from]);
    }
    // A ray's last square is left out of the mask, as a man there blocks nothing further: six
    // squares on the file and six on the rank from a1, five and five from d4, and 2 + 3 + 2 + 2 on
    // the diagonals from d4.
    EXPECT_EQ(countBits(rookMagics[A1].mask), 12);
    EXPECT_EQ(countBits(rookMagics[D4].mask), 10);
    EXPECT_EQ(countBits(bishopMagics[D4].mask), 9);
}

TEST(Attacks, SliderExamples) {
    EXPECT_EQ(countBits(getRookAttacks(A1, 0)), 14);
    EXPECT_EQ(getRookAttacks(A1, squares({B1, A2})), squares({B1, A2}));
    EXPECT_EQ(countBits(getBishopAttacks(D4, 0)), 13);
    // Both men stand on the last squares of their rays, so the attacks are those of the empty
    // board.
    EXPECT_EQ(getBishopAttacks(D4, squares({H8, A1})), getBishopAttacks(D4, 0));
    EXPECT_EQ(getQueenAttacks(D4, 0), pieceAttacks[QUEEN][D4]);
}

TEST(Attacks, PieceRows) {
    EXPECT_EQ(pieceAttacks[WHITE_PAWN][H2], squares({G3}));
    EXPECT_EQ(pieceAttacks[BLACK_PAWN][A7], squares({B6}));
    EXPECT_EQ(pieceAttacks[WHITE_PAWN][E8], 0u);
    EXPECT_EQ(pieceAttacks[BLACK_PAWN][E1], 0u);
    EXPECT_EQ(getKnightAttacks(A1), squares({B3, C2}));
    EXPECT_EQ(getKnightAttacks(H8), squares({G6, F7}));
    EXPECT_EQ(countBits(getKnightAttacks(D4)), 8);
    EXPECT_EQ(getKingAttacks(A1), squares({A2, B1, B2}));
    EXPECT_EQ(countBits(getKingAttacks(E4)), 8);
}

TEST(Attacks, LinesBetweenAndBehind) {
    EXPECT_EQ(squaresBetween[E1][H1], squares({F1, G1}));
    EXPECT_EQ(squaresBetween[H1][E1], squares({F1, G1}));
    // Neighbouring squares have nothing between them, and e1 and f3 share no line; both cases give
    // the empty set.
    EXPECT_EQ(squaresBetween[E1][F2], 0u);
    EXPECT_EQ(squaresBetween[E1][F3], 0u);
    EXPECT_EQ(squaresBetween[A1][H8], squares({B2, C3, D4, E5, F6, G7}));
    // The second square is the viewpoint: seen from a1, the squares behind c3 run on to h8.
    EXPECT_EQ(squaresBehind[C3][A1], squares({D4, E5, F6, G7, H8}));
    EXPECT_EQ(squaresBehind[H8][A1], 0u);
    EXPECT_EQ(squaresBehind[E2][E1], squares({E3, E4, E5, E6, E7, E8}));
    EXPECT_EQ(squaresBehind[F3][E1], 0u);
}

TEST(Attacks, CastlingTargetsNeedRightsAndEmptySquares) {
    // Bits are files of the home rank: a, e and h occupied. Adding bit 1, the b-file, stops only
    // the queen's side.
    const uint32_t kingAndRooks = 1u << 0 | 1u << 4 | 1u << 7;
    EXPECT_EQ(castlingTargets[WHITE][3][kingAndRooks], squares({G1, C1}));
    EXPECT_EQ(castlingTargets[WHITE][3][kingAndRooks | 1u << 1], squares({G1}));
    EXPECT_EQ(castlingTargets[WHITE][0][kingAndRooks], 0u);
    EXPECT_EQ(castlingTargets[BLACK][12][kingAndRooks], squares({G8, C8}));
    // Rights 3 are White's, so Black gets no target from them, whatever stands on the rank.
    for (uint32_t homeRank = 0; homeRank < 256; ++homeRank)
        EXPECT_EQ(castlingTargets[BLACK][3][homeRank], 0u);
}

TEST(Attacks, SquareMasks) {
    EXPECT_TRUE(darkSquares & squareBits[A1]);
    EXPECT_TRUE(lightSquares & squareBits[H1]);
    EXPECT_EQ(darkSquares | lightSquares, ~Bitboard{0});
    EXPECT_EQ(seventhRankMasks[WHITE], rankMasks[6]);
    EXPECT_EQ(seventhRankMasks[BLACK], rankMasks[1]);
    // The larger file comes first here, and both end files belong to the range.
    EXPECT_EQ(fileRangeMasks[5][2], fileMasks[2] | fileMasks[3] | fileMasks[4] | fileMasks[5]);
    EXPECT_EQ(filesEast[G4], fileMasks[7]);
    EXPECT_EQ(filesWest[B4], fileMasks[0]);
    EXPECT_EQ(ranksAhead[WHITE][A7], rankMasks[7]);
    EXPECT_EQ(ranksBehind[BLACK][A7], rankMasks[7]);
    EXPECT_EQ(ranksAhead[BLACK][A2], rankMasks[0]);
}

}  // namespace
}  // namespace velmorant
