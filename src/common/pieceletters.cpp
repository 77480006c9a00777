/*
 * Fills the three letter tables by piece code from two strings that begin at the white king, so a
 * letter's index is its code minus 4.
 */
#include "common/pieceletters.h"

#include "common/messages.h"

namespace velmorant {

namespace {

// Codes 4 to 15 in order: white king, black king, white rook, ... black queen.
constexpr const char* SYMBOLS_FROM_KING = "KkRrNnBbPpQq";
constexpr const char* LETTERS_FROM_KING = "KKRRNNBBPPQQ";
constexpr int FIRST_PIECE_CODE = 4;
constexpr int EMPTY_SQUARE_CODE = 0;

}  // namespace

int initializeModuleTools() {
    pieceSymbols.fill(0);
    pieceLetters.fill(0);
    // Codes 1 to 3 name no piece and keep the 0 from the fill.
    pieceSymbols[EMPTY_SQUARE_CODE] = '*';
    for (int code = FIRST_PIECE_CODE; code < PIECE_CODE_COUNT; ++code) {
        pieceSymbols[code] = SYMBOLS_FROM_KING[code - FIRST_PIECE_CODE];
        // Only even codes, White's, get a letter: 14 takes index 10, 'Q', while 15 stays 0.
        if ((code & 1) == 0) pieceLetters[code] = LETTERS_FROM_KING[code - FIRST_PIECE_CODE];
    }
    emptyLogFile();
    return 0;
}

int initializeSanPieceLetters() {
    sanPieceLetters.fill(0);
    for (int code = FIRST_PIECE_CODE; code < PIECE_CODE_COUNT; ++code) {
        sanPieceLetters[code] = LETTERS_FROM_KING[code - FIRST_PIECE_CODE];
    }
    return 0;
}

}  // namespace velmorant
