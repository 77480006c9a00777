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

// The move of the SAN token at the start of the text, or NO_MOVE for a token that names none. The
// move is not tested for legality: the caller does that.
Move parseSanMove(std::string_view text, const Position& position);

Move parseCastling(const Position& position, std::string_view token);
// piece: the white code of the moving piece's kind.
Move parsePieceSanMove(const Position& position, std::string_view token, Piece piece);
Move parsePawnSanMove(const Position& position, std::string_view token);

}  // namespace velmorant
