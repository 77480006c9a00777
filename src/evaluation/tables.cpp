#include "evaluation/tables.h"

#include <algorithm>
#include <array>

#include "board/attacks.h"
#include "board/bitboard.h"
#include "common/options.h"
#include "evaluation/material.h"

namespace velmorant {

namespace {

constexpr PackedScore S(int opening, int endgame) {
    return makeScore(opening, endgame);
}

// Tables below are written as the board is seen from White's side, rank 8 on top; this turns such a
// layout into a table indexed a1 = 0.
template <typename T>
constexpr std::array<T, 64> fromBoardLayout(const std::array<T, 64>& layout) {
    std::array<T, 64> table{};
    for (int row = 0; row < 8; ++row) {
        for (int file = 0; file < 8; ++file) {
            table[makeSquare(file, 7 - row)] = layout[row * 8 + file];
        }
    }
    return table;
}

// clang-format off
constexpr std::array<PackedScore, 64> pawnSquareTable = fromBoardLayout<PackedScore>({{
    S(  0,  0), S(  0,  0), S(  0,  0), S(  0,  0), S(  0,  0), S(  0,  0), S(  0,  0), S(  0,  0),  // 8
    S(-10, -3), S( -2, -3), S(  1, -3), S(  5, -3), S(  5, -3), S(  1, -3), S( -2, -3), S(-10, -3),  // 7
    S(-10, -3), S( -2, -3), S(  3, -3), S(  5, -3), S(  5, -3), S(  3, -3), S( -2, -3), S(-10, -3),  // 6
    S(-10, -3), S( -2, -3), S(  6, -3), S( 14, -3), S( 14, -3), S(  6, -3), S( -2, -3), S(-10, -3),  // 5
    S(-10, -3), S( -2, -3), S(  6, -3), S( 22, -3), S( 22, -3), S(  6, -3), S( -2, -3), S(-10, -3),  // 4
    S(-10, -3), S( -2, -3), S(  3, -3), S( 14, -3), S( 14, -3), S(  3, -3), S( -2, -3), S(-10, -3),  // 3
    S(-10, -3), S( -2, -3), S(  1, -3), S(  5, -3), S(  5, -3), S(  1, -3), S( -2, -3), S(-10, -3),  // 2
    S(  0,  0), S(  0,  0), S(  0,  0), S(  0,  0), S(  0,  0), S(  0,  0), S(  0,  0), S(  0,  0),  // 1
}});

constexpr std::array<PackedScore, 64> knightSquareTable = fromBoardLayout<PackedScore>({{
    S(-75,-40), S(-26,-30), S(-15,-21), S( -9,-16), S( -9,-16), S(-15,-21), S(-26,-30), S(-75,-40),  // 8
    S(-20,-30), S( -9,-21), S(  0,-11), S(  5, -6), S(  5, -6), S(  0,-11), S( -9,-21), S(-20,-30),  // 7
    S( -4,-21), S(  5,-11), S( 16, -2), S( 21,  1), S( 21,  1), S( 16, -2), S(  5,-11), S( -4,-21),  // 6
    S( -4,-16), S(  5, -6), S( 16,  1), S( 21,  7), S( 21,  7), S( 16,  1), S(  5, -6), S( -4,-16),  // 5
    S( -9,-16), S(  0, -6), S( 10,  1), S( 16,  7), S( 16,  7), S( 10,  1), S(  0, -6), S( -9,-16),  // 4
    S(-20,-21), S( -9,-11), S(  0, -2), S(  5,  1), S(  5,  1), S(  0, -2), S( -9,-11), S(-20,-21),  // 3
    S(-36,-30), S(-26,-21), S(-15,-11), S( -9, -6), S( -9, -6), S(-15,-11), S(-26,-21), S(-36,-30),  // 2
    S(-52,-40), S(-41,-30), S(-31,-21), S(-26,-16), S(-26,-16), S(-31,-21), S(-41,-30), S(-52,-40),  // 1
}});

constexpr std::array<PackedScore, 64> bishopSquareTable = fromBoardLayout<PackedScore>({{
    S( -6,-23), S( -6,-16), S( -5,-13), S( -3,-10), S( -3,-10), S( -5,-13), S( -6,-16), S( -6,-23),  // 8
    S( -6,-16), S(  0,-10), S( -1, -7), S(  0, -4), S(  0, -4), S( -1, -7), S(  0,-10), S( -6,-16),  // 7
    S( -5,-13), S( -1, -7), S(  3, -4), S(  1, -1), S(  1, -1), S(  3, -4), S( -1, -7), S( -5,-13),  // 6
    S( -3,-10), S(  0, -4), S(  1, -1), S(  6,  1), S(  6,  1), S(  1, -1), S(  0, -4), S( -3,-10),  // 5
    S( -3,-10), S(  0, -4), S(  1, -1), S(  6,  1), S(  6,  1), S(  1, -1), S(  0, -4), S( -3,-10),  // 4
    S( -5,-13), S( -1, -7), S(  3, -4), S(  1, -1), S(  1, -1), S(  3, -4), S( -1, -7), S( -5,-13),  // 3
    S( -6,-16), S(  0,-10), S( -1, -7), S(  0, -4), S(  0, -4), S( -1, -7), S(  0,-10), S( -6,-16),  // 2
    S(-15,-23), S(-15,-16), S(-13,-13), S(-11,-10), S(-11,-10), S(-13,-13), S(-15,-16), S(-15,-23),  // 1
}});

constexpr std::array<PackedScore, 64> rookSquareTable = fromBoardLayout<PackedScore>({{
    S( -4,  1), S( -2,  1), S(  0,  1), S(  0,  1), S(  0,  1), S(  0,  1), S( -2,  1), S( -4,  1),  // 8
    S( -4,  1), S( -2,  1), S(  0,  1), S(  0,  1), S(  0,  1), S(  0,  1), S( -2,  1), S( -4,  1),  // 7
    S( -4,  1), S( -2,  1), S(  0,  1), S(  0,  1), S(  0,  1), S(  0,  1), S( -2,  1), S( -4,  1),  // 6
    S( -4,  1), S( -2,  1), S(  0,  1), S(  0,  1), S(  0,  1), S(  0,  1), S( -2,  1), S( -4,  1),  // 5
    S( -4,  1), S( -2,  1), S(  0,  1), S(  0,  1), S(  0,  1), S(  0,  1), S( -2,  1), S( -4,  1),  // 4
    S( -4,  1), S( -2,  1), S(  0,  1), S(  0,  1), S(  0,  1), S(  0,  1), S( -2,  1), S( -4,  1),  // 3
    S( -4,  1), S( -2,  1), S(  0,  1), S(  0,  1), S(  0,  1), S(  0,  1), S( -2,  1), S( -4,  1),  // 2
    S( -4,  1), S( -2,  1), S(  0,  1), S(  0,  1), S(  0,  1), S(  0,  1), S( -2,  1), S( -4,  1),  // 1
}});

constexpr std::array<PackedScore, 64> queenSquareTable = fromBoardLayout<PackedScore>({{
    S(  3,-31), S(  3,-21), S(  3,-16), S(  3,-11), S(  3,-11), S(  3,-16), S(  3,-21), S(  3,-31),  // 8
    S(  3,-21), S(  3,-11), S(  3, -7), S(  3, -2), S(  3, -2), S(  3, -7), S(  3,-11), S(  3,-21),  // 7
    S(  3,-16), S(  3, -7), S(  3, -2), S(  3,  2), S(  3,  2), S(  3, -2), S(  3, -7), S(  3,-16),  // 6
    S(  3,-11), S(  3, -2), S(  3,  2), S(  3,  7), S(  3,  7), S(  3,  2), S(  3, -2), S(  3,-11),  // 5
    S(  3,-11), S(  3, -2), S(  3,  2), S(  3,  7), S(  3,  7), S(  3,  2), S(  3, -2), S(  3,-11),  // 4
    S(  3,-16), S(  3, -7), S(  3, -2), S(  3,  2), S(  3,  2), S(  3, -2), S(  3, -7), S(  3,-16),  // 3
    S(  3,-21), S(  3,-11), S(  3, -7), S(  3, -2), S(  3, -2), S(  3, -7), S(  3,-11), S(  3,-21),  // 2
    S(  3,-31), S(  3,-21), S(  3,-16), S(  3,-11), S(  3,-11), S(  3,-16), S(  3,-21), S(  3,-31),  // 1
}});

constexpr std::array<PackedScore, 64> kingSquareTable = fromBoardLayout<PackedScore>({{
    S( 36,  7), S( 46, 30), S( 26, 41), S(  8, 52), S(  8, 52), S( 26, 41), S( 46, 30), S( 36,  7),  // 8
    S( 46, 30), S( 55, 52), S( 36, 64), S( 17, 75), S( 17, 75), S( 36, 64), S( 55, 52), S( 46, 30),  // 7
    S( 55, 41), S( 65, 64), S( 46, 75), S( 26, 86), S( 26, 86), S( 46, 75), S( 65, 64), S( 55, 41),  // 6
    S( 65, 52), S( 74, 75), S( 55, 86), S( 36, 98), S( 36, 98), S( 55, 86), S( 74, 75), S( 65, 52),  // 5
    S( 74, 52), S( 83, 75), S( 65, 86), S( 46, 98), S( 46, 98), S( 65, 86), S( 83, 75), S( 74, 52),  // 4
    S( 83, 41), S( 92, 64), S( 74, 75), S( 55, 86), S( 55, 86), S( 74, 75), S( 92, 64), S( 83, 41),  // 3
    S(102, 30), S(112, 52), S( 92, 64), S( 74, 75), S( 74, 75), S( 92, 64), S(112, 52), S(102, 30),  // 2
    S(112,  7), S(121, 30), S(102, 41), S( 83, 52), S( 83, 52), S(102, 41), S(121, 30), S(112,  7),  // 1
}});

constexpr std::array<int, 64> kingSquareAttackWeightLayout = {{
    15, 15, 15, 15, 15, 15, 15, 15,  // 8
    15, 15, 15, 15, 15, 15, 15, 15,  // 7
    15, 15, 15, 15, 15, 15, 15, 15,  // 6
    15, 15, 15, 15, 15, 15, 15, 15,  // 5
    15, 15, 15, 15, 15, 15, 15, 15,  // 4
     7, 10, 12, 12, 12, 12, 10,  7,  // 3
     2,  2,  4,  8,  8,  4,  2,  2,  // 2
     2,  0,  2,  5,  5,  2,  0,  2,  // 1
}};

constexpr std::array<int, 64> pawnSquareWeightLayout = {{
     0,  0,  0,  0,  0,  0,  0,  0,  // 8
     1,  1,  2,  2,  2,  2,  1,  1,  // 7
     1,  2,  3,  3,  3,  3,  2,  1,  // 6
     1,  2,  3,  5,  5,  3,  2,  1,  // 5
     1,  2,  3,  5,  5,  3,  2,  1,  // 4
     1,  2,  3,  3,  3,  3,  2,  1,  // 3
     1,  1,  2,  2,  2,  2,  1,  1,  // 2
     0,  0,  0,  0,  0,  0,  0,  0,  // 1
}};
// clang-format on

constexpr Bitboard squareBit(Square square) {
    return Bitboard{1} << square;
}

// The whole files or ranks from the first to the last, counted 0..7.
constexpr Bitboard fileRange(int first, int last) {
    Bitboard set = 0;
    for (int file = first; file <= last; ++file) {
        set |= fileMasks[file];
    }
    return set;
}
constexpr Bitboard rankRange(int first, int last) {
    Bitboard set = 0;
    for (int rank = first; rank <= last; ++rank) {
        set |= rankMasks[rank];
    }
    return set;
}

Bitboard mirrorBitboard(Bitboard set) {
    Bitboard mirrored = 0;
    for (Square square = 0; square < 64; ++square) {
        if (set & squareBit(square)) mirrored |= squareBit(mirrorSquare(square));
    }
    return mirrored;
}

void initializeBoardMasks() {
    centreFiles = fileRange(3, 4);
    upperHalf = rankRange(4, 7);
    lowerHalf = rankRange(0, 3);
    cornerSquares[WHITE] = squareBit(A1) | squareBit(B1) | squareBit(C1) | squareBit(A2) | squareBit(B2) |
                           squareBit(F1) | squareBit(G1) | squareBit(H1) | squareBit(G2) | squareBit(H2);
    cornerSquares[BLACK] = mirrorBitboard(cornerSquares[WHITE]);
}

void initializeSquareMasks() {
    // From a rook's file toward its corner: a to b and c, b to c, g to f, h to f and g.
    const Bitboard trapFiles[8] = {fileRange(1, 2), fileMasks[2], 0, 0, 0, 0, fileMasks[5], fileRange(5, 6)};
    for (Square square = 0; square < 64; ++square) {
        const int file = fileOf(square);
        const Bitboard rankBits = rankMasks[rankOf(square)];
        adjacentFiles[square] = fileRange(std::max(file - 1, 0), std::min(file + 1, 7)) & ~fileMasks[file];
        sameRankNeighbours[square] = adjacentFiles[square] & rankBits;
        rookTrapSquares[square] = trapFiles[file] & rankBits;
    }
    for (Color color : {WHITE, BLACK}) {
        for (Square square = 0; square < 64; ++square) {
            const int rank = relativeRank(color, square);
            const int file = fileOf(square);
            const Bitboard sideFiles = adjacentFiles[square];
            Bitboard ahead = 0;   // ranks strictly ahead
            Bitboard behind = 0;  // ranks strictly behind
            for (int r = 0; r < 8; ++r) {
                const Bitboard rankBits = rankMasks[color == WHITE ? r : 7 - r];
                if (r > rank) ahead |= rankBits;
                if (r < rank) behind |= rankBits;
            }
            const Bitboard ownRank = rankMasks[rankOf(square)];
            frontSpans[color][square] = fileMasks[file] & ahead;
            attackSpans[color][square] = sideFiles & ahead;
            supportSpans[color][square] = sideFiles & (ownRank | behind);
            forwardZone[color][square] = (sideFiles | fileMasks[file]) & (ownRank | ahead);
            // A pawn running to promote is caught when the king stands within as many steps of it as
            // the pawn needs to queen; the double step is not counted.
            const int stepsToQueen = 7 - rank;
            Bitboard reach = 0;
            for (Square k = 0; k < 64; ++k) {
                if ((squareBit(k) & (ownRank | ahead)) && squareDistance[square][k] <= stepsToQueen) {
                    reach |= squareBit(k);
                }
            }
            squareOfPawn[color][square] = reach;
        }
    }
}

void initializeCornerTables() {
    for (Square square = 0; square < 64; ++square) {
        const int centre = std::min({squareDistance[square][D4], squareDistance[square][E4],
                                     squareDistance[square][D5], squareDistance[square][E5]});
        const auto dist = [square](Square corner) { return manhattanDistance[square][corner]; };
        darkCornerTable[square] = centre - 3 * std::min(dist(A1), dist(H8)) + 21;
        lightCornerTable[square] = centre - 3 * std::min(dist(A8), dist(H1)) + 21;
        kingEdgeTable[square] = centre - std::min({dist(A1), dist(H8), dist(A8), dist(H1)}) + 6;
    }
}

void initializeKingPawnAttackSquares() {
    for (Square king = 0; king < 64; ++king) {
        Bitboard white = 0;
        Bitboard black = 0;
        for (Bitboard around = getKingAttacks(king); around;) {
            const Square target = popHighestSquare(around);
            // A black pawn's capture row from a square is where a white pawn attacks it from, and
            // the other way round.
            white |= pieceAttacks[BLACK_PAWN][target];
            black |= pieceAttacks[WHITE_PAWN][target];
        }
        kingPawnAttackSquares[WHITE][king] = white;
        kingPawnAttackSquares[BLACK][king] = black;
    }
}

void initializeZoneMasks() {
    holeRegion[WHITE] = fileRange(2, 5) & rankRange(2, 3);
    holeRegion[BLACK] = fileRange(2, 5) & rankRange(4, 5);
    spaceZone[WHITE] = fileRange(2, 5) & rankRange(1, 3);
    spaceZone[BLACK] = fileRange(2, 5) & rankRange(4, 6);
}

PackedScore scaledThreat(int opening, int endgame) {
    return makeScore(scaleThreatValue(opening), scaleThreatValue(endgame));
}

// Black's row of an attacker is White's row with the victims' colours exchanged, so the values stay
// positive for both colours.
void copyBlackRows(PackedScore (&table)[16][16]) {
    for (Piece attacker = 0; attacker < 16; attacker += 2) {
        for (Piece victim = 0; victim < 16; ++victim) {
            table[attacker + 1][victim] = table[attacker][victim ^ 1];
        }
    }
}

void initializeThreatTables() {
    for (auto& row : threatBonus) {
        std::fill(std::begin(row), std::end(row), 0);
    }
    for (auto& row : xrayBonus) {
        std::fill(std::begin(row), std::end(row), 0);
    }

    threatBonus[WHITE_ROOK][BLACK_KNIGHT] = scaledThreat(4, 5);
    threatBonus[WHITE_ROOK][BLACK_BISHOP] = scaledThreat(4, 5);
    threatBonus[WHITE_ROOK][BLACK_PAWN] = scaledThreat(2, 3);
    threatBonus[WHITE_ROOK][BLACK_QUEEN] = scaledThreat(8, 10);
    threatBonus[WHITE_KNIGHT][BLACK_ROOK] = scaledThreat(8, 10);
    threatBonus[WHITE_KNIGHT][BLACK_BISHOP] = scaledThreat(4, 5);
    threatBonus[WHITE_KNIGHT][BLACK_PAWN] = scaledThreat(3, 4);
    threatBonus[WHITE_KNIGHT][BLACK_QUEEN] = scaledThreat(8, 10);
    threatBonus[WHITE_BISHOP][BLACK_ROOK] = scaledThreat(8, 10);
    threatBonus[WHITE_BISHOP][BLACK_KNIGHT] = scaledThreat(5, 5);
    threatBonus[WHITE_BISHOP][BLACK_PAWN] = scaledThreat(3, 4);
    threatBonus[WHITE_BISHOP][BLACK_QUEEN] = scaledThreat(8, 10);
    // A pawn's row is negative: it is read as the cost of standing where an enemy pawn attacks.
    threatBonus[WHITE_PAWN][BLACK_ROOK] = scaledThreat(-8, -10);
    threatBonus[WHITE_PAWN][BLACK_KNIGHT] = scaledThreat(-5, -7);
    threatBonus[WHITE_PAWN][BLACK_BISHOP] = scaledThreat(-5, -7);
    threatBonus[WHITE_PAWN][BLACK_QUEEN] = scaledThreat(-8, -10);
    threatBonus[WHITE_QUEEN][BLACK_ROOK] = scaledThreat(2, 2);
    threatBonus[WHITE_QUEEN][BLACK_KNIGHT] = scaledThreat(2, 2);
    threatBonus[WHITE_QUEEN][BLACK_BISHOP] = scaledThreat(2, 2);
    threatBonus[WHITE_QUEEN][BLACK_PAWN] = scaledThreat(1, 1);

    xrayBonus[WHITE_ROOK][WHITE_KING] = S(3, 5);
    xrayBonus[WHITE_ROOK][WHITE_KNIGHT] = S(3, 5);
    xrayBonus[WHITE_ROOK][BLACK_KNIGHT] = S(2, 5);
    xrayBonus[WHITE_ROOK][WHITE_BISHOP] = S(3, 5);
    xrayBonus[WHITE_ROOK][BLACK_BISHOP] = S(2, 5);
    xrayBonus[WHITE_ROOK][BLACK_PAWN] = S(2, 5);
    xrayBonus[WHITE_ROOK][BLACK_QUEEN] = S(10, 20);
    xrayBonus[WHITE_BISHOP][WHITE_KING] = S(3, 5);
    xrayBonus[WHITE_BISHOP][WHITE_ROOK] = S(3, 5);
    xrayBonus[WHITE_BISHOP][BLACK_ROOK] = S(15, 25);
    xrayBonus[WHITE_BISHOP][WHITE_KNIGHT] = S(3, 5);
    xrayBonus[WHITE_BISHOP][BLACK_KNIGHT] = S(2, 5);
    xrayBonus[WHITE_BISHOP][WHITE_PAWN] = S(3, 5);
    xrayBonus[WHITE_BISHOP][BLACK_PAWN] = S(2, 5);
    xrayBonus[WHITE_BISHOP][BLACK_QUEEN] = S(10, 20);
    xrayBonus[WHITE_QUEEN][WHITE_KING] = S(2, 4);
    xrayBonus[WHITE_QUEEN][WHITE_ROOK] = S(2, 4);
    xrayBonus[WHITE_QUEEN][BLACK_ROOK] = S(2, 5);
    xrayBonus[WHITE_QUEEN][WHITE_KNIGHT] = S(2, 4);
    xrayBonus[WHITE_QUEEN][BLACK_KNIGHT] = S(2, 5);
    xrayBonus[WHITE_QUEEN][WHITE_BISHOP] = S(2, 4);
    xrayBonus[WHITE_QUEEN][BLACK_BISHOP] = S(2, 5);
    xrayBonus[WHITE_QUEEN][WHITE_PAWN] = S(1, 2);

    copyBlackRows(threatBonus);
    copyBlackRows(xrayBonus);
}

void initializeEndgameMasks() {
    // Above a3, b5, c3, d3, e3, f3, g5 and h3 on their files.
    constexpr int blockadeFromRank[8] = {3, 5, 3, 3, 3, 3, 5, 3};
    Bitboard area = 0;
    for (int file = 0; file < 8; ++file) {
        area |= fileMasks[file] & rankRange(blockadeFromRank[file], 7);
    }
    knightBlockadeArea[WHITE] = area;
    knightBlockadeArea[BLACK] = mirrorBitboard(area);
    wingFiles = fileRange(0, 1) | fileRange(6, 7);
}

}  // namespace

// clang-format off
const PackedScore knightMobility[9] = {
    S(-14, -12), S(-9, -8), S(-4, -5), S(0, -1), S(4, 2), S(9, 6), S(12, 8), S(14, 10), S(14, 10),
};
const PackedScore bishopMobility[14] = {
    S(-9, -11), S(-4, -6), S(1, 0), S(6, 4), S(12, 10), S(17, 15), S(22, 20), S(25, 23), S(27, 25),
    S(28, 26), S(29, 27), S(30, 28), S(30, 28), S(31, 29),
};
const PackedScore rookMobility[15] = {
    S(-7, -14), S(-5, -7), S(-3, -1), S(0, 5), S(1, 11), S(3, 17), S(5, 24), S(7, 30), S(8, 37),
    S(10, 41), S(10, 43), S(10, 44), S(11, 45), S(11, 45), S(12, 46),
};
const PackedScore queenMobility[28] = {
    S(-3, -7), S(-3, -5), S(-2, -2), S(-1, 0), S(0, 1), S(0, 3), S(1, 5), S(1, 7), S(3, 8), S(3, 10),
    S(4, 12), S(5, 13), S(6, 13), S(6, 13), S(7, 13), S(7, 13), S(7, 13), S(7, 13), S(7, 13), S(7, 13),
    S(7, 13), S(7, 13), S(7, 13), S(7, 13), S(7, 13), S(7, 13), S(7, 13), S(7, 13),
};
const int occupationBonus[16] = {0, 2, 6, 11, 17, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24};
// clang-format on

PackedScore threatBonus[16][16];
PackedScore xrayBonus[16][16];
int kingAttackCurve[100];
int kingSquareAttackWeight[64];
int pawnSquareWeight[64];
Bitboard frontSpans[2][64];
Bitboard attackSpans[2][64];
Bitboard supportSpans[2][64];
Bitboard forwardZone[2][64];
Bitboard squareOfPawn[2][64];
Bitboard adjacentFiles[64];
Bitboard sameRankNeighbours[64];
Bitboard rookTrapSquares[64];
Bitboard kingPawnAttackSquares[2][64];
int darkCornerTable[64];
int lightCornerTable[64];
int kingEdgeTable[64];
Bitboard centreFiles;
Bitboard upperHalf;
Bitboard lowerHalf;
Bitboard cornerSquares[2];
Bitboard holeRegion[2];
Bitboard spaceZone[2];
Bitboard knightBlockadeArea[2];
Bitboard wingFiles;

void initializePieceSquareValues() {
    struct Row {
        Piece piece;
        const std::array<PackedScore, 64>& table;
        PackedScore material;
    };
    // The piece values come from the options as they stand at start-up, before any "setoption".
    const Row rows[] = {
        {PAWN, pawnSquareTable, PAWN_MATERIAL},
        {KNIGHT, knightSquareTable, makeScore(valueKnightOpening, valueKnightEndgame)},
        {BISHOP, bishopSquareTable, makeScore(valueBishopOpening, valueBishopEndgame)},
        {ROOK, rookSquareTable, makeScore(valueRookOpening, valueRookEndgame)},
        {QUEEN, queenSquareTable, makeScore(valueQueenOpening, valueQueenEndgame)},
        {KING, kingSquareTable, 0},
    };
    for (const Row& row : rows) {
        for (Square square = 0; square < 64; ++square) {
            const PackedScore value = row.table[square] + row.material;
            pieceSquareValues[row.piece | WHITE][square] = value;
            pieceSquareValues[row.piece | BLACK][mirrorSquare(square)] = value;
        }
    }
}

void initializeKingAttackCurve() {
    constexpr int maximumStep = 12;
    constexpr int ceiling = 500;
    for (int index = 0; index < 100; ++index) {
        kingAttackCurve[index] = 12 * index * index / 100;
    }
    for (int index = 1; index < 100; ++index) {
        kingAttackCurve[index] =
            std::min({kingAttackCurve[index], kingAttackCurve[index - 1] + maximumStep, ceiling});
    }
}

int initializeModuleEvaluation() {
    initializeBoardMasks();
    initializeSquareMasks();
    initializeCornerTables();
    initializePieceSquareValues();
    initializeKingPawnAttackSquares();
    initializeKingAttackCurve();
    initializeZoneMasks();
    initializeThreatTables();
    initializeEndgameMasks();
    initializeMaterialInfo();
    const auto weights = fromBoardLayout(pawnSquareWeightLayout);
    const auto attackWeights = fromBoardLayout(kingSquareAttackWeightLayout);
    std::copy(weights.begin(), weights.end(), pawnSquareWeight);
    std::copy(attackWeights.begin(), attackWeights.end(), kingSquareAttackWeight);
    return 0;
}

}  // namespace velmorant
