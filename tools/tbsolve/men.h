// The solver's own small board: a few men on squares, with the moves of chess between them, written
// apart from the engine so that tables solved here check the engine rather than repeat it.
#pragma once

#include <cstdint>
#include <vector>

#include "board/types.h"

namespace velmorant::tbsolve {

constexpr int MAX_MEN = 4;

// Men sorted by piece code, so the kings (codes 4 and 5) come first.
struct Men {
    int count = 0;
    Piece code[MAX_MEN + 1] = {};
    Square square[MAX_MEN + 1] = {};
};

struct Placement {
    Men men;
    Color sideToMove = WHITE;
    // The square a pawn just passed in a double step, when the side to move can capture there.
    Square enPassant = NO_SQUARE;
};

void initializeSolverTables();

Bitboard occupancy(const Men& men);
bool isAttacked(const Men& men, Square square, Color by, Bitboard occupied);
bool isInCheck(const Men& men, Color color);

// Squares distinct, kings apart, pawns off the outer ranks, the side not to move not in check, and
// an en passant square only behind a pawn that just stepped twice, beside a pawn that can take it.
bool isValidPlacement(const Placement& placement);

// The square the en passant capture goes to, when a pawn of the side to move stands beside the pawn
// that just stepped from its start square to the given square.
Square capturableDoubleStep(const Men& men, Square pawnSquare, Color sideToMove);

// Counts the legal moves of the side to move that keep the material, and lists the placements
// after its captures and promotions.
int generateSuccessors(const Placement& placement, std::vector<Placement>* conversions);

// Every placement with the other side to move from which a move keeping the material leads here.
void generatePredecessors(const Placement& placement, std::vector<Placement>* out);

// Sorts the men by code again after a change.
void sortMen(Men* men);

}  // namespace velmorant::tbsolve
