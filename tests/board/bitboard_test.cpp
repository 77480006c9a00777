/*
 * Checks the bitboard scans, bit counts, square names and lookup tables against values worked out
 * by hand. The scan test drains sets through popAll, which takes the pop function as a parameter
 * so both directions share one loop. The remaining tests read the tables and name functions
 * directly.
 */
#include "board/bitboard.h"

#include <gtest/gtest.h>

#include <vector>

namespace velmorant {
namespace {

// The set is a by-value copy, so the caller's constant survives the popping. The closing -1 is
// pushed before the loop tests it, so an expected list must end in -1.
std::vector<Square> popAll(Bitboard set, Square (*pop)(Bitboard&)) {
    std::vector<Square> squares;
    Square square;
    do {
        square = pop(set);
        squares.push_back(square);
    } while (square >= 0);
    EXPECT_EQ(set, 0u);
    return squares;
}

// Scans take the highest (or lowest) square in every chunk and leave an empty set alone.
TEST(Bitboard, ScansVisitEveryChunkInOrder) {
    // Squares 0, 16 and 63 lie in different 16-bit chunks, with one chunk between them empty.
    const Bitboard set = squareBits[A1] | squareBits[A3] | squareBits[H8];
    EXPECT_EQ(popAll(set, popHighestSquare), (std::vector<Square>{H8, A3, A1, -1}));
    EXPECT_EQ(popAll(set, popLowestSquare), (std::vector<Square>{A1, A3, H8, -1}));
    for (Square square = 0; square < 64; ++square) {
        EXPECT_EQ(popAll(squareBits[square], popHighestSquare), (std::vector<Square>{square, -1}));
        EXPECT_EQ(popAll(squareBits[square], popLowestSquare), (std::vector<Square>{square, -1}));
    }
    Bitboard empty = 0;
    EXPECT_EQ(popHighestSquare(empty), -1);
    EXPECT_EQ(popLowestSquare(empty), -1);
    EXPECT_EQ(empty, 0u);
}

TEST(Bitboard, CountsAndSquareLists) {
    EXPECT_EQ(countBits(~Bitboard{0}), 64);
    EXPECT_EQ(countBits(0), 0);
    EXPECT_EQ(countBits(0x8000'0001'0000'8001ULL), 4);
    // Chunk 1 starts at square 16, so bits 15 and 0 of 0x8001 give 31 and 16, highest first.
    const SquareList& list = squareListTable[1][0x8001];
    ASSERT_EQ(list.count, 2);
    EXPECT_EQ(list.squares[0], 31);
    EXPECT_EQ(list.squares[1], 16);
}

TEST(Bitboard, SquareNamesAndDistances) {
    EXPECT_EQ(squareName(A1), "a1");
    EXPECT_EQ(squareName(H8), "h8");
    EXPECT_EQ(squareDistance[A1][H8], 7);
    // One file and two ranks apart: the larger is 2, the sum 3.
    EXPECT_EQ(squareDistance[B1][C3], 2);
    EXPECT_EQ(manhattanDistance[B1][C3], 3);
    EXPECT_EQ(fileDistance[A8][H1], 7);
    EXPECT_EQ(rankDistance[E2][E7], 5);
}

// Square names read back to their squares; anything off the board leaves the square as it was.
TEST(Bitboard, SquareNamesReadBack) {
    for (Square square = A1; square <= H8; ++square) {
        Square read = NO_SQUARE;
        EXPECT_TRUE(readSquareName(squareName(square), read)) << square;
        EXPECT_EQ(read, square);
    }
    // The backquote is the character just before 'a', testing the lower file bound as i1 tests the
    // upper.
    for (const char* text : {"", "e", "i1", "a9", "a0", "E4", "`1"}) {
        Square read = NO_SQUARE;
        EXPECT_FALSE(readSquareName(text, read)) << text;
        EXPECT_EQ(read, NO_SQUARE) << text;
    }
}

TEST(Bitboard, StartUpPieceAndColourTables) {
    EXPECT_EQ(castlingRightsByColor[WHITE], 3);
    EXPECT_EQ(castlingRightsByColor[BLACK], 12);
    // Codes 5 to 15 get distinct multiples of 4096.
    const int expected[16] = {0,     0,     0,     0,     0,     24576, 8192, 32768,
                              16384, 40960, 12288, 36864, 20480, 45056, 4096, 28672};
    for (Piece code = 0; code < 16; ++code)
        EXPECT_EQ(pieceHistoryBase[code], expected[code]) << code;
}

}  // namespace
}  // namespace velmorant
