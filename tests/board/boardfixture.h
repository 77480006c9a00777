// Small helpers shared by the board tests: moves from coordinate text and the positions reached from
// the perft rows, beside the positions from FEN of the shared test support.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "board/bitboard.h"
#include "support/positions.h"

namespace velmorant::testing {

inline Square squareFromText(std::string_view text) {
    return makeSquare(text[0] - 'a', text[1] - '1');
}

// "e2e4", "a7a8q": the move word with the white promotion code, as the generators make it.
inline Move moveFromText(std::string_view text) {
    Piece promotion = NO_PIECE;
    if (text.size() == 5) {
        switch (text[4]) {
            case 'q':
                promotion = QUEEN;
                break;
            case 'r':
                promotion = ROOK;
                break;
            case 'b':
                promotion = BISHOP;
                break;
            case 'n':
                promotion = KNIGHT;
                break;
        }
    }
    return makeMoveCode(squareFromText(text.substr(0, 2)), squareFromText(text.substr(2, 2)), promotion);
}

inline std::string moveText(Move move) {
    std::string text = squareName(getFromSquare(move)) + squareName(getToSquare(move));
    switch (getPromotionPiece(move)) {
        case QUEEN:
            text += 'q';
            break;
        case ROOK:
            text += 'r';
            break;
        case BISHOP:
            text += 'b';
            break;
        case KNIGHT:
            text += 'n';
            break;
    }
    return text;
}

}  // namespace velmorant::testing
