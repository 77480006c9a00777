#include "frontend/games/san.h"

#include "board/attacktests.h"
#include "board/bitboard.h"
#include "board/makemove.h"
#include "common/pieceletters.h"
#include "search/search.h"

namespace velmorant {

namespace {

// A SAN token ends at a check or mate sign, an annotation mark, white space, or where a variation or
// comment follows it without a blank ("e4{best}", "e4(d4)").
constexpr std::string_view SAN_TOKEN_ENDS = "+#!?)({ \t\n\v\f\r";
constexpr size_t SAN_TOKEN_LIMIT = 15;

constexpr std::string_view SHORT_CASTLING = "O-O";
constexpr std::string_view LONG_CASTLING = "O-O-O";

bool isFileLetter(char c) {
    return c >= 'a' && c <= 'h';
}

bool isRankDigit(char c) {
    return c >= '1' && c <= '8';
}

// After the move is made: '+' for a check the opponent can answer, '#' for mate.
const char* checkSign(Variation& variation, Move move) {
    makeMoveGeneric(variation, move);
    const char* sign = "";
    if (!isActiveKingSafe(variation.position)) {
        MovePicker replies;
        buildRootMoveList(variation, replies);
        sign = replies.moveCount > 0 ? "+" : "#";
    }
    unmakeMove(variation);
    return sign;
}

// The from-square part of a piece move that another piece of its kind could also have made.
std::string disambiguation(const Position& position, Move move) {
    const Square from = getFromSquare(move);
    switch (getSanAmbiguity(position, move)) {
        case 0:
            return "";
        case SAN_AMBIGUOUS | SAN_SAME_FILE | SAN_SAME_RANK:
            return squareName(from);
        case SAN_AMBIGUOUS | SAN_SAME_FILE:
            return std::string(1, static_cast<char>('1' + rankOf(from)));
        default:
            return std::string(1, static_cast<char>('a' + fileOf(from)));
    }
}

}  // namespace

std::string formatMoveSan(Variation& variation, Move move) {
    const Position& position = variation.position;
    const Square from = getFromSquare(move);
    const Square to = getToSquare(move);
    if (!isLegalMove(position, move)) {
        return "(illegal move: " + squareName(from) + "-" + squareName(to) + ")";
    }
    const Piece mover = position.board[from];
    const Piece promotion = getPromotionPiece(move);
    const bool capture = position.board[to] != NO_PIECE;
    std::string text;
    if (pieceType(mover) == PAWN) {
        // Only a capture leaves the pawn's file, en passant included.
        if (fileOf(from) != fileOf(to)) {
            text += static_cast<char>('a' + fileOf(from));
            text += 'x';
        }
        text += squareName(to);
        if (promotion != NO_PIECE) {
            text += '=';
            text += sanPieceLetters[promotion];
        }
    } else if (pieceType(mover) == KING && squareDistance[from][to] > 1) {
        text += fileOf(to) == fileOf(G1) ? SHORT_CASTLING : LONG_CASTLING;
    } else {
        text += sanPieceLetters[mover];
        text += disambiguation(position, move);
        if (capture) text += 'x';
        text += squareName(to);
    }
    text += checkSign(variation, move);
    return text;
}

int getSanAmbiguity(const Position& position, Move move) {
    const Square from = getFromSquare(move);
    const Square to = getToSquare(move);
    const Piece mover = position.board[from];
    Bitboard candidates = getAttackersOfSquare(position, to, pieceColor(mover), position.allPieces) &
                          position.piecesByCode[mover] & ~squareBits[from];
    int ambiguity = 0;
    while (candidates) {
        const Square other = popHighestSquare(candidates);
        if (!isLegalMove(position, makeMoveCode(other, to, getPromotionPiece(move)))) continue;
        ambiguity |= SAN_AMBIGUOUS;
        if (fileOf(other) == fileOf(from)) ambiguity |= SAN_SAME_FILE;
        if (rankOf(other) == rankOf(from)) ambiguity |= SAN_SAME_RANK;
    }
    return ambiguity;
}

Move parseSanMove(std::string_view text, const Position& position) {
    const std::string_view token =
        text.substr(0, std::min(text.find_first_of(SAN_TOKEN_ENDS), SAN_TOKEN_LIMIT));
    if (token.empty()) return NO_MOVE;
    switch (token[0]) {
        case 'K':
            return parsePieceSanMove(position, token, KING);
        case 'Q':
            return parsePieceSanMove(position, token, QUEEN);
        case 'R':
            return parsePieceSanMove(position, token, ROOK);
        case 'B':
            return parsePieceSanMove(position, token, BISHOP);
        case 'N':
            return parsePieceSanMove(position, token, KNIGHT);
        case 'O':
            return parseCastling(position, token);
        default:
            // A lower-case 'b' is always a pawn of the b-file.
            return isFileLetter(token[0]) ? parsePawnSanMove(position, token) : NO_MOVE;
    }
}

Move parseCastling(const Position& position, std::string_view token) {
    const bool white = position.activeColor == WHITE;
    const Square king = white ? E1 : E8;
    const bool shortSide = token == SHORT_CASTLING;
    const Square target = white ? (shortSide ? G1 : C1) : (shortSide ? G8 : C8);
    return makeMoveCode(king, target, NO_PIECE);
}

Move parsePieceSanMove(const Position& position, std::string_view token, Piece piece) {
    constexpr size_t SHORTEST = 3;
    Square to = NO_SQUARE;
    if (token.size() < SHORTEST || !readSquareName(token.substr(token.size() - 2), to)) return NO_MOVE;
    int wantedFile = -1;
    int wantedRank = -1;
    // Between the letter and the target: the from file, the from rank, a capture sign.
    for (const char c : token.substr(1, token.size() - SHORTEST)) {
        if (isFileLetter(c)) wantedFile = c - 'a';
        if (isRankDigit(c)) wantedRank = c - '1';
    }
    if (wantedFile >= 0 && wantedRank >= 0)
        return makeMoveCode(makeSquare(wantedFile, wantedRank), to, NO_PIECE);

    const Color us = position.activeColor;
    Bitboard candidates =
        getAttackersOfSquare(position, to, us, position.allPieces) & position.piecesByCode[piece | us];
    if (wantedFile >= 0) {
        candidates &= fileMasks[wantedFile];
    } else if (wantedRank >= 0) {
        candidates &= rankMasks[wantedRank];
    }
    Move move = NO_MOVE;
    while (candidates) {
        move = makeMoveCode(popHighestSquare(candidates), to, NO_PIECE);
        // A pinned piece cannot be the one meant; the last one left goes to the caller's test.
        if (isLegalMove(position, move)) return move;
    }
    return move;
}

Move parsePawnSanMove(const Position& position, std::string_view token) {
    constexpr size_t SHORTEST = 2;
    constexpr size_t SHORTEST_CAPTURE = 4;
    if (token.size() < SHORTEST) return NO_MOVE;
    const int step = position.activeColor == WHITE ? 8 : -8;
    Square to = NO_SQUARE;
    Square from = NO_SQUARE;
    if (token.size() >= SHORTEST_CAPTURE && token[1] == 'x') {
        if (!isFileLetter(token[0]) || !readSquareName(token.substr(2), to)) return NO_MOVE;
        const Square behind = to - step;
        if (behind < A1 || behind > H8) return NO_MOVE;
        from = makeSquare(token[0] - 'a', rankOf(behind));
    } else {
        if (!readSquareName(token, to)) return NO_MOVE;
        from = to - step;
        if (from < A1 || from > H8) return NO_MOVE;
        // A pawn that is not directly behind the target made the double step.
        if (position.board[from] == NO_PIECE) from -= step;
        if (from < A1 || from > H8) return NO_MOVE;
    }
    Piece promotion = NO_PIECE;
    if (token.size() >= SHORTEST_CAPTURE && token[token.size() - 2] == '=') {
        switch (token.back()) {
            case 'R':
                promotion = ROOK;
                break;
            case 'B':
                promotion = BISHOP;
                break;
            case 'N':
                promotion = KNIGHT;
                break;
            default:
                promotion = QUEEN;
                break;
        }
    }
    return makeMoveCode(from, to, promotion);
}

}  // namespace velmorant
