/*
 * Translates between move codes and their two text forms. Parsing checks only the form of the
 * text, so the caller must still test the move for legality. Both formatters share the square
 * names and promotionLetter, and differ in separators and letter case.
 */
#include "frontend/uci/movetext.h"

#include <cctype>

#include "board/bitboard.h"
#include "common/pieceletters.h"

namespace velmorant {

namespace {

// The text does not tell the side, so white codes serve both colours. An unknown letter gives
// NO_PIECE: "e7e8x" reads as plain e7e8.
Piece readPromotion(char letter) {
    switch (std::tolower(static_cast<unsigned char>(letter))) {
        case 'q':
            return WHITE_QUEEN;
        case 'r':
            return WHITE_ROOK;
        case 'b':
            return WHITE_BISHOP;
        case 'n':
            return WHITE_KNIGHT;
        default:
            return NO_PIECE;
    }
}

// Promotion letters come from the white codes: a black pawn promotes to the same letter.
char promotionLetter(Move move) {
    return pieceLetters[getPromotionPiece(move) & ~1];
}

}  // namespace

Move parseUciMove(std::string_view text) {
    Square from = NO_SQUARE;
    Square to = NO_SQUARE;
    // The length is tested first because substr(2, 2) throws on a text shorter than two
    // characters.
    if (text.size() < 4 || !readSquareName(text.substr(0, 2), from) ||
        !readSquareName(text.substr(2, 2), to)) {
        return NO_MOVE;
    }
    // Only the fifth character counts; whatever follows it is ignored.
    const Piece promotion = text.size() > 4 ? readPromotion(text[4]) : NO_PIECE;
    return makeMoveCode(from, to, promotion);
}

std::string formatMoveUci(Move move) {
    std::string text = squareName(getFromSquare(move)) + squareName(getToSquare(move));
    if (getPromotionPiece(move) != NO_PIECE) {
        text += static_cast<char>(std::tolower(static_cast<unsigned char>(promotionLetter(move))));
    }
    return text;
}

std::string formatMoveLong(Move move) {
    std::string text = squareName(getFromSquare(move)) + '-' + squareName(getToSquare(move));
    if (getPromotionPiece(move) != NO_PIECE) {
        text += '=';
        text += promotionLetter(move);
    }
    return text;
}

}  // namespace velmorant
