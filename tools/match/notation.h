// Standard algebraic notation for the match's PGN, worked out from the referee's answers alone: the
// board of its FEN names the moving piece and a capture, its list of legal moves tells which other
// piece of the same kind could go to the same square (and so how much of the from square the move
// must name), and its answer for the position after the move gives the check or mate sign. So the
// runner needs no board of its own, and the engine's PGN reader is checked against notation it did
// not write. Header-only, so the unit test uses it without the runner.
#pragma once

#include <array>
#include <cctype>
#include <string>
#include <string_view>
#include <vector>

namespace velmorant::match {

inline constexpr char EMPTY_SQUARE = ' ';

// The pieces of a FEN's placement by square, a1 = 0 ... h8 = 63, in FEN letters.
inline std::array<char, 64> boardOfFen(std::string_view fen) {
    std::array<char, 64> board;
    board.fill(EMPTY_SQUARE);
    int rank = 7;
    int file = 0;
    for (const char c : fen.substr(0, fen.find(' '))) {
        if (c == '/') {
            --rank;
            file = 0;
        } else if (c >= '1' && c <= '8') {
            file += c - '0';
        } else if (rank >= 0 && file < 8) {
            board[rank * 8 + file++] = c;
        }
    }
    return board;
}

// The square of a coordinate such as "e4" at the start of the text.
inline int squareOf(std::string_view name) {
    return (name[1] - '1') * 8 + (name[0] - 'a');
}

inline std::string squareText(int square) {
    return {static_cast<char>('a' + square % 8), static_cast<char>('1' + square / 8)};
}

// The SAN of a legal move in UCI coordinates ("g1f3", "e7e8q"), without its check sign.
inline std::string sanOfMove(std::string_view fen, const std::vector<std::string>& legalMoves,
                             std::string_view move) {
    const std::array<char, 64> board = boardOfFen(fen);
    const int from = squareOf(move);
    const int to = squareOf(move.substr(2));
    const char kind = static_cast<char>(std::toupper(static_cast<unsigned char>(board[from])));
    const bool capture = board[to] != EMPTY_SQUARE || (kind == 'P' && from % 8 != to % 8);
    if (kind == 'K' && (from % 8 - to % 8 == 2 || to % 8 - from % 8 == 2))
        return to % 8 == 6 ? "O-O" : "O-O-O";
    std::string san;
    if (kind == 'P') {
        if (capture) {
            san += static_cast<char>('a' + from % 8);
            san += 'x';
        }
        san += squareText(to);
        if (move.size() > 4) {
            san += '=';
            san += static_cast<char>(std::toupper(static_cast<unsigned char>(move[4])));
        }
        return san;
    }
    // The from file when it tells the pieces apart, else the from rank, else both.
    bool ambiguous = false;
    bool sameFile = false;
    bool sameRank = false;
    for (const std::string& other : legalMoves) {
        const int otherFrom = squareOf(other);
        if (otherFrom == from || squareOf(std::string_view(other).substr(2)) != to ||
            board[otherFrom] != board[from])
            continue;
        ambiguous = true;
        sameFile = sameFile || otherFrom % 8 == from % 8;
        sameRank = sameRank || otherFrom / 8 == from / 8;
    }
    san += kind;
    if (ambiguous && (!sameFile || sameRank)) san += static_cast<char>('a' + from % 8);
    if (ambiguous && sameFile) san += static_cast<char>('1' + from / 8);
    if (capture) san += 'x';
    san += squareText(to);
    return san;
}

// "+" for a check the side to move can answer, "#" for mate, nothing without check.
inline const char* checkSign(bool inCheck, size_t legalReplies) {
    if (!inCheck) return "";
    return legalReplies > 0 ? "+" : "#";
}

}  // namespace velmorant::match
