// Square sets and the small tables behind them: single-square bits, the 16-bit scan and count
// tables, file and rank masks, the four square-distance tables, and the two piece and colour tables
// that the start-up chain fills first.
//
// Every loop over the squares of a set takes the highest square first; that order decides the order
// in which moves are generated and so breaks ties between moves of equal ordering key. Scans and
// counts are lookups on 16-bit chunks: the program has no other way of scanning or counting.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "board/types.h"

namespace velmorant {

// The squares of one 16-bit chunk of a set, highest first, each as its full square number.
struct SquareList {
    int32_t count;
    uint8_t squares[16];
};

extern Bitboard squareBits[64];
extern Bitboard squareClearMasks[64];
extern int8_t highestBitTable[65536];
extern int8_t lowestBitTable[65536];
extern uint8_t bitCountTable[65536];
// [chunk position k][chunk value v]: the squares of v << 16k.
extern SquareList squareListTable[4][65536];

constexpr Bitboard FILE_A_SQUARES = 0x0101010101010101ULL;
constexpr Bitboard fileMasks[8] = {
    FILE_A_SQUARES,      FILE_A_SQUARES << 1, FILE_A_SQUARES << 2, FILE_A_SQUARES << 3,
    FILE_A_SQUARES << 4, FILE_A_SQUARES << 5, FILE_A_SQUARES << 6, FILE_A_SQUARES << 7,
};
constexpr Bitboard rankMasks[8] = {
    0xFFULL,       0xFFULL << 8,  0xFFULL << 16, 0xFFULL << 24,
    0xFFULL << 32, 0xFFULL << 40, 0xFFULL << 48, 0xFFULL << 56,
};
// The mask of a rank counted from the colour's own side.
constexpr Bitboard relativeRankMask(Color color, int rank) {
    return rankMasks[color == WHITE ? rank : 7 - rank];
}

// Indexed [first square][second square]; each is symmetric.
extern int32_t fileDistance[64][64];
extern int32_t rankDistance[64][64];
// King distance: the larger of the file and rank distances.
extern int32_t squareDistance[64][64];
extern int32_t manhattanDistance[64][64];

// The castlingRights bits that belong to each colour: white 3, black 12.
extern int32_t castlingRightsByColor[2];
// By piece code: the offset of the piece's block of 4096 entries in the history tables.
extern int32_t pieceHistoryBase[16];

// Filled by the start-up chain before any module initialiser runs.
void initializeDistanceTables();
void initializeCastlingRightsByColor();
void initializePieceHistoryBase();

// Fills the bit, scan and count tables; the first step of the Bitboard module start-up.
void initializeBitTables();
// Fills squareListTable; needs the scans.
void initializeSquareListTable();

inline int testSquare(Bitboard set, Square square) {
    return (set & squareBits[square]) != 0 ? 1 : 0;
}

// Removes and returns the highest square of the set; -1 and no change when it is empty.
inline Square popHighestSquare(Bitboard& set) {
    Square square;
    if (set >> 32) {
        square = (set >> 48) ? highestBitTable[set >> 48] + 48 : highestBitTable[(set >> 32) & 0xFFFF] + 32;
    } else {
        if (set >> 16) {
            square = highestBitTable[(set >> 16) & 0xFFFF] + 16;
        } else {
            square = highestBitTable[set & 0xFFFF];
            if (square < 0) return square;
        }
    }
    set &= squareClearMasks[square];
    return square;
}

// Removes and returns the lowest square of the set; -1 and no change when it is empty.
inline Square popLowestSquare(Bitboard& set) {
    Square square;
    if (set & 0xFFFFFFFFULL) {
        square = (set & 0xFFFF) ? lowestBitTable[set & 0xFFFF] : lowestBitTable[(set >> 16) & 0xFFFF] + 16;
    } else {
        if ((set >> 32) & 0xFFFF) {
            square = lowestBitTable[(set >> 32) & 0xFFFF] + 32;
        } else {
            square = lowestBitTable[set >> 48];
            if (square < 0) return square;
            square += 48;
        }
    }
    set &= squareClearMasks[square];
    return square;
}

inline int countBits(Bitboard set) {
    return bitCountTable[set & 0xFFFF] + bitCountTable[(set >> 16) & 0xFFFF] +
           bitCountTable[(set >> 32) & 0xFFFF] + bitCountTable[set >> 48];
}

// Writes the square's two characters and a terminating zero into a buffer of at least three bytes.
void formatSquare(Square square, char* text);
// The square's two characters, as the text forms of the engine write them.
std::string squareName(Square square);
// Reads a square name such as "e4" from the first two characters of the text; false, and the square
// unchanged, when they name no square.
bool readSquareName(std::string_view text, Square& square);

}  // namespace velmorant
