// The index rules of the tables of three to five men, instantiated from a table's name and the
// side to move. Two rules cover them all:
// - when the side to move has men, one offset operation counts them together with the king pair,
//   keeping them off the squares where they would check the other king at once, and the other
//   side's men follow as digits over the squares left for them (pawns over the pawn squares);
//   positions where the side to move can capture en passant are numbered after all others;
// - when the bare king is to move, the other side's pawns (any square of ranks 2-7) or else the
//   king pair lead, and its pieces follow over the free squares.
#pragma once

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

// The other side's men as digits, first group most significant: piece groups avoid the kings, the
// men of the side to move, the other side's pawns, earlier piece groups and any extra squares;
// the pawn group avoids only the side to move's pawns.
template <TableSide Mover, TableSide Other>
inline Digit otherSideDigits(int kingToMove, int otherKing, const MenSquares& mover, const MenSquares& other,
                             const Exclusions& extra, bool withPawns) {
    Digit total{0, 1};
    Exclusions pieceSquares = extra;
    pieceSquares.add(kingToMove);
    pieceSquares.add(otherKing);
    pieceSquares.add(mover, 0, Mover.count);
    pieceSquares.add(other, Other.pieces(), Other.count);
    for (int from = 0; from < Other.count;) {
        const int to = groupEnd(Other, from);
        Digit digit;
        if (from >= Other.pieces()) {
            if (!withPawns) break;
            Exclusions pawnSquares;
            pawnSquares.add(mover, Mover.pieces(), Mover.count);
            digit = groupDigit(other, from, to, pawnSquares, true);
        } else {
            digit = groupDigit(other, from, to, pieceSquares, false);
            pieceSquares.add(other, from, to);
        }
        total = {total.value * digit.radix + digit.value, total.radix * digit.radix};
        from = to;
    }
    return total;
}

// Codes of the en passant captures by the side to move's pawns, with the pawns it leaves.
template <int Pawns>
constexpr uint64_t enPassantCodeRange() {
    return Pawns == 1   ? EN_PASSANT_CAPTURES
           : Pawns == 2 ? EN_PASSANT_CODES_ONE_PAWN
                        : EN_PASSANT_CODES_TWO_PAWNS;
}

// The side to move has men.
template <TableName Name, int Side>
uint64_t indexWithMenToMove(const TablebaseSquareList& first, const TablebaseSquareList& second, int ep,
                            int coloursSwapped) {
    constexpr TableMaterial material = parseTableName(Name.view());
    constexpr TableSide Mover = material.sides[Side];
    constexpr TableSide Other = material.sides[1 - Side];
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

    if constexpr (material.pawnsOnBothSides) {
        if (ep != NO_EN_PASSANT) {
            const int epSquare = canonical(ep);
            const uint64_t normal =
                totalOfMen<frame, Mover>() *
                otherSideDigits<Mover, Other>(kingToMove, otherKing, mover, other, {}, true).radix;
            const uint64_t kingPair = static_cast<uint64_t>(pawnKingPairIndex[kingToMove][otherKing]);
            const int* p = mover.squares + Mover.pieces();
            const int* q = other.squares + Other.pieces();
            if constexpr (Side == 0) {
                // The second-named side's lone pawn has just moved two squares.
                static_assert(Other.count == 1 && Other.pawns == 1);
                constexpr uint64_t codes = enPassantCodeRange<Mover.pawns>();
                uint64_t leading = kingPair;
                if constexpr (Mover.pieces() > 0) {
                    leading = offsetOfMen<IndexFrame::pawn, piecesOf(Mover)>(kingToMove, mover, otherKing);
                }
                uint64_t code;
                if constexpr (Mover.pawns == 1) {
                    code = calcEnPassantCodeW1(p[0], q[0], epSquare);
                } else if constexpr (Mover.pawns == 2) {
                    code = calcEnPassantCodeW2(p[0], p[1], q[0], epSquare);
                } else {
                    code = calcEnPassantCodeW3(p[0], p[1], p[2], q[0], epSquare);
                }
                return normal + leading * codes + code;
            } else {
                // A first-named pawn has just moved two squares past the lone pawn of the side to move.
                static_assert(Mover.count == 1 && Mover.pawns == 1);
                constexpr uint64_t codes = enPassantCodeRange<Other.pawns>();
                Exclusions passed;
                passed.add(epSquare);
                passed.add(epSquare - 8);
                const Digit pieces =
                    otherSideDigits<Mover, Other>(kingToMove, otherKing, mover, other, passed, false);
                uint64_t code;
                if constexpr (Other.pawns == 1) {
                    code = calcEnPassantCodeB1(q[0], p[0], epSquare);
                } else if constexpr (Other.pawns == 2) {
                    code = calcEnPassantCodeB2(q[0] < q[1] ? q[0] : q[1], q[0] < q[1] ? q[1] : q[0], p[0],
                                               epSquare);
                } else {
                    int low = q[0], middle = q[1], high = q[2];
                    if (low > middle) std::swap(low, middle);
                    if (middle > high) std::swap(middle, high);
                    if (low > middle) std::swap(low, middle);
                    code = calcEnPassantCodeB3(low, middle, high, p[0], epSquare);
                }
                return normal + kingPair * (codes * pieces.radix) + pieces.value * codes + code;
            }
        }
    }

    const uint64_t leading = offsetOfMen<frame, Mover>(kingToMove, mover, otherKing);
    const Digit digits = otherSideDigits<Mover, Other>(kingToMove, otherKing, mover, other, {}, true);
    return leading * digits.radix + digits.value;
}

// The bare king is to move: it may stand in check and gives none, so the other side's men may
// stand on any free square.
template <TableName Name, int Side>
uint64_t indexWithBareKingToMove(const TablebaseSquareList& first, const TablebaseSquareList& second, int,
                                 int coloursSwapped) {
    constexpr TableMaterial material = parseTableName(Name.view());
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

    // Single pieces in name order, each avoiding the kings, the pawns and the singles before it;
    // a group of like pieces avoids every single piece. The digits run in name order.
    Exclusions taken;
    taken.add(bareKing);
    taken.add(otherKing);
    taken.add(men, Men.pieces(), Men.count);
    Digit groupDigits[TABLE_MEN_PER_SIDE]{};
    for (int from = 0; from < Men.pieces();) {
        const int to = groupEnd(Men, from);
        if (to - from == 1) {
            groupDigits[from] = groupDigit(men, from, to, taken, false);
            taken.add(men.squares[from]);
        }
        from = to;
    }
    for (int from = 0; from < Men.pieces();) {
        const int to = groupEnd(Men, from);
        if (to - from > 1) groupDigits[from] = groupDigit(men, from, to, taken, false);
        from = to;
    }
    Digit total{0, 1};
    for (int from = 0; from < Men.pieces();) {
        const int to = groupEnd(Men, from);
        total = {total.value * groupDigits[from].radix + groupDigits[from].value,
                 total.radix * groupDigits[from].radix};
        from = to;
    }
    return leading * total.radix + total.value;
}

}  // namespace indexrules

// The index function of a table half, or null where the table's family is not built (six men).
template <TableName Name, int Side>
constexpr TablebaseIndexFunction tableIndexFunction() {
    constexpr TableMaterial material = parseTableName(Name.view());
    constexpr int men = 2 + material.sides[0].count + material.sides[1].count;
    if constexpr (men > 5) {
        return nullptr;
    } else if constexpr (material.sides[Side].count == 0) {
        return &indexrules::indexWithBareKingToMove<Name, Side>;
    } else {
        return &indexrules::indexWithMenToMove<Name, Side>;
    }
}

}  // namespace velmorant
