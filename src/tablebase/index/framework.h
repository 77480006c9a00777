// The shared pieces of every table index: the symmetry masks that bring a position into its
// canonical frame, the numbering of king pairs, the sets of squares a man may stand on beside the
// king it must not check, and the running offsets over king pairs that let an index be computed
// from a few lookups. All of it is part of the table file format: an index that differs in one
// rule reads another position's value.
//
// The masks and king-pair numbers are program data; the square sets and offsets are built once by
// buildEnumerationTables and read-only afterwards, so any thread may compute indexes.
#pragma once

#include <array>
#include <cstdint>
#include <utility>

namespace velmorant {

// Kinds of square sets. The two pawn kinds cover ranks 2 to 7; kindPawnAny keeps every such
// square but the king's own, the others also drop the squares from which a man of that kind would
// check the king at once (a slider further away can be blocked, so only contact checks count).
enum SquareSetKind : int {
    kindPawnAny = 0,
    kindPawn = 1,
    kindKnight = 2,
    kindBishop = 3,
    kindRook = 4,
    kindQueen = 5,
};
constexpr int SQUARE_SET_KINDS = 6;

// The frames in which the offsets count: pawn tables number king pairs with the side to move's
// king on files a-d, pawnless tables with it in the a1-d1-d4 triangle; the flipped pawn frame is
// the pawn frame seen from the other side of the board, for a second-named side whose pawns move
// down.
enum class IndexFrame { pawn, flippedPawn, piece };

constexpr int16_t noKingPair = 4000;
constexpr int PIECE_KING_PAIRS = 462;
constexpr int PAWN_KING_PAIRS = 1806;

// ---- Program data ----

namespace detail {

template <typename T, typename Rule>
constexpr std::array<T, 64> squareTable(Rule rule) {
    std::array<T, 64> table{};
    for (int square = 0; square < 64; ++square)
        table[square] = static_cast<T>(rule(square & 7, square >> 3));
    return table;
}

constexpr bool kingsTouch(int a, int b) {
    const int fileDistance = (a & 7) > (b & 7) ? (a & 7) - (b & 7) : (b & 7) - (a & 7);
    const int rankDistance = (a >> 3) > (b >> 3) ? (a >> 3) - (b >> 3) : (b >> 3) - (a >> 3);
    return fileDistance <= 1 && rankDistance <= 1;
}

using KingPairTable = std::array<std::array<int16_t, 64>, 64>;

// Pawnless tables: the first king on the ten triangle squares, the second anywhere not touching
// it; with the first king on the diagonal the second stays on or below it.
constexpr KingPairTable buildKingPairIndex() {
    KingPairTable table{};
    for (auto& row : table)
        row.fill(noKingPair);
    int pair = 0;
    for (int a = 0; a < 64; ++a) {
        const int file = a & 7, rank = a >> 3;
        if (file > 3 || rank > file) continue;
        for (int b = 0; b < 64; ++b) {
            if (kingsTouch(a, b)) continue;
            if (rank == file && (b >> 3) > (b & 7)) continue;
            table[a][b] = static_cast<int16_t>(pair++);
        }
    }
    return table;
}

// Pawn tables: the first king on files a-d, the second anywhere not touching it.
constexpr KingPairTable buildPawnKingPairIndex() {
    KingPairTable table{};
    for (auto& row : table)
        row.fill(noKingPair);
    int pair = 0;
    for (int a = 0; a < 64; ++a) {
        if ((a & 7) > 3) continue;
        for (int b = 0; b < 64; ++b) {
            if (!kingsTouch(a, b)) table[a][b] = static_cast<int16_t>(pair++);
        }
    }
    return table;
}

}  // namespace detail

inline constexpr std::array<int, 64> fileMirrorMask =
    detail::squareTable<int>([](int file, int) { return file >= 4 ? 7 : 0; });
inline constexpr std::array<int, 64> octantMirrorMask =
    detail::squareTable<int>([](int file, int rank) { return (file >= 4 ? 7 : 0) | (rank >= 4 ? 56 : 0); });
inline constexpr std::array<uint8_t, 64> inKingTriangle =
    detail::squareTable<uint8_t>([](int file, int rank) { return file <= 3 && rank <= file; });
inline constexpr std::array<uint8_t, 64> offMainDiagonal =
    detail::squareTable<uint8_t>([](int file, int rank) { return rank != file; });
inline constexpr std::array<uint8_t, 64> onOrBelowMainDiagonal =
    detail::squareTable<uint8_t>([](int file, int rank) { return file >= rank; });
inline constexpr std::array<int, 64> transposedSquare =
    detail::squareTable<int>([](int file, int rank) { return 8 * file + rank; });
inline constexpr std::array<int, 2> colourFlipMask = {0, 56};

inline constexpr detail::KingPairTable kingPairIndex = detail::buildKingPairIndex();
inline constexpr detail::KingPairTable pawnKingPairIndex = detail::buildPawnKingPairIndex();

// ---- Built tables ----

constexpr uint8_t NOT_IN_SET = 255;

// [kind][king][square]: the square's place in the kind's set for that king, NOT_IN_SET outside it.
extern uint8_t indexSquareOrdinals[SQUARE_SET_KINDS][64][64];
// [kind][king]: the size of that set.
extern uint8_t indexSquareCounts[SQUARE_SET_KINDS][64];

// Placements of the men summed over all earlier king pairs of the frame, by kinds (highest kind
// first) and pair; the entry one past the last pair holds the total, so that a pair that is not
// counted reads in bounds and lands beyond every table's entries.
extern uint32_t pawnFrameOffsets1[SQUARE_SET_KINDS][PAWN_KING_PAIRS + 1];
extern uint32_t pieceFrameOffsets1[SQUARE_SET_KINDS][PIECE_KING_PAIRS + 1];
extern uint32_t pawnFrameOffsets2[SQUARE_SET_KINDS][SQUARE_SET_KINDS][PAWN_KING_PAIRS + 1];
extern uint32_t pieceFrameOffsets2[SQUARE_SET_KINDS][SQUARE_SET_KINDS][PIECE_KING_PAIRS + 1];
extern uint32_t pawnFrameOffsets3[SQUARE_SET_KINDS][SQUARE_SET_KINDS][SQUARE_SET_KINDS][PAWN_KING_PAIRS + 1];
extern uint32_t pieceFrameOffsets3[SQUARE_SET_KINDS][SQUARE_SET_KINDS][SQUARE_SET_KINDS]
                                  [PIECE_KING_PAIRS + 1];

// Builds the square sets and all offsets once; later calls return at once. Safe from any thread.
void buildEnumerationTables();

// Fills the ordinals and counts of one kind's sets.
void buildNonCheckingSquares(int kind, uint8_t ordinals[64][64], uint8_t counts[64]);

// ---- Offset operations ----

constexpr uint64_t binomial(uint64_t n, int k) {
    uint64_t result = 1;
    for (int i = 0; i < k; ++i) {
        if (n < static_cast<uint64_t>(k)) return 0;
        result = result * (n - i) / (i + 1);
    }
    return result;
}

namespace detail {

// n_K(a, b): squares open to a man of kind K beside king b, the first king a taken away.
template <int Kind>
inline int openSquares(int a, int b) {
    return indexSquareCounts[Kind][b] - (indexSquareOrdinals[Kind][b][a] != NOT_IN_SET);
}

// o_K(a, b, s): the place of s among those squares.
template <int Kind>
inline int squareOrdinal(int a, int b, int s) {
    return indexSquareOrdinals[Kind][b][s] - (indexSquareOrdinals[Kind][b][a] != NOT_IN_SET && a < s);
}

// Two like men: the lower place plus the pairs below the higher one.
inline uint64_t pairValue(int x, int y) {
    const int low = x < y ? x : y, high = x < y ? y : x;
    return static_cast<uint64_t>(low) + binomial(high, 2);
}

inline uint64_t tripleValue(int x, int y, int z) {
    int low = x, middle = y, high = z;
    if (low > middle) std::swap(low, middle);
    if (middle > high) std::swap(middle, high);
    if (low > middle) std::swap(low, middle);
    return static_cast<uint64_t>(low) + binomial(middle, 2) + binomial(high, 3);
}

template <IndexFrame Frame>
inline int framePair(int a, int b) {
    const int pair = Frame == IndexFrame::piece ? kingPairIndex[a][b] : pawnKingPairIndex[a][b];
    if (pair != noKingPair) return pair;
    return Frame == IndexFrame::piece ? PIECE_KING_PAIRS : PAWN_KING_PAIRS;
}

template <IndexFrame Frame>
constexpr int frameSquare(int square) {
    return Frame == IndexFrame::flippedPawn ? square ^ 56 : square;
}

}  // namespace detail

// One man of kind K: a is the side to move's king, b the king whose square sets apply.
template <IndexFrame Frame, int K>
inline uint64_t offsetOnePiece(int a, int s, int b) {
    a = detail::frameSquare<Frame>(a), s = detail::frameSquare<Frame>(s), b = detail::frameSquare<Frame>(b);
    const int pair = detail::framePair<Frame>(a, b);
    const uint64_t offset =
        Frame == IndexFrame::piece ? pieceFrameOffsets1[K][pair] : pawnFrameOffsets1[K][pair];
    return offset + detail::squareOrdinal<K>(a, b, s);
}

// Two men, kinds K1 >= K2; unlike kinds make the higher kind the high digit.
template <IndexFrame Frame, int K1, int K2>
inline uint64_t offsetTwoPieces(int a, int s1, int s2, int b) {
    static_assert(K1 >= K2);
    a = detail::frameSquare<Frame>(a), b = detail::frameSquare<Frame>(b);
    s1 = detail::frameSquare<Frame>(s1), s2 = detail::frameSquare<Frame>(s2);
    const int pair = detail::framePair<Frame>(a, b);
    const uint64_t offset =
        Frame == IndexFrame::piece ? pieceFrameOffsets2[K1][K2][pair] : pawnFrameOffsets2[K1][K2][pair];
    const int o1 = detail::squareOrdinal<K1>(a, b, s1), o2 = detail::squareOrdinal<K2>(a, b, s2);
    if constexpr (K1 == K2) {
        return offset + detail::pairValue(o1, o2);
    } else {
        return offset + static_cast<uint64_t>(o1) * detail::openSquares<K2>(a, b) + o2;
    }
}

// Three men, kinds K1 >= K2 >= K3; a like pair is always the high digit, three unlike kinds run
// from the highest kind down.
template <IndexFrame Frame, int K1, int K2, int K3>
inline uint64_t offsetThreePieces(int a, int s1, int s2, int s3, int b) {
    static_assert(K1 >= K2 && K2 >= K3);
    a = detail::frameSquare<Frame>(a), b = detail::frameSquare<Frame>(b);
    s1 = detail::frameSquare<Frame>(s1), s2 = detail::frameSquare<Frame>(s2),
    s3 = detail::frameSquare<Frame>(s3);
    const int pair = detail::framePair<Frame>(a, b);
    const uint64_t offset = Frame == IndexFrame::piece ? pieceFrameOffsets3[K1][K2][K3][pair]
                                                       : pawnFrameOffsets3[K1][K2][K3][pair];
    const int o1 = detail::squareOrdinal<K1>(a, b, s1), o2 = detail::squareOrdinal<K2>(a, b, s2),
              o3 = detail::squareOrdinal<K3>(a, b, s3);
    if constexpr (K1 == K2 && K2 == K3) {
        return offset + detail::tripleValue(o1, o2, o3);
    } else if constexpr (K1 == K2) {
        return offset + o3 + detail::openSquares<K3>(a, b) * detail::pairValue(o1, o2);
    } else if constexpr (K2 == K3) {
        return offset + o1 + detail::openSquares<K1>(a, b) * detail::pairValue(o2, o3);
    } else {
        return offset + o3 +
               static_cast<uint64_t>(detail::openSquares<K3>(a, b)) *
                   (o2 + static_cast<uint64_t>(o1) * detail::openSquares<K2>(a, b));
    }
}

// The totals of the offset operations: placements of the men over all king pairs of a frame (the
// flipped pawn frame shares the pawn frame's totals).
inline uint64_t pawnFrameTotal1(int k) {
    return pawnFrameOffsets1[k][PAWN_KING_PAIRS];
}
inline uint64_t pieceFrameTotal1(int k) {
    return pieceFrameOffsets1[k][PIECE_KING_PAIRS];
}
inline uint64_t pawnFrameTotal2(int k1, int k2) {
    return pawnFrameOffsets2[k1][k2][PAWN_KING_PAIRS];
}
inline uint64_t pieceFrameTotal2(int k1, int k2) {
    return pieceFrameOffsets2[k1][k2][PIECE_KING_PAIRS];
}
inline uint64_t pawnFrameTotal3(int k1, int k2, int k3) {
    return pawnFrameOffsets3[k1][k2][k3][PAWN_KING_PAIRS];
}
inline uint64_t pieceFrameTotal3(int k1, int k2, int k3) {
    return pieceFrameOffsets3[k1][k2][k3][PIECE_KING_PAIRS];
}

template <IndexFrame Frame, int... Kinds>
inline uint64_t offsetTotal() {
    constexpr int kinds[] = {Kinds...};
    constexpr bool piece = Frame == IndexFrame::piece;
    if constexpr (sizeof...(Kinds) == 1) {
        return piece ? pieceFrameTotal1(kinds[0]) : pawnFrameTotal1(kinds[0]);
    } else if constexpr (sizeof...(Kinds) == 2) {
        return piece ? pieceFrameTotal2(kinds[0], kinds[1]) : pawnFrameTotal2(kinds[0], kinds[1]);
    } else {
        return piece ? pieceFrameTotal3(kinds[0], kinds[1], kinds[2])
                     : pawnFrameTotal3(kinds[0], kinds[1], kinds[2]);
    }
}

}  // namespace velmorant
