#include "frontend/games/san.h"

#include "board/attacktests.h"
#include "board/bitboard.h"
#include "board/makemove.h"
#include "common/pieceletters.h"
#include "search/search.h"

namespace velmorant {

namespace {

// A SAN token ends at white space, or where a variation, comment or glyph follows it without a
// blank ("e4{best}", "e4(d4)", "e4$1").
constexpr std::string_view SAN_TOKEN_ENDS = "(){};$ \t\n\v\f\r";
// Check and mate signs and annotation marks after a move: "e8=Q+", "Nf3!?".
constexpr std::string_view ANNOTATION_MARKS = "+#!?";
constexpr std::string_view EN_PASSANT_SUFFIX = "e.p.";

constexpr std::string_view SHORT_CASTLING = "O-O";
constexpr std::string_view LONG_CASTLING = "O-O-O";
constexpr std::string_view SHORT_CASTLING_ZEROS = "0-0";
constexpr std::string_view LONG_CASTLING_ZEROS = "0-0-0";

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

// A move that the token names square to square, if it is legal.
SanReading tested(const Position& position, Move move) {
    if (!isLegalMove(position, move)) return {NO_MOVE, SanFault::ILLEGAL};
    return {move, SanFault::NONE};
}

std::string_view withoutAnnotation(std::string_view token) {
    while (!token.empty() && ANNOTATION_MARKS.find(token.back()) != std::string_view::npos)
        token.remove_suffix(1);
    return token;
}

// The white code of a piece letter of SAN, NO_PIECE for any other character.
Piece pieceOfLetter(char c) {
    switch (c) {
        case 'K':
            return KING;
        case 'Q':
            return QUEEN;
        case 'R':
            return ROOK;
        case 'B':
            return BISHOP;
        case 'N':
            return KNIGHT;
        default:
            return NO_PIECE;
    }
}

// Castling is written with capital letters O; many files write it with zeros, which mean the same.
SanReading readCastling(const Position& position, std::string_view core) {
    const bool shortSide = core == SHORT_CASTLING || core == SHORT_CASTLING_ZEROS;
    if (!shortSide && core != LONG_CASTLING && core != LONG_CASTLING_ZEROS) return {};
    const bool white = position.activeColor == WHITE;
    const Square target = white ? (shortSide ? G1 : C1) : (shortSide ? G8 : C8);
    return tested(position, makeMoveCode(white ? E1 : E8, target, NO_PIECE));
}

// A piece letter, the from file and the from rank as far as needed, a capture sign, the target.
SanReading readPieceMove(const Position& position, std::string_view core, Piece piece) {
    constexpr size_t SHORTEST = 3;
    Square to = NO_SQUARE;
    if (core.size() < SHORTEST || !readSquareName(core.substr(core.size() - 2), to)) return {};
    const std::string_view from = core.substr(1, core.size() - SHORTEST);
    size_t at = 0;
    int wantedFile = -1;
    int wantedRank = -1;
    if (at < from.size() && isFileLetter(from[at])) wantedFile = from[at++] - 'a';
    if (at < from.size() && isRankDigit(from[at])) wantedRank = from[at++] - '1';
    if (at < from.size() && from[at] == 'x') ++at;
    if (at != from.size()) return {};

    const Color us = position.activeColor;
    Bitboard candidates =
        getAttackersOfSquare(position, to, us, position.allPieces) & position.piecesByCode[piece | us];
    if (wantedFile >= 0) candidates &= fileMasks[wantedFile];
    if (wantedRank >= 0) candidates &= rankMasks[wantedRank];
    // A pinned piece cannot be the one meant; two that can both go there must be told apart.
    SanReading reading{NO_MOVE, SanFault::ILLEGAL};
    while (candidates) {
        const Move move = makeMoveCode(popHighestSquare(candidates), to, NO_PIECE);
        if (!isLegalMove(position, move)) continue;
        if (reading.fault == SanFault::NONE) return {NO_MOVE, SanFault::AMBIGUOUS};
        reading = {move, SanFault::NONE};
    }
    return reading;
}

// "e4", "exd5", "e8=Q" or "e8Q", "exd8=N"; "exd6 e.p." names an en passant capture.
SanReading readPawnMove(const Position& position, std::string_view core, bool enPassantWritten) {
    const int step = position.activeColor == WHITE ? 8 : -8;
    const bool capture = core.size() >= 2 && core[1] == 'x';
    size_t at = capture ? 2 : 0;
    Square to = NO_SQUARE;
    if (core.size() < at + 2 || !readSquareName(core.substr(at, 2), to)) return {};
    at += 2;
    Piece promotion = NO_PIECE;
    if (at < core.size() && core[at] == '=') ++at;
    if (at < core.size()) {
        promotion = pieceOfLetter(core[at++]);
        if (promotion == NO_PIECE || promotion == KING) return {};
    }
    if (at != core.size() || (enPassantWritten && !capture)) return {};
    const Square behind = to - step;
    if (behind < A1 || behind > H8) return {};
    // A pawn that reaches the last rank must say what it becomes, and only there.
    const bool lastRank = rankOf(to) == (position.activeColor == WHITE ? 7 : 0);
    if (lastRank != (promotion != NO_PIECE)) return {};
    Square from = NO_SQUARE;
    if (capture) {
        from = makeSquare(core[0] - 'a', rankOf(behind));
    } else {
        from = behind;
        // A pawn that is not directly behind the target made the double step.
        if (position.board[from] == NO_PIECE) from -= step;
        if (from < A1 || from > H8) return {};
    }
    return tested(position, makeMoveCode(from, to, promotion));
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

SanReading readSanMove(std::string_view token, const Position& position) {
    std::string_view core = withoutAnnotation(token);
    bool enPassantWritten = false;
    if (core.size() > EN_PASSANT_SUFFIX.size() && core.ends_with(EN_PASSANT_SUFFIX)) {
        core = withoutAnnotation(core.substr(0, core.size() - EN_PASSANT_SUFFIX.size()));
        enPassantWritten = true;
    }
    if (core.empty()) return {};
    if (core[0] == 'O' || core[0] == '0')
        return enPassantWritten ? SanReading{} : readCastling(position, core);
    if (const Piece piece = pieceOfLetter(core[0]); piece != NO_PIECE && piece != PAWN)
        return enPassantWritten ? SanReading{} : readPieceMove(position, core, piece);
    // A lower-case 'b' is always a pawn of the b-file; "nf3" is no move at all.
    if (isFileLetter(core[0])) return readPawnMove(position, core, enPassantWritten);
    return {};
}

Move parseSanMove(std::string_view text, const Position& position) {
    return readSanMove(text.substr(0, std::min(text.find_first_of(SAN_TOKEN_ENDS), text.size())), position)
        .move;
}

Move parseCastling(const Position& position, std::string_view token) {
    return readCastling(position, withoutAnnotation(token)).move;
}

Move parsePieceSanMove(const Position& position, std::string_view token, Piece piece) {
    return readPieceMove(position, withoutAnnotation(token), piece).move;
}

Move parsePawnSanMove(const Position& position, std::string_view token) {
    return readPawnMove(position, withoutAnnotation(token), false).move;
}

}  // namespace velmorant
