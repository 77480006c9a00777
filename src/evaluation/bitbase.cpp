/*
 * Looks up a king-and-pawn position by turning it into an entry number and reading two bits of the
 * table. isKpkpPosition must hold before a probe, since the index has room for one pawn a side and
 * none for an en passant right.
 */
#include "evaluation/bitbase.h"

#include <utility>

#include "board/bitboard.h"

namespace velmorant {

namespace {

constexpr int FIRST_PAWN_SQUARE = 8;

constexpr Square mirrorRanks(Square square) {
    return fileOf(square) + 8 * (7 - rankOf(square));
}

constexpr Square mirrorFiles(Square square) {
    return (7 - fileOf(square)) + 8 * rankOf(square);
}

// A missing pawn stays missing, though its stand-in is the square of a8.
constexpr Square mirrorPawnRanks(Square pawn) {
    return pawn == KPKP_NO_PAWN ? pawn : mirrorRanks(pawn);
}

// Mirrored like a real pawn, 56 would become 63 and give a pawn index of 55, where the range ends
// at 48.
constexpr Square mirrorPawnFiles(Square pawn) {
    return pawn == KPKP_NO_PAWN ? pawn : mirrorFiles(pawn);
}

Square pawnOf(const Position& position, Color color) {
    Bitboard pawns = position.piecesByCode[PAWN | color];
    return pawns ? popHighestSquare(pawns) : KPKP_NO_PAWN;
}

}  // namespace

bool isKpkpPosition(const Position& position) {
    for (Color color : {WHITE, BLACK}) {
        if (position.pieceCount[color] > 2 || getNonPawnCount(position, color) != 1 ||
            position.pawnCount[color] > 1) {
            return false;
        }
    }
    return position.enPassantSquare == NO_SQUARE;
}

int getKpkpKingIndex(Square square) {
    return fileOf(square) + 4 * rankOf(square);
}

int getKpkpEntryBit(Square whiteKing, Square blackKing, Square whitePawn, Square blackPawn) {
    // The factors are running products: 32, 32 * 64 = 2048, 2048 * 49 = 100352. Kings on d4 and
    // d6, a white pawn on e4 and no black one give 15 + 32 * 43 + 2048 * 20 + 100352 * 48 =
    // 4859247, so bit 9718494.
    const int entry = getKpkpKingIndex(whiteKing) + 32 * blackKing + 2048 * (whitePawn - FIRST_PAWN_SQUARE) +
                      100352 * (blackPawn - FIRST_PAWN_SQUARE);
    return 2 * entry;
}

int getKpkpIndex(const Position& position) {
    Square whiteKing = position.kingSquare[WHITE];
    Square blackKing = position.kingSquare[BLACK];
    Square whitePawn = pawnOf(position, WHITE);
    Square blackPawn = pawnOf(position, BLACK);
    // The table has White to move: with Black to move the colours change sides.
    if (position.activeColor == BLACK) {
        // This exchange must come before the file test below, as it decides which king is
        // whiteKing.
        std::swap(whiteKing, blackKing);
        std::swap(whitePawn, blackPawn);
        whiteKing = mirrorRanks(whiteKing);
        blackKing = mirrorRanks(blackKing);
        whitePawn = mirrorPawnRanks(whitePawn);
        blackPawn = mirrorPawnRanks(blackPawn);
    }
    // And White's king on the queen side: the board's two halves are alike.
    if (fileOf(whiteKing) > 3) {
        whiteKing = mirrorFiles(whiteKing);
        blackKing = mirrorFiles(blackKing);
        whitePawn = mirrorPawnFiles(whitePawn);
        blackPawn = mirrorPawnFiles(blackPawn);
    }
    return getKpkpEntryBit(whiteKing, blackKing, whitePawn, blackPawn);
}

int probeKpkpBitbase(const Position& position) {
    const int bit = getKpkpIndex(position);
    // Offsets are even, so an entry never straddles two words: bit 9718494 is found in word 151851
    // after a shift of 30.
    const int entry = static_cast<int>((kpkpBitbase[bit / 64] >> (bit % 64)) & 3);
    if (entry == KPKP_DRAW) return KPKP_DRAW_VALUE;
    return entry == KPKP_WIN ? KPKP_WIN_VALUE : -KPKP_WIN_VALUE;
}

}  // namespace velmorant
