// The probe's view of an endgame position: one square list per side and the ten material counts
// that name the table, and the signature of the index functions that turn the lists into the
// position's number within a table half.
#pragma once

#include <array>
#include <cstdint>

namespace velmorant {

// Squares of one side's men by kind, three slots a kind, highest square first within a kind (the
// lists are filled by popping the highest square). Slots beyond a kind's count hold stale values
// and are never read.
using TablebaseSquareList = std::array<int, 16>;

constexpr int PAWN_SLOTS = 0;
constexpr int KNIGHT_SLOTS = 3;
constexpr int BISHOP_SLOTS = 6;
constexpr int ROOK_SLOTS = 9;
constexpr int QUEEN_SLOTS = 12;
constexpr int KING_SLOT = 15;
constexpr int SLOTS_PER_KIND = 3;

// Numbers of white pawns, knights, bishops, rooks and queens, then the same for black; kings are
// not counted.
using TablebaseMaterialCounts = std::array<int, 10>;

constexpr int MATERIAL_KINDS = 5;

// The en passant square passed when no pawn of the side to move can capture en passant.
constexpr int NO_EN_PASSANT = 127;

// The index of a position within one half of a table: first holds the men of the side named
// first in the table's name, second those of the other side; epSquare is a board square or
// NO_EN_PASSANT; coloursSwapped is 1 when Black's men are the first-named side.
using TablebaseIndexFunction = uint64_t (*)(const TablebaseSquareList& first,
                                            const TablebaseSquareList& second, int epSquare,
                                            int coloursSwapped);

}  // namespace velmorant
