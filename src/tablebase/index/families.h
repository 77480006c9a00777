// The index rules of all 440 tables, instantiated from a table's name and the side to move. Two
// rules cover them all:
// - when the side to move has men, one offset operation counts them together with the king pair,
//   keeping them off the squares where they would check the other king at once, and the other
//   side's men follow as digits over the squares left for them (pawns over the pawn squares);
//   positions where the side to move can capture en passant are numbered after all others;
// - when the bare king is to move, the other side's pawns (any square of ranks 2-7) or else the
//   king pair lead, and its pieces follow over the free squares.
// The families of tables differ only in the order in which the other side's men are numbered, and
// in that the tables of two men each with pawns, when both sides hold the same men, read the second
// side to move as the first with the colours exchanged.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

#include "tablebase/index/enpassant.h"
#include "tablebase/index/framework.h"
#include "tablebase/index/tablename.h"
#include "tablebase/squarelists.h"

namespace velmorant {

namespace indexrules {

// Where the squares of a position go in the canonical frame of an index.
struct CanonicalFrame {
    int mask;
    bool transpose;

    int operator()(int square) const {
        square ^= mask;
        return transpose ? transposedSquare[square] : square;
    }
};

// Pawn tables: the side to move's king onto files a-d, and the first-named side's pawns moving up.
inline CanonicalFrame pawnFrameOf(int kingToMove, int coloursSwapped) {
    return {fileMirrorMask[kingToMove] ^ colourFlipMask[coloursSwapped & 1], false};
}

// Pawnless tables: the side to move's king into the a1-d1-d4 triangle, and, when it stands on the
// diagonal, the other king on or below it.
inline CanonicalFrame octantFrameOf(int kingToMove, int otherKing) {
    const int mask = octantMirrorMask[kingToMove];
    const int king = kingToMove ^ mask, other = otherKing ^ mask;
    const bool keep = inKingTriangle[king] && (offMainDiagonal[king] || onOrBelowMainDiagonal[other]);
    return {mask, !keep};
}

// A side's men reduced to its pieces (they come first in name order) or to its pawns, with the
// pawns' square set kind given.
constexpr TableSide piecesOf(TableSide men) {
    men.count = men.pieces();
    men.pawns = 0;
    return men;
}

constexpr TableSide pawnsOf(TableSide men, SquareSetKind pawnKind) {
    TableSide pawns;
    for (int i = men.pieces(); i < men.count; ++i) {
        pawns.kinds[pawns.count] = pawnKind;
        pawns.slots[pawns.count] = men.slots[i];
        ++pawns.count;
    }
    pawns.pawns = pawns.count;
    return pawns;
}

struct MenSquares {
    int squares[TABLE_MEN_PER_SIDE]{};
};

inline MenSquares placeMen(const TableSide& men, const TablebaseSquareList& list,
                           const CanonicalFrame& frame) {
    MenSquares placed;
    for (int i = 0; i < men.count; ++i)
        placed.squares[i] = frame(list[men.slots[i]]);
    return placed;
}

// The offset operation over a side's men, kinds in name order (highest first).
template <IndexFrame Frame, TableSide Men>
inline uint64_t offsetOfMen(int a, const MenSquares& men, int b) {
    const int* s = men.squares;
    if constexpr (Men.count == 1) {
        return offsetOnePiece<Frame, Men.kinds[0]>(a, s[0], b);
    } else if constexpr (Men.count == 2) {
        return offsetTwoPieces<Frame, Men.kinds[0], Men.kinds[1]>(a, s[0], s[1], b);
    } else {
        static_assert(Men.count == 3);
        return offsetThreePieces<Frame, Men.kinds[0], Men.kinds[1], Men.kinds[2]>(a, s[0], s[1], s[2], b);
    }
}

template <IndexFrame Frame, TableSide Men>
inline uint64_t totalOfMen() {
    if constexpr (Men.count == 1) {
        return offsetTotal<Frame, Men.kinds[0]>();
    } else if constexpr (Men.count == 2) {
        return offsetTotal<Frame, Men.kinds[0], Men.kinds[1]>();
    } else {
        return offsetTotal<Frame, Men.kinds[0], Men.kinds[1], Men.kinds[2]>();
    }
}

// Squares a group of men may not stand on; a man's rank is its place among the others.
struct Exclusions {
    int squares[12]{};
    int count = 0;

    void add(int square) { squares[count++] = square; }
    void add(const MenSquares& men, int from, int to) {
        for (int i = from; i < to; ++i)
            add(men.squares[i]);
    }
    int rankOf(int square) const {
        int below = 0;
        for (int i = 0; i < count; ++i)
            below += squares[i] < square;
        return square - below;
    }
};

// A group's value (like men combined in ascending order) and the number of values it can take.
struct Digit {
    uint64_t value;
    uint64_t radix;
};

inline Digit groupDigit(const MenSquares& men, int from, int to, const Exclusions& excluded, bool pawns) {
    constexpr int PAWN_SQUARES = 48, FIRST_PAWN_SQUARE = 8;
    const int base = pawns ? FIRST_PAWN_SQUARE : 0;
    const int open = (pawns ? PAWN_SQUARES : 64) - excluded.count;
    int ranks[3]{};
    for (int i = from; i < to; ++i)
        ranks[i - from] = excluded.rankOf(men.squares[i]) - base;
    switch (to - from) {
        case 1:
            return {static_cast<uint64_t>(ranks[0]), static_cast<uint64_t>(open)};
        case 2:
            return {detail::pairValue(ranks[0], ranks[1]), binomial(open, 2)};
        default:
            return {detail::tripleValue(ranks[0], ranks[1], ranks[2]), binomial(open, 3)};
    }
}

// The end of the group of like men that starts at entry from.
constexpr int groupEnd(const TableSide& men, int from) {
    int to = from + 1;
    while (to < men.count && men.kinds[to] == men.kinds[from])
        ++to;
    return to;
}

// The order in which the other side's men are numbered; each piece avoids the pieces numbered
// before it, while pawns avoid only the side to move's pawns.
enum class NumberingOrder {
    // Groups of like men in name order, pawns last; the first group is the most significant digit.
    nameOrder,
    // Single pieces before groups of like pieces, the digits still in name order.
    singlesFirst,
    // Pawns first, then the lower piece kind, then the higher; the first numbered is the most
    // significant digit.
    lowestKindFirst,
};

// Pawnless tables number single pieces first; the tables of two men each with pawns start from the
// pawns; the other pawn tables keep the name order. The first two orders part only where a pair
// comes before a single piece in the name: "krrnkp" ranks the rooks before the knight, "krrnkq"
// the knight before the rooks.
constexpr NumberingOrder numberingOrderOf(const TableMaterial& material) {
    if (!material.hasPawns) return NumberingOrder::singlesFirst;
    if (material.sides[0].count == 2 && material.sides[1].count == 2) return NumberingOrder::lowestKindFirst;
    return NumberingOrder::nameOrder;
}

// A side's groups of like men, group g holding men [from[g], to[g]) in name order, with the order
// in which they are numbered and the order of their digits.
struct MenGroups {
    int count = 0;
    int from[TABLE_MEN_PER_SIDE]{};
    int to[TABLE_MEN_PER_SIDE]{};
    int numbered[TABLE_MEN_PER_SIDE]{};
    int significance[TABLE_MEN_PER_SIDE]{};  // the most significant digit first
};

constexpr MenGroups groupsOf(const TableSide& men, NumberingOrder order) {
    MenGroups groups;
    for (int from = 0; from < men.count; from = groupEnd(men, from)) {
        groups.from[groups.count] = from;
        groups.to[groups.count] = groupEnd(men, from);
        ++groups.count;
    }
    int next = 0;
    if (order == NumberingOrder::singlesFirst) {
        for (int alone = 1; alone >= 0; --alone) {
            for (int g = 0; g < groups.count; ++g) {
                if ((groups.to[g] - groups.from[g] == 1) == (alone == 1)) groups.numbered[next++] = g;
            }
        }
    } else {
        for (int g = 0; g < groups.count; ++g)
            groups.numbered[next++] = order == NumberingOrder::lowestKindFirst ? groups.count - 1 - g : g;
    }
    for (int g = 0; g < groups.count; ++g) {
        groups.significance[g] = order == NumberingOrder::lowestKindFirst ? groups.numbered[g] : g;
    }
    return groups;
}

// The other side's men as digits: piece groups avoid the kings, the men of the side to move, the
// other side's pawns, the pieces numbered before them and any extra squares; the pawn group, when
// it is counted here, avoids only the side to move's pawns.
template <TableSide Mover, TableSide Other, NumberingOrder Order>
inline Digit otherSideDigits(int kingToMove, int otherKing, const MenSquares& mover, const MenSquares& other,
                             const Exclusions& extra, bool withPawns) {
    constexpr MenGroups groups = groupsOf(Other, Order);
    Exclusions pieceSquares = extra;
    pieceSquares.add(kingToMove);
    pieceSquares.add(otherKing);
    pieceSquares.add(mover, 0, Mover.count);
    pieceSquares.add(other, Other.pieces(), Other.count);
    Exclusions pawnSquares;
    pawnSquares.add(mover, Mover.pieces(), Mover.count);
    Digit digits[TABLE_MEN_PER_SIDE]{};
    for (int i = 0; i < groups.count; ++i) {
        const int g = groups.numbered[i];
        const int from = groups.from[g], to = groups.to[g];
        if (from >= Other.pieces()) {
            digits[g] = withPawns ? groupDigit(other, from, to, pawnSquares, true) : Digit{0, 1};
        } else {
            digits[g] = groupDigit(other, from, to, pieceSquares, false);
            pieceSquares.add(other, from, to);
        }
    }
    Digit total{0, 1};
    for (int i = 0; i < groups.count; ++i) {
        const Digit& digit = digits[groups.significance[i]];
        total = {total.value * digit.radix + digit.value, total.radix * digit.radix};
    }
    return total;
}

// Codes of an en passant capture with the pawns it leaves, by the pawns of the first-named and the
// second-named side.
template <int FirstPawns, int SecondPawns>
constexpr uint64_t enPassantCodeRange() {
    constexpr int left = FirstPawns + SecondPawns - 2;
    if constexpr (left == 0) {
        return EN_PASSANT_CAPTURES;
    } else if constexpr (left == 1) {
        return EN_PASSANT_CODES_ONE_PAWN;
    } else {
        return FirstPawns == SecondPawns ? EN_PASSANT_CODES_ONE_EACH : EN_PASSANT_CODES_TWO_PAWNS;
    }
}

template <int Count>
inline std::array<int, Count> ascending(const int* squares) {
    std::array<int, Count> sorted{};
    for (int i = 0; i < Count; ++i)
        sorted[i] = squares[i];
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}

// The code of the capture: p are the pawns of the side to move, q those of the other side.
template <int Side, int MoverPawns, int OtherPawns>
inline uint64_t enPassantCode(const int* p, const int* q, int ep) {
    if constexpr (Side == 0) {
        if constexpr (MoverPawns == 1 && OtherPawns == 1) {
            return calcEnPassantCodeW1(p[0], q[0], ep);
        } else if constexpr (MoverPawns == 2 && OtherPawns == 1) {
            return calcEnPassantCodeW2(p[0], p[1], q[0], ep);
        } else if constexpr (MoverPawns == 3 && OtherPawns == 1) {
            return calcEnPassantCodeW3(p[0], p[1], p[2], q[0], ep);
        } else if constexpr (MoverPawns == 1 && OtherPawns == 2) {
            return calcEnPassantCodeW1v2(p[0], q[0], q[1], ep);
        } else {
            static_assert(MoverPawns == 2 && OtherPawns == 2);
            return calcEnPassantCodeW2v2(p[0], p[1], q[0], q[1], ep);
        }
    } else if constexpr (MoverPawns == 1 && OtherPawns == 1) {
        return calcEnPassantCodeB1(q[0], p[0], ep);
    } else if constexpr (MoverPawns == 1 && OtherPawns == 2) {
        const auto [low, high] = ascending<2>(q);
        return calcEnPassantCodeB2(low, high, p[0], ep);
    } else if constexpr (MoverPawns == 1 && OtherPawns == 3) {
        const auto [low, middle, high] = ascending<3>(q);
        return calcEnPassantCodeB3(low, middle, high, p[0], ep);
    } else {
        static_assert(MoverPawns == 2 && OtherPawns == 1);
        return calcEnPassantCodeB1v2(q[0], p[0], p[1], ep);
    }
}

// A position where the side to move can capture en passant, numbered after the normal positions:
// the side to move's pieces with the king pair (or the king pair alone), the other side's pieces
// over the squares the double step left free, then the code of the capture and the pawns it leaves.
// The pawn frame serves both sides to move here.
template <int Side, TableSide Mover, TableSide Other, NumberingOrder Order>
inline uint64_t enPassantIndex(int kingToMove, int otherKing, const MenSquares& mover,
                               const MenSquares& other, int ep, uint64_t normalPositions) {
    uint64_t leading = static_cast<uint64_t>(pawnKingPairIndex[kingToMove][otherKing]);
    if constexpr (Mover.pieces() > 0) {
        leading = offsetOfMen<IndexFrame::pawn, piecesOf(Mover)>(kingToMove, mover, otherKing);
    }
    // The pawn that has just moved passed ep and left its start square: both are empty.
    Exclusions passed;
    passed.add(ep);
    passed.add(Side == 0 ? ep + 8 : ep - 8);
    const Digit pieces =
        otherSideDigits<Mover, Other, Order>(kingToMove, otherKing, mover, other, passed, false);
    constexpr uint64_t codes = Side == 0 ? enPassantCodeRange<Mover.pawns, Other.pawns>()
                                         : enPassantCodeRange<Other.pawns, Mover.pawns>();
    const uint64_t code = enPassantCode<Side, Mover.pawns, Other.pawns>(mover.squares + Mover.pieces(),
                                                                        other.squares + Other.pieces(), ep);
    return normalPositions + (leading * pieces.radix + pieces.value) * codes + code;
}

// The side to move has men.
template <TableName Name, int Side>
uint64_t indexWithMenToMove(const TablebaseSquareList& first, const TablebaseSquareList& second, int ep,
                            int coloursSwapped) {
    constexpr TableMaterial material = parseTableName(Name.view());
    constexpr TableSide Mover = material.sides[Side];
    constexpr TableSide Other = material.sides[1 - Side];
    constexpr NumberingOrder order = numberingOrderOf(material);
    constexpr IndexFrame frame = !material.hasPawns             ? IndexFrame::piece
                                 : Side == 1 && Mover.pawns > 0 ? IndexFrame::flippedPawn
                                                                : IndexFrame::pawn;
    const TablebaseSquareList& moverList = Side == 0 ? first : second;
    const TablebaseSquareList& otherList = Side == 0 ? second : first;
    const CanonicalFrame canonical = material.hasPawns
                                         ? pawnFrameOf(moverList[KING_SLOT], coloursSwapped)
                                         : octantFrameOf(moverList[KING_SLOT], otherList[KING_SLOT]);
    const int kingToMove = canonical(moverList[KING_SLOT]);
    const int otherKing = canonical(otherList[KING_SLOT]);
    const MenSquares mover = placeMen(Mover, moverList, canonical);
    const MenSquares other = placeMen(Other, otherList, canonical);
    const Digit digits = otherSideDigits<Mover, Other, order>(kingToMove, otherKing, mover, other, {}, true);

    if constexpr (material.pawnsOnBothSides) {
        if (ep != NO_EN_PASSANT) {
            const uint64_t normalPositions = totalOfMen<frame, Mover>() * digits.radix;
            return enPassantIndex<Side, Mover, Other, order>(kingToMove, otherKing, mover, other,
                                                             canonical(ep), normalPositions);
        }
    }
    return offsetOfMen<frame, Mover>(kingToMove, mover, otherKing) * digits.radix + digits.value;
}

// Both sides hold the same men: one file serves both sides to move, and the second side to move is
// read as the first with the colours exchanged.
template <TableName Name>
uint64_t indexWithSidesExchanged(const TablebaseSquareList& first, const TablebaseSquareList& second, int ep,
                                 int coloursSwapped) {
    return indexWithMenToMove<Name, 0>(second, first, ep, coloursSwapped ^ 1);
}

// The bare king is to move: it may stand in check and gives none, so the other side's men may
// stand on any free square.
template <TableName Name, int Side>
uint64_t indexWithBareKingToMove(const TablebaseSquareList& first, const TablebaseSquareList& second, int,
                                 int coloursSwapped) {
    constexpr TableMaterial material = parseTableName(Name.view());
    constexpr TableSide Bare = material.sides[Side];
    constexpr TableSide Men = material.sides[1 - Side];
    const TablebaseSquareList& bareList = Side == 0 ? first : second;
    const TablebaseSquareList& menList = Side == 0 ? second : first;
    const CanonicalFrame canonical = material.hasPawns
                                         ? pawnFrameOf(bareList[KING_SLOT], coloursSwapped)
                                         : octantFrameOf(bareList[KING_SLOT], menList[KING_SLOT]);
    const int bareKing = canonical(bareList[KING_SLOT]);
    const int otherKing = canonical(menList[KING_SLOT]);
    const MenSquares men = placeMen(Men, menList, canonical);

    uint64_t leading;
    if constexpr (Men.pawns > 0) {
        constexpr TableSide Pawns = pawnsOf(Men, kindPawnAny);
        MenSquares pawns;
        for (int i = 0; i < Pawns.count; ++i)
            pawns.squares[i] = men.squares[Men.pieces() + i];
        leading = offsetOfMen<IndexFrame::flippedPawn, Pawns>(bareKing, pawns, otherKing);
    } else {
        leading = static_cast<uint64_t>(kingPairIndex[bareKing][otherKing]);
    }
    const Digit pieces = otherSideDigits<Bare, Men, numberingOrderOf(material)>(bareKing, otherKing,
                                                                                MenSquares{}, men, {}, false);
    return leading * pieces.radix + pieces.value;
}

}  // namespace indexrules

// The index function of a table half. Of the tables whose sides hold the same men, those of two
// men each with pawns keep one file (the king and pawn each keeps a file per side to move, and the
// pawnless rule reads both sides alike by itself).
template <TableName Name, int Side>
constexpr TablebaseIndexFunction tableIndexFunction() {
    constexpr TableMaterial material = parseTableName(Name.view());
    if constexpr (material.sides[Side].count == 0) {
        return &indexrules::indexWithBareKingToMove<Name, Side>;
    } else if constexpr (Side == 1 && material.sidesAlike && material.hasPawns &&
                         material.sides[1].count == 2) {
        return &indexrules::indexWithSidesExchanged<Name>;
    } else {
        return &indexrules::indexWithMenToMove<Name, Side>;
    }
}

}  // namespace velmorant
