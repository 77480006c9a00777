// Letters of the pieces, indexed by piece code (king 4, rook 6, knight 8, bishop 10, pawn 12,
// queen 14; the black code is the white code + 1). Filled once at start-up, read-only afterwards.
#pragma once

#include <array>

namespace velmorant {

inline constexpr int PIECE_CODE_COUNT = 16;

// The board diagram: upper case for White, lower case for Black, '*' for an empty square.
inline std::array<char, PIECE_CODE_COUNT> pieceSymbols{};
// Promotion letters of coordinate and long move texts: white codes only, upper case.
inline std::array<char, PIECE_CODE_COUNT> pieceLetters{};
// SAN: the same upper-case letter for both colours.
inline std::array<char, PIECE_CODE_COUNT> sanPieceLetters{};

// The Tools module's start-up, first of all: the diagram and promotion letters, and a fresh log for
// this run, so that the messages of every later module land in it. Returns 0.
int initializeModuleTools();

// Fills the SAN letters. Returns 0.
int initializeSanPieceLetters();

}  // namespace velmorant
