// From a position to the table half that holds it: the two square lists, the table id and the
// side to move in the table's terms, whether the colours were swapped to fit the table's name,
// and the en passant square a pawn of the side to move can use. A position no table can hold is
// refused before anything is indexed: the index rules trust their squares.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "board/position.h"
#include "tablebase/squarelists.h"

namespace velmorant {

struct TablebaseLocation {
    int tableId = 0;  // 1..440
    // 0 when the first-named side is to move; selects the index function.
    int side = 0;
    // 1 when Black's men are the first-named side.
    int coloursSwapped = 0;
    int epSquare = NO_EN_PASSANT;
    TablebaseSquareList first{};
    TablebaseSquareList second{};
};

// Writes the squares of the set, highest first, to slots[0], slots[1], ... and their number to
// count.
void collectPieceSquares(Bitboard set, int& count, int* slots);

// The table of this material: +id when White's men are the first-named side, -id when the colours
// must be swapped, 0 when no table holds it. "kpkp", whose halves are alike, is always probed
// with the colours swapped.
int lookupMaterialTableId(const TablebaseMaterialCounts& counts);

// The table position of a board given by its piece sets (indexed by piece code), side to move, en
// passant square and castling rights; nothing when no table can hold it: not exactly one king a
// side, kings touching, two men on a square, a pawn on the first or last rank, more than three men
// of a kind, castling rights left, or material without a table.
std::optional<TablebaseLocation> locateTablebasePosition(std::span<const Bitboard, 16> piecesByCode,
                                                         Color activeColor, Square enPassantSquare,
                                                         uint8_t castlingRights);
std::optional<TablebaseLocation> locateTablebasePosition(const Position& position);

// The half whose file holds the value: a symmetric table keeps only the first.
int tableFileSide(const TablebaseLocation& location);

// The position's index within its half, or nothing when the index lies beyond the stored values
// (only impossible positions land there).
std::optional<uint64_t> computeTablebaseIndex(const TablebaseLocation& location);

}  // namespace velmorant
