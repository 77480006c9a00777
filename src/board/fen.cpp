#include "board/fen.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "board/attacktests.h"
#include "board/bitboard.h"
#include "board/position.h"

namespace velmorant {

namespace {

constexpr std::string_view PIECE_LETTERS = "KkRrNnBbPpQq";  // codes 4 to 15 in order

constexpr std::array<int32_t, 256> makeFenPieceCodes() {
    std::array<int32_t, 256> codes{};
    for (std::size_t i = 0; i < PIECE_LETTERS.size(); ++i) {
        codes[static_cast<unsigned char>(PIECE_LETTERS[i])] = static_cast<int32_t>(KING + i);
    }
    return codes;
}

bool isBlank(char c) {
    return c == ' ';
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The decimal number at the start of the text, saturating at FEN_COUNTER_LIMIT; digits consumed.
int readCounter(std::string_view text, std::size_t& at) {
    int64_t value = 0;
    while (at < text.size() && isDigit(text[at])) {
        value = std::min<int64_t>(FEN_COUNTER_LIMIT, value * 10 + (text[at] - '0'));
        ++at;
    }
    return static_cast<int>(value);
}

// One king of each colour, no pawn where it can neither stand nor have come from, and no more men
// than a game can have: everything downstream indexes its tables by these.
bool isPlayablePlacement(const Position& position) {
    int kings[2] = {0, 0};
    int men[2] = {0, 0};
    for (Square square = 0; square < 64; ++square) {
        const Piece piece = position.board[square];
        if (piece == NO_PIECE) continue;
        ++men[pieceColor(piece)];
        if (pieceType(piece) == KING) ++kings[pieceColor(piece)];
        if (pieceType(piece) == PAWN && (rankOf(square) == 0 || rankOf(square) == 7)) return false;
    }
    return kings[WHITE] == 1 && kings[BLACK] == 1 && men[WHITE] <= MAX_MEN_PER_SIDE &&
           men[BLACK] <= MAX_MEN_PER_SIDE;
}

// The side that has just moved cannot have left its king in check: the move before would have been
// illegal, and the side to move could take the king.
bool isSideNotToMoveSafe(const Position& position) {
    Position derived = position;
    initializePosition(derived);
    return isOpponentKingSafe(derived);
}

}  // namespace

constexpr std::array<int32_t, 256> fenPieceCodes = makeFenPieceCodes();
const char fenPieceLetters[16] = {0, 0, 0, 0, 'K', 'k', 'R', 'r', 'N', 'n', 'B', 'b', 'P', 'p', 'Q', 'q'};

int readFen(std::string_view text, Position& position) {
    std::fill(std::begin(position.board), std::end(position.board), NO_PIECE);

    // Placement, from a8 rank by rank down to h1.
    std::size_t at = 0;
    int rank = 7;
    int file = 0;
    int separators = 0;
    for (; at < text.size() && !isBlank(text[at]); ++at) {
        const char c = text[at];
        if (c == '/') {
            if (++separators == 8) return -1;
            --rank;
            file = 0;
        } else if (c >= '1' && c <= '8') {
            file += c - '0';
        } else {
            const Piece piece = fenPieceCodes[static_cast<unsigned char>(c)];
            if (piece == NO_PIECE || file > 7) return -1;
            position.board[makeSquare(file, rank)] = piece;
            ++file;
        }
    }
    if (separators != 7) return -1;
    if (!isPlayablePlacement(position)) return -1;

    // Side to move.
    if (at >= text.size()) return -1;
    while (at < text.size() && isBlank(text[at]))
        ++at;
    if (at >= text.size() || (text[at] != 'w' && text[at] != 'b')) return -1;
    position.activeColor = text[at] == 'w' ? WHITE : BLACK;
    ++at;

    // Castling: each letter grants its right once, however often it is written.
    while (at < text.size() && isBlank(text[at]))
        ++at;
    position.castlingRights = 0;
    for (; at < text.size() && !isBlank(text[at]); ++at) {
        switch (text[at]) {
            case 'K':
                position.castlingRights |= WHITE_SHORT;
                break;
            case 'Q':
                position.castlingRights |= WHITE_LONG;
                break;
            case 'k':
                position.castlingRights |= BLACK_SHORT;
                break;
            case 'q':
                position.castlingRights |= BLACK_LONG;
                break;
            case '-':
                position.castlingRights = 0;
                break;
            default:
                return -1;
        }
    }
    if (at >= text.size()) return -1;

    // En passant square: the digit is checked before anything is stored.
    while (at < text.size() && isBlank(text[at]))
        ++at;
    if (at < text.size() && text[at] == '-') {
        position.enPassantSquare = NO_SQUARE;
        ++at;
    } else if (at + 1 < text.size() && text[at] >= 'a' && text[at] <= 'h' &&
               (text[at + 1] == '3' || text[at + 1] == '6')) {
        position.enPassantSquare = makeSquare(text[at] - 'a', text[at + 1] - '1');
        at += 2;
    } else {
        return -1;
    }

    // The two counters, which EPD lines and many scripts leave out: a missing half-move clock reads
    // as 0 and a missing move number as 1, as at the start of a game. A clock that is given must be
    // digits; the move number is taken as given, no digits giving 0.
    while (at < text.size() && isBlank(text[at]))
        ++at;
    position.halfMoveClock = 0;
    if (at < text.size()) {
        const std::size_t clockStart = at;
        position.halfMoveClock = readCounter(text, at);
        if (at == clockStart || (at < text.size() && !isBlank(text[at]))) return -1;
        while (at < text.size() && isBlank(text[at]))
            ++at;
    }
    position.moveNumber = at < text.size() ? readCounter(text, at) : 1;
    return isSideNotToMoveSafe(position) ? 0 : -1;
}

std::string writeFen(const Position& position) {
    std::string text;
    for (int rank = 7; rank >= 0; --rank) {
        int empty = 0;
        for (int file = 0; file < 8; ++file) {
            const Piece piece = position.board[makeSquare(file, rank)];
            if (piece == NO_PIECE) {
                ++empty;
                continue;
            }
            if (empty > 0) text += static_cast<char>('0' + empty);
            empty = 0;
            text += fenPieceLetters[piece];
        }
        if (empty > 0) text += static_cast<char>('0' + empty);
        if (rank > 0) text += '/';
    }
    text += position.activeColor == WHITE ? " w " : " b ";
    if (position.castlingRights == 0) text += '-';
    if (position.castlingRights & WHITE_SHORT) text += 'K';
    if (position.castlingRights & WHITE_LONG) text += 'Q';
    if (position.castlingRights & BLACK_SHORT) text += 'k';
    if (position.castlingRights & BLACK_LONG) text += 'q';
    text += ' ';
    text += position.enPassantSquare == NO_SQUARE ? "-" : squareName(position.enPassantSquare);
    char counters[32];
    std::snprintf(counters, sizeof counters, " %i %i", position.halfMoveClock, position.moveNumber);
    text += counters;
    return text;
}

}  // namespace velmorant
