// Moves in standard algebraic notation, as PGN move text writes them: "Nbd7", "exd6", "e8=Q+",
// "O-O-O#". The writer names the moving piece, the from file or rank (or both) only when another
// piece of the same kind could also legally go to the target, and adds the check or mate sign; the
// reader finds the one move a token means in a position.
#pragma once

#include <string>
#include <string_view>

#include "board/position.h"
#include "board/types.h"
#include "board/variation.h"

namespace velmorant {

// Bits of getSanAmbiguity: another piece can go there, one of them shares the file, one the rank.
constexpr int SAN_AMBIGUOUS = 1;
constexpr int SAN_SAME_FILE = 2;
constexpr int SAN_SAME_RANK = 4;

// The SAN text of the move in the Variation's position, or "(illegal move: e2-e5)" for a move that
// is not legal there. The Variation needs its history tables for the list of replies that tells a
// mate from a check; its position is the same afterwards.
std::string formatMoveSan(Variation& variation, Move move);

// Which other pieces of the moving piece's code could legally go to the move's target square.
int getSanAmbiguity(const Position& position, Move move);

// Why a SAN token names no move in a position.
enum class SanFault {
    NONE,
    UNREADABLE,  // not written as SAN: "nf3", "Nz9", "e8=K"
    ILLEGAL,     // no piece of the kind written can make it
    AMBIGUOUS,   // more than one can, and the token does not tell which
};

struct SanReading {
    Move move = NO_MOVE;  // the move for NONE, else NO_MOVE
    SanFault fault = SanFault::UNREADABLE;
};

// Reads one whole SAN token: castling ("O-O", or with zeros "0-0"), a piece move with as much of its
// from square as it needs ("Nbd7", "R1a2", "Qh4xe1"), or a pawn move with its promotion written with
// or without '=' ("e8=Q", "e8Q") and an optional "e.p." after an en passant capture; check and mate
// signs and annotation marks ("+", "#", "!", "?") may follow.
SanReading readSanMove(std::string_view token, const Position& position);

// The move of the SAN token at the start of the text (up to white space, or a variation or comment
// that follows without a blank): the legal move readSanMove finds, NO_MOVE when it finds none.
Move parseSanMove(std::string_view text, const Position& position);

// The three kinds of token on their own, each its legal move or NO_MOVE. piece: the white code of
// the moving piece's kind.
Move parseCastling(const Position& position, std::string_view token);
Move parsePieceSanMove(const Position& position, std::string_view token, Piece piece);
Move parsePawnSanMove(const Position& position, std::string_view token);

}  // namespace velmorant
