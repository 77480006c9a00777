#include "evaluation/bitbase.h"

#include <gtest/gtest.h>

#include <initializer_list>

#include "board/attacks.h"
#include "board/bitboard.h"
#include "evaluation/evaluate.h"
#include "support/positions.h"

namespace velmorant {
namespace {

using testing::positionFromFen;

int entryAt(int bit) {
    return static_cast<int>((kpkpBitbase[bit / 64] >> (bit % 64)) & 3);
}

// The result of a position for the side to move, as the probe reads it.
TEST(KpkpBitbase, KnownResults) {
    struct Case {
        const char* fen;
        int value;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"3k4/8/3K4/3P4/8/8/8/8 w - - 0 1", KPKP_WIN_VALUE},
             {"3k4/8/3K4/3P4/8/8/8/8 b - - 0 1", -KPKP_WIN_VALUE},
             {"8/3k4/8/3K4/3P4/8/8/8 w - - 0 1", KPKP_DRAW_VALUE},
             {"8/3k4/8/3K4/3P4/8/8/8 b - - 0 1", -KPKP_WIN_VALUE},
             {"7k/8/7K/7P/8/8/8/8 w - - 0 1", KPKP_DRAW_VALUE},
             {"4k3/4p3/8/8/8/8/4P3/4K3 w - - 0 1", KPKP_DRAW_VALUE},
             // Kings alone are marked won, so that only what the pawns decide reads as drawn.
             {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", KPKP_WIN_VALUE},
             // Black queens long before White's king arrives.
             {"8/8/8/8/8/8/6p1/K6k w - - 0 1", -KPKP_WIN_VALUE},
         }) {
        EXPECT_EQ(probeKpkpBitbase(positionFromFen(c.fen)), c.value) << c.fen;
    }
}

// The counts of king and pawn against king, White to move: every legal placement is won or drawn,
// and the illegal ones hold 0.
TEST(KpkpBitbase, KingAndPawnAgainstKingCounts) {
    int legal = 0, wins = 0, draws = 0, illegalNonZero = 0;
    for (Square whiteKing = 0; whiteKing < 64; ++whiteKing) {
        if (fileOf(whiteKing) > 3) continue;
        for (Square blackKing = 0; blackKing < 64; ++blackKing) {
            for (Square pawn = A2; pawn <= H7; ++pawn) {
                const int entry = entryAt(getKpkpEntryBit(whiteKing, blackKing, pawn, KPKP_NO_PAWN));
                const bool isLegal = whiteKing != blackKing && whiteKing != pawn && blackKing != pawn &&
                                     squareDistance[whiteKing][blackKing] > 1 &&
                                     !(pieceAttacks[WHITE_PAWN][pawn] & squareBits[blackKing]);
                if (!isLegal) {
                    illegalNonZero += entry != KPKP_DRAW;
                    continue;
                }
                ++legal;
                wins += entry == KPKP_WIN;
                draws += entry == KPKP_DRAW;
            }
        }
    }
    EXPECT_EQ(legal, 81664);
    EXPECT_EQ(wins, 62480);
    EXPECT_EQ(draws, 19184);
    EXPECT_EQ(illegalNonZero, 0);
}

// A position reads the entry of its file-mirrored twin and of its colour-exchanged, rank-mirrored
// twin with the other side to move.
TEST(KpkpBitbase, MirroredTwinsShareTheirEntry) {
    for (const char* fens : {"8/8/8/2k5/8/2K1p3/4P3/8 w|8/8/8/5k2/8/3p1K2/3P4/8 w|8/4p3/2k1P3/8/2K5/8/8/8 b",
                             "8/8/1p6/8/4K3/8/1P4k1/8 b|8/8/6p1/8/3K4/8/1k4P1/8 b|8/1p4K1/8/4k3/8/1P6/8/8 w",
                             // A king on a8, the square that also stands for a missing pawn.
                             "K7/pP6/8/8/8/8/8/k7 w|7K/6Pp/8/8/8/8/8/7k w|K7/8/8/8/8/8/Pp6/k7 b"}) {
        const std::string_view text(fens);
        const size_t first = text.find('|');
        const size_t second = text.find('|', first + 1);
        const std::string suffix = " - - 0 1";
        const int index = getKpkpIndex(positionFromFen(std::string(text.substr(0, first)) + suffix));
        EXPECT_EQ(
            getKpkpIndex(positionFromFen(std::string(text.substr(first + 1, second - first - 1)) + suffix)),
            index)
            << fens;
        EXPECT_EQ(getKpkpIndex(positionFromFen(std::string(text.substr(second + 1)) + suffix)), index)
            << fens;
    }
}

// The table agrees with itself one move deep: a position is won when some move leads to one the
// opponent loses, lost when every move leads to one the opponent wins, and drawn otherwise. Positions
// whose moves leave the table (a promotion, or a double step that allows en passant) are left out.
struct Men {
    Square whiteKing, blackKing, whitePawn, blackPawn;  // KPKP_NO_PAWN when absent
};

// The entry of the position with Black to move, read as the probe reads it; without pawns the
// position is a draw whatever the table marks.
int entryWithBlackToMove(const Men& men) {
    if (men.whitePawn == KPKP_NO_PAWN && men.blackPawn == KPKP_NO_PAWN) return KPKP_DRAW;
    Position position{};
    position.activeColor = BLACK;
    position.kingSquare[WHITE] = men.whiteKing;
    position.kingSquare[BLACK] = men.blackKing;
    position.piecesByCode[WHITE_PAWN] = men.whitePawn == KPKP_NO_PAWN ? 0 : squareBits[men.whitePawn];
    position.piecesByCode[BLACK_PAWN] = men.blackPawn == KPKP_NO_PAWN ? 0 : squareBits[men.blackPawn];
    return entryAt(getKpkpIndex(position));
}

Bitboard blackPawnAttacks(const Men& men) {
    return men.blackPawn == KPKP_NO_PAWN ? 0 : pieceAttacks[BLACK_PAWN][men.blackPawn];
}

TEST(KpkpBitbase, AgreesWithItselfOneMoveDeep) {
    int checked = 0;
    int disagreeing = 0;
    for (Square whitePawn = A2; whitePawn <= KPKP_NO_PAWN; ++whitePawn) {
        if (whitePawn != KPKP_NO_PAWN && rankOf(whitePawn) == 6) continue;
        for (Square blackPawn = A2; blackPawn <= KPKP_NO_PAWN; ++blackPawn) {
            if (whitePawn == KPKP_NO_PAWN && blackPawn == KPKP_NO_PAWN) continue;
            if (whitePawn != KPKP_NO_PAWN && blackPawn != KPKP_NO_PAWN && rankOf(whitePawn) == 1 &&
                rankOf(blackPawn) == 3 && fileDistance[whitePawn][blackPawn] == 1) {
                continue;
            }
            for (Square blackKing = 0; blackKing < 64; ++blackKing) {
                for (Square whiteKing = 0; whiteKing < 64; ++whiteKing) {
                    if (fileOf(whiteKing) > 3) continue;
                    const Men men{whiteKing, blackKing, whitePawn, blackPawn};
                    const Bitboard occupied = squareBits[whiteKing] | squareBits[blackKing] |
                                              (whitePawn == KPKP_NO_PAWN ? 0 : squareBits[whitePawn]) |
                                              (blackPawn == KPKP_NO_PAWN ? 0 : squareBits[blackPawn]);
                    if (countBits(occupied) !=
                            2 + (whitePawn != KPKP_NO_PAWN) + (blackPawn != KPKP_NO_PAWN) ||
                        squareDistance[whiteKing][blackKing] <= 1 ||
                        (whitePawn != KPKP_NO_PAWN &&
                         (pieceAttacks[WHITE_PAWN][whitePawn] & squareBits[blackKing]))) {
                        continue;
                    }
                    bool winning = false;
                    bool drawing = false;
                    int moves = 0;
                    const auto child = [&](const Men& after) {
                        if (blackPawnAttacks(after) & squareBits[after.whiteKing]) return;
                        ++moves;
                        const int entry = entryWithBlackToMove(after);
                        winning |= entry == KPKP_LOSS;
                        drawing |= entry == KPKP_DRAW;
                    };
                    for (Bitboard targets = pieceAttacks[KING][whiteKing]; targets;) {
                        Men after = men;
                        after.whiteKing = popHighestSquare(targets);
                        // The missing pawn's stand-in square is free.
                        const bool ownPawn = whitePawn != KPKP_NO_PAWN && after.whiteKing == whitePawn;
                        if (ownPawn || squareDistance[after.whiteKing][blackKing] <= 1) continue;
                        if (blackPawn != KPKP_NO_PAWN && after.whiteKing == blackPawn)
                            after.blackPawn = KPKP_NO_PAWN;
                        child(after);
                    }
                    if (whitePawn != KPKP_NO_PAWN) {
                        Men after = men;
                        if (!(occupied & squareBits[whitePawn + 8])) {
                            after.whitePawn = whitePawn + 8;
                            child(after);
                            if (rankOf(whitePawn) == 1 && !(occupied & squareBits[whitePawn + 16])) {
                                after.whitePawn = whitePawn + 16;
                                child(after);
                            }
                        }
                        if (blackPawn != KPKP_NO_PAWN &&
                            (pieceAttacks[WHITE_PAWN][whitePawn] & squareBits[blackPawn])) {
                            after.whitePawn = blackPawn;
                            after.blackPawn = KPKP_NO_PAWN;
                            child(after);
                        }
                    }
                    const bool inCheck = (blackPawnAttacks(men) & squareBits[whiteKing]) != 0;
                    int expected = KPKP_DRAW;
                    if (winning) {
                        expected = KPKP_WIN;
                    } else if (moves == 0 ? inCheck : !drawing) {
                        expected = KPKP_LOSS;
                    }
                    ++checked;
                    disagreeing +=
                        entryAt(getKpkpEntryBit(whiteKing, blackKing, whitePawn, blackPawn)) != expected;
                }
            }
        }
    }
    EXPECT_GT(checked, 3000000);
    EXPECT_EQ(disagreeing, 0);
}

// A drawn king-and-pawn ending evaluates to exactly 0 for either side to move; a pending en passant
// capture keeps the position out of the table.
TEST(KpkpBitbase, DrawnEndingsEvaluateToZero) {
    const auto evaluateFen = [](const char* fen) {
        const Position position = positionFromFen(fen);
        static PawnHashEntry pawnHash[PAWN_HASH_ENTRIES];
        static KingSafetyHashEntry kingSafetyHash[KING_SAFETY_HASH_ENTRIES];
        EvaluationContext context;
        return evaluatePosition(position, context, pawnHash, kingSafetyHash);
    };
    EXPECT_EQ(evaluateFen("8/3k4/8/3K4/3P4/8/8/8 w - - 0 1"), 0);
    EXPECT_EQ(evaluateFen("4k3/4p3/8/8/8/8/4P3/4K3 b - - 0 1"), 0);
    EXPECT_NE(evaluateFen("3k4/8/3K4/3P4/8/8/8/8 w - - 0 1"), 0);
    EXPECT_FALSE(isKpkpPosition(positionFromFen("8/8/8/8/3pP3/8/8/K6k b - e3 0 1")));
}

}  // namespace
}  // namespace velmorant
