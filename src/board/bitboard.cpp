/*
 * Builds the lookup tables with which square sets are scanned, counted and listed, and converts
 * squares to and from names such as e4. The tables are globals written by the initialize functions
 * and read directly afterwards, so a lookup made before its table is filled sees zeros. One order
 * matters here: initializeBitTables must run before initializeSquareListTable, which reads
 * highestBitTable.
 */
#include "board/bitboard.h"

#include <algorithm>
#include <cstdlib>

namespace velmorant {

Bitboard squareBits[64];
Bitboard squareClearMasks[64];
int8_t highestBitTable[65536];
int8_t lowestBitTable[65536];
uint8_t bitCountTable[65536];
SquareList squareListTable[4][65536];

int32_t fileDistance[64][64];
int32_t rankDistance[64][64];
int32_t squareDistance[64][64];
int32_t manhattanDistance[64][64];

int32_t castlingRightsByColor[2];
int32_t pieceHistoryBase[16];

void initializeDistanceTables() {
    for (Square a = 0; a < 64; ++a) {
        for (Square b = 0; b < 64; ++b) {
            const int files = std::abs(fileOf(a) - fileOf(b));
            const int ranks = std::abs(rankOf(a) - rankOf(b));
            fileDistance[a][b] = files;
            rankDistance[a][b] = ranks;
            squareDistance[a][b] = std::max(files, ranks);
            manhattanDistance[a][b] = files + ranks;
        }
    }
}

void initializeCastlingRightsByColor() {
    castlingRightsByColor[WHITE] = WHITE_SHORT | WHITE_LONG;
    castlingRightsByColor[BLACK] = BLACK_SHORT | BLACK_LONG;
}

void initializePieceHistoryBase() {
    // One block of 4096 entries per piece, white king, queen, rook, bishop, knight, pawn, then black.
    constexpr Piece blockOrder[6] = {KING, QUEEN, ROOK, BISHOP, KNIGHT, PAWN};
    constexpr int32_t blockSize = 4096;
    // Codes that name no piece keep offset 0.
    std::fill(std::begin(pieceHistoryBase), std::end(pieceHistoryBase), 0);
    for (int block = 0; block < 6; ++block) {
        // Type and colour combine by OR into the index. The pawn is block 5, so white pawns start
        // at 5 * 4096 = 20480 and black pawns at 11 * 4096 = 45056.
        pieceHistoryBase[blockOrder[block] | WHITE] = block * blockSize;
        pieceHistoryBase[blockOrder[block] | BLACK] = (block + 6) * blockSize;
    }
}

void initializeBitTables() {
    for (Square square = 0; square < 64; ++square) {
        squareBits[square] = Bitboard{1} << square;
        squareClearMasks[square] = ~squareBits[square];
    }
    // The empty chunk gets -1, the value by which popHighestSquare and popLowestSquare recognise
    // an empty set.
    highestBitTable[0] = lowestBitTable[0] = -1;
    bitCountTable[0] = 0;
    // Starts at 1 because 0 has no set bit to stop the two scan loops below.
    for (uint32_t value = 1; value < 65536; ++value) {
        int highest = 15;
        while (!(value & (1u << highest)))
            --highest;
        int lowest = 0;
        while (!(value & (1u << lowest)))
            ++lowest;
        highestBitTable[value] = static_cast<int8_t>(highest);
        lowestBitTable[value] = static_cast<int8_t>(lowest);
        // The halved value is smaller and so already counted: 6 takes the count of 3, which is 2,
        // and adds its own low bit, 0.
        bitCountTable[value] = static_cast<uint8_t>(bitCountTable[value >> 1] + (value & 1));
    }
}

void initializeSquareListTable() {
    // A chunk value's list is its highest square followed by the list of the value without that
    // square, made just before it; a higher chunk lists the same squares 16 higher per chunk.
    SquareList* const lowChunk = squareListTable[0];
    lowChunk[0].count = 0;
    for (uint32_t value = 1; value < 65536; ++value) {
        const int highest = highestBitTable[value];
        // For value 10, bits 3 and 1, the highest is 3 and the rest is value 2 with the list {1},
        // which gives {3, 1}.
        const SquareList& rest = lowChunk[value ^ (1u << highest)];
        SquareList& list = lowChunk[value];
        list.squares[0] = static_cast<uint8_t>(highest);
        std::copy_n(rest.squares, rest.count, list.squares + 1);
        list.count = rest.count + 1;
    }
    for (int chunk = 1; chunk < 4; ++chunk) {
        const auto offset = static_cast<uint8_t>(16 * chunk);
        for (uint32_t value = 0; value < 65536; ++value) {
            const SquareList& low = lowChunk[value];
            SquareList& list = squareListTable[chunk][value];
            list.count = low.count;
            for (int i = 0; i < low.count; ++i)
                list.squares[i] = static_cast<uint8_t>(low.squares[i] + offset);
        }
    }
}

// Expects a square from 0 to 63: 28 is file 4 and rank 3, counted from 0, and becomes "e4".
void formatSquare(Square square, char* text) {
    text[0] = static_cast<char>('a' + fileOf(square));
    text[1] = static_cast<char>('1' + rankOf(square));
    text[2] = 0;
}

std::string squareName(Square square) {
    char text[3];
    formatSquare(square, text);
    return text;
}

// Both characters are range-checked before the square is written, and capital file letters are
// refused.
bool readSquareName(std::string_view text, Square& square) {
    if (text.size() < 2) return false;
    const char file = text[0];
    const char rank = text[1];
    if (file < 'a' || file > 'h' || rank < '1' || rank > '8') return false;
    square = makeSquare(file - 'a', rank - '1');
    return true;
}

}  // namespace velmorant
