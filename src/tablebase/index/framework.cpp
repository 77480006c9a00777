/*
 * Builds the lookup tables that number positions by king pair and by the men placed around it. For
 * each kind of man and king square it ranks the squares from which that man would not check the
 * king at once, then turns the counts of those squares into running offsets per king pair for one,
 * two and three men. The square tables have to be complete before the offsets, which are computed
 * from them. All tables are shared globals, filled in one pass behind a once flag.
 */
#include "tablebase/index/framework.h"

#include <cstddef>
#include <initializer_list>
#include <mutex>

namespace velmorant {

// Indexed by kind, checked king and square: the square's rank within the allowed set, or
// NOT_IN_SET.
uint8_t indexSquareOrdinals[SQUARE_SET_KINDS][64][64];
uint8_t indexSquareCounts[SQUARE_SET_KINDS][64];
// The extra last entry holds the total over all pairs, which is also where the next block of
// numbers can start.
uint32_t pawnFrameOffsets1[SQUARE_SET_KINDS][PAWN_KING_PAIRS + 1];
uint32_t pieceFrameOffsets1[SQUARE_SET_KINDS][PIECE_KING_PAIRS + 1];
uint32_t pawnFrameOffsets2[SQUARE_SET_KINDS][SQUARE_SET_KINDS][PAWN_KING_PAIRS + 1];
uint32_t pieceFrameOffsets2[SQUARE_SET_KINDS][SQUARE_SET_KINDS][PIECE_KING_PAIRS + 1];
uint32_t pawnFrameOffsets3[SQUARE_SET_KINDS][SQUARE_SET_KINDS][SQUARE_SET_KINDS][PAWN_KING_PAIRS + 1];
uint32_t pieceFrameOffsets3[SQUARE_SET_KINDS][SQUARE_SET_KINDS][SQUARE_SET_KINDS][PIECE_KING_PAIRS + 1];

namespace {

constexpr int FIRST_PAWN_SQUARE = 8;
constexpr int LAST_PAWN_SQUARE = 55;

struct Step {
    int file;
    int rank;
};

constexpr Step pawnStrikes[] = {{1, -1}, {-1, -1}};  // a pawn moving up strikes one rank up
constexpr Step knightSteps[] = {{1, 2}, {2, 1}, {2, -1}, {1, -2}, {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};
constexpr Step diagonalSteps[] = {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
constexpr Step straightSteps[] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};

template <std::size_t Count>
bool isOneOfSteps(int king, int square, const Step (&steps)[Count]) {
    for (const Step& step : steps) {
        // File and rank are tested separately so that a step cannot wrap round the board edge:
        // from square 7, one file to the right would otherwise give square 8.
        const int file = (king & 7) + step.file, rank = (king >> 3) + step.rank;
        if (file >= 0 && file < 8 && rank >= 0 && rank < 8 && square == file + 8 * rank) return true;
    }
    return false;
}

// Whether a man of this kind on the square would check the king at once, beyond any block.
bool givesContactCheck(int kind, int king, int square) {
    switch (kind) {
        case kindPawn:
            return isOneOfSteps(king, square, pawnStrikes);
        case kindKnight:
            return isOneOfSteps(king, square, knightSteps);
        case kindBishop:
            return isOneOfSteps(king, square, diagonalSteps);
        case kindRook:
            return isOneOfSteps(king, square, straightSteps);
        case kindQueen:
            return isOneOfSteps(king, square, diagonalSteps) || isOneOfSteps(king, square, straightSteps);
        // kindPawnAny ends here, so its set loses no square for giving check.
        default:
            return false;
    }
}

// Square b is already absent from its own set; a costs one more square only if it belongs to that
// set.
int openSquaresOf(int kind, int a, int b) {
    return indexSquareCounts[kind][b] - (indexSquareOrdinals[kind][b][a] != NOT_IN_SET);
}

// Running offsets of one combination of kinds (highest first) over the pairs of a frame; the
// entry after the last pair receives the total.
void buildOffsets(uint32_t* values, const detail::KingPairTable& pairs, int pairCount,
                  std::initializer_list<int> kinds) {
    uint64_t sum = 0;
    for (int a = 0; a < 64; ++a) {
        for (int b = 0; b < 64; ++b) {
            if (pairs[a][b] == noKingPair) continue;
            // The offset is stored before this pair's placements are added, so the first pair
            // visited gets 0. The sum runs in 64 bits, but the entries hold 32, so a combination's
            // total must fit in them.
            values[pairs[a][b]] = static_cast<uint32_t>(sum);
            // Like men are placed as a set, unlike kinds independently.
            uint64_t placements = 1;
            const int* kind = kinds.begin();
            while (kind != kinds.end()) {
                int alike = 1;
                // Like kinds must be adjacent to be counted as one set. For two rooks and a knight
                // with a on 0 and b on 63, each kind has 60 open squares, giving 1770 * 60 =
                // 106200 placements.
                while (kind + alike != kinds.end() && kind[alike] == *kind)
                    ++alike;
                placements *= binomial(openSquaresOf(*kind, a, b), alike);
                kind += alike;
            }
            sum += placements;
        }
    }
    values[pairCount] = static_cast<uint32_t>(sum);
}

void buildAllTables() {
    for (int kind = 0; kind < SQUARE_SET_KINDS; ++kind) {
        buildNonCheckingSquares(kind, indexSquareOrdinals[kind], indexSquareCounts[kind]);
    }
    const auto& pawnPairs = pawnKingPairIndex;
    const auto& piecePairs = kingPairIndex;
    // Pawns of any kind of set combine only with each other; pieces start at the knight.
    for (int k1 = 0; k1 < SQUARE_SET_KINDS; ++k1) {
        buildOffsets(pawnFrameOffsets1[k1], pawnPairs, PAWN_KING_PAIRS, {k1});
        if (k1 >= kindKnight) buildOffsets(pieceFrameOffsets1[k1], piecePairs, PIECE_KING_PAIRS, {k1});
        const int first = k1 == kindPawnAny ? kindPawnAny : kindPawn;
        // Only combinations in descending order of kind are filled; the others keep the zeros of
        // static storage.
        for (int k2 = first; k2 <= k1; ++k2) {
            buildOffsets(pawnFrameOffsets2[k1][k2], pawnPairs, PAWN_KING_PAIRS, {k1, k2});
            if (k2 >= kindKnight)
                buildOffsets(pieceFrameOffsets2[k1][k2], piecePairs, PIECE_KING_PAIRS, {k1, k2});
            for (int k3 = first; k3 <= k2; ++k3) {
                buildOffsets(pawnFrameOffsets3[k1][k2][k3], pawnPairs, PAWN_KING_PAIRS, {k1, k2, k3});
                // k3 is the lowest of the three kinds, so this one test keeps pawns out
                // altogether.
                if (k3 >= kindKnight) {
                    buildOffsets(pieceFrameOffsets3[k1][k2][k3], piecePairs, PIECE_KING_PAIRS, {k1, k2, k3});
                }
            }
        }
    }
}

}  // namespace

void buildNonCheckingSquares(int kind, uint8_t ordinals[64][64], uint8_t counts[64]) {
    const bool pawnSet = kind == kindPawnAny || kind == kindPawn;
    const int low = pawnSet ? FIRST_PAWN_SQUARE : 0;
    const int high = pawnSet ? LAST_PAWN_SQUARE : 63;
    for (int king = 0; king < 64; ++king) {
        int counter = 0;
        for (int square = 0; square < 64; ++square) {
            ordinals[king][square] = NOT_IN_SET;
            if (square < low || square > high || square == king || givesContactCheck(kind, king, square))
                continue;
            // For kindPawn and a king on 28, squares 19, 21 and 28 drop out: square 8 gets 0, 20
            // gets 11, 22 gets 12, and the count is 45.
            ordinals[king][square] = static_cast<uint8_t>(counter++);
        }
        counts[king] = static_cast<uint8_t>(counter);
    }
}

void buildEnumerationTables() {
    static std::once_flag built;
    // Concurrent callers wait here until the build has finished; later calls return at once.
    std::call_once(built, buildAllTables);
}

}  // namespace velmorant
