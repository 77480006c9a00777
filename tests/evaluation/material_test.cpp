#include "evaluation/material.h"

#include <gtest/gtest.h>

#include <initializer_list>

#include "support/positions.h"

namespace velmorant {
namespace {

using testing::positionFromFen;

// What each side keeps of its endgame score, and the ending it plays, by the material alone.
TEST(MaterialClasses, ScalesAndCodesOfEndings) {
    struct Case {
        const char* fen;
        int whiteScale, blackScale;
        uint32_t whiteCode, blackCode;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"4k3/8/8/8/8/8/8/2B1KN2 w - - 0 1", 16, 0, 0, 0},  // bishop and knight mate
             {"4k3/8/8/8/8/8/8/3NKN2 w - - 0 1", 0, 0, 0, 0},    // two knights cannot
             {"4k3/8/8/8/8/8/8/4KB2 w - - 0 1", 0, 0, 0, 0},
             {"4k3/8/8/8/8/8/8/2B1KB2 w - - 0 1", 16, 0, 0, 0},  // the bishop pair mates
             {"4k3/8/8/8/3b4/8/8/4K2R w - - 0 1", 2, 0, 0, 0},
             {"4k3/8/8/8/3n4/8/8/4K2R w - - 0 1", 2, 0, 0, 0},
             {"4k3/8/8/8/3r4/8/8/4K2Q w - - 0 1", 16, 1, 0, 0},
             {"4k3/8/8/8/3q4/8/8/R3K2R w - - 0 1", 8, 1, 0, 0},
             {"4k3/8/8/8/3r4/8/8/4KB1R w - - 0 1", 1, 1, 0, 0},
             {"4k3/8/8/8/3r4/8/8/2B1KB2 w - - 0 1", 1, 1, 0, 0},
             {"4k3/8/8/8/3r4/8/P7/4K2R w - - 0 1", 16, 1, ROOK_AND_PAWN, 0},
             {"4k3/8/8/8/3q4/8/P7/4K2Q w - - 0 1", 16, 1, QUEEN_AND_PAWN, 0},
             {"4k3/8/8/8/3q4/8/PP6/4K2Q w - - 0 1", 16, 1, QUEEN_AND_TWO_PAWNS, 0},
             {"4k3/8/8/8/3r4/8/PP6/4K2R w - - 0 1", 16, 1, ROOK_AND_TWO_PAWNS, 0},
             {"4k3/8/8/8/3b4/8/P7/4K2R w - - 0 1", 16, 0, ROOK_PAWN_AGAINST_BISHOP, 0},
             {"4k3/p7/8/8/8/8/8/3NKN2 w - - 0 1", 16, 4, KNIGHTS_AGAINST_PAWNS, PAWNS_ONLY},
             {"4k3/8/8/8/8/8/P7/4K3 w - - 0 1", 16, 0, PAWNS_ONLY, 0},
             {"4k3/8/8/8/8/2b5/P7/4K1N1 w - - 0 1", 2, 0, 0, 0},
             // Bishops of opposite colours: one pawn is no win, two keep half.
             {"4k3/8/8/8/3b4/8/P7/4KB2 w - - 0 1", 0, 0, BISHOP_AND_PAWNS, 0},
             {"4k3/8/8/8/3b4/8/PP6/4KB2 w - - 0 1", 8, 0, BISHOP_AND_PAWNS, 0},
         }) {
        const MaterialInfo& info = materialInfoTable[getMaterialClassIndex(positionFromFen(c.fen))];
        EXPECT_EQ(info.scale[WHITE], c.whiteScale) << c.fen;
        EXPECT_EQ(info.scale[BLACK], c.blackScale) << c.fen;
        EXPECT_EQ(info.specialCode[WHITE], c.whiteCode) << c.fen;
        EXPECT_EQ(info.specialCode[BLACK], c.blackCode) << c.fen;
    }
}

// Colours exchanged, the entry is the same with the sides exchanged.
TEST(MaterialClasses, TableIsTheSameForBothColours) {
    for (int white = 0; white < MATERIAL_CLASSES; ++white) {
        for (int black = 0; black < MATERIAL_CLASSES; black += 7) {
            const MaterialInfo& info = materialInfoTable[white + MATERIAL_CLASSES * black];
            const MaterialInfo& swapped = materialInfoTable[black + MATERIAL_CLASSES * white];
            ASSERT_EQ(info.scale[WHITE], swapped.scale[BLACK]) << white << ' ' << black;
            ASSERT_EQ(info.specialCode[WHITE], swapped.specialCode[BLACK]) << white << ' ' << black;
        }
    }
}

// The start-up takes shortcuts through the table (each pair of classes once, the outcome of the
// exchanges carried over from smaller pairs); every scale must still be what the rules give for its
// pair taken alone.
TEST(MaterialClasses, TableFollowsTheRulesForEveryPair) {
    for (MaterialClass white = 0; white < MATERIAL_CLASSES; ++white) {
        for (MaterialClass black = 0; black < MATERIAL_CLASSES; ++black) {
            const MaterialVerdict verdict = classifyMaterial(white, black);
            MaterialClass reducedWhite = white;
            MaterialClass reducedBlack = black;
            reduceMaterial(reducedWhite, reducedBlack);
            const bool hasPawns = (white & (3 * CLASS_PAWN)) != 0;
            int scale = 0;
            if (verdict.canWin && hasPawns) {
                scale = getPawnScale(white, black);
            } else if (verdict.canWin) {
                scale =
                    classifyMaterial(reducedWhite, reducedBlack).canWin ? getPawnlessScale(white, black) : 1;
            }
            const MaterialInfo& info = materialInfoTable[white + MATERIAL_CLASSES * black];
            ASSERT_EQ(info.scale[WHITE], scale) << white << ' ' << black;
            ASSERT_EQ(info.specialCode[WHITE], verdict.code) << white << ' ' << black;
        }
    }
}

// Men beyond what a class can hold count as the most it holds, however many a FEN sets up.
TEST(MaterialClasses, CountsSaturate) {
    const int three = getMaterialClassIndex(positionFromFen("4k3/8/8/8/8/8/PPP5/4K3 w - - 0 1"));
    EXPECT_EQ(getMaterialClassIndex(positionFromFen("4k3/8/PPPPPPPP/PPPPPPP1/8/8/8/4K3 w - - 0 1")), three);
    const int threeKnights = getMaterialClassIndex(positionFromFen("4k3/8/8/8/8/8/8/NNN1K3 w - - 0 1"));
    EXPECT_EQ(getMaterialClassIndex(positionFromFen("4k3/8/8/NNNNNNNN/NNNNNNN1/8/8/4K3 w - - 0 1")),
              threeKnights);
    EXPECT_EQ(getMaterialClassIndex(positionFromFen("4k3/8/8/QQQQQQQQ/QQQQQQQ1/8/8/4K3 b - - 0 1")),
              getMaterialClassIndex(positionFromFen("4k3/8/8/8/8/8/8/Q3K3 w - - 0 1")));
}

// Where the men stand decides endings the material alone cannot.
TEST(MaterialClasses, DrawScaleFactorsLookAtTheBoard) {
    struct Case {
        const char* fen;
        uint32_t code;
        Color side;
        int scale;
    };
    for (const Case& c : std::initializer_list<Case>{
             // A rook pawn with the defending king in front of it.
             {"k7/8/8/8/8/8/P7/4K3 w - - 0 1", PAWNS_ONLY, WHITE, 0},
             {"8/8/8/8/k7/8/P7/4K3 w - - 0 1", PAWNS_ONLY, WHITE, 0},
             {"8/8/8/8/8/P7/k7/4K3 w - - 0 1", PAWNS_ONLY, WHITE, 16},
             {"k7/8/8/8/8/8/1P6/4K3 w - - 0 1", PAWNS_ONLY, WHITE, 16},
             {"4k3/8/8/8/8/8/p7/K7 b - - 0 1", PAWNS_ONLY, BLACK, 0},
             // Two knights against a pawn still far from promotion, or one close to it.
             {"4k3/p7/8/8/8/8/8/3NKN2 w - - 0 1", KNIGHTS_AGAINST_PAWNS, WHITE, 8},
             {"4k3/8/8/8/8/p7/8/3NKN2 w - - 0 1", KNIGHTS_AGAINST_PAWNS, WHITE, 0},
             // The wrong rook pawn: the defending king holds the corner the bishop cannot cover.
             {"7k/8/8/8/8/8/7P/4KB2 w - - 0 1", BISHOP_AND_PAWNS, WHITE, 0},
             {"7k/8/8/8/8/8/6PP/4KB2 w - - 0 1", BISHOP_AND_PAWNS, WHITE, 16},
             {"7k/8/8/8/8/8/7P/4K1B1 w - - 0 1", BISHOP_AND_PAWNS, WHITE, 16},
             {"4k3/8/8/8/3b4/8/PP6/4KB2 w - - 0 1", BISHOP_AND_PAWNS, WHITE, 8},
             // Rook and pawn against rook.
             {"4k3/8/8/8/8/4P3/3r4/4K2R w - - 0 1", ROOK_AND_PAWN, WHITE, 2},
             {"8/3k4/3P4/3K4/8/8/3r4/7R w - - 0 1", ROOK_AND_PAWN, WHITE, 2},
             {"3k4/8/3PK3/8/8/8/3r4/7R w - - 0 1", ROOK_AND_PAWN, WHITE, 16},
             {"8/8/8/8/8/3P4/3r4/k3K2R w - - 0 1", ROOK_AND_PAWN, WHITE, 16},
             {"1k6/8/1P6/1K6/8/8/3r4/7R w - - 0 1", ROOK_AND_PAWN, WHITE, 2},
             // Queen and pawn against queen.
             {"3k4/8/8/3P4/8/8/3q4/3K3Q w - - 0 1", QUEEN_AND_PAWN, WHITE, 4},
             {"8/8/8/3P4/3K4/8/7k/Q7 w - - 0 1", QUEEN_AND_PAWN, WHITE, 16},
             {"8/8/8/3P4/k7/8/8/3K3Q w - - 0 1", QUEEN_AND_PAWN, WHITE, 8},
             {"8/8/8/P7/1K6/8/7Q/k7 w - - 0 1", QUEEN_AND_PAWN, WHITE, 4},
             {"k7/8/8/P7/8/8/7Q/3K4 w - - 0 1", QUEEN_AND_PAWN, WHITE, 1},
             // Queen and two pawns.
             {"1k6/8/8/PP6/8/8/8/3K3Q w - - 0 1", QUEEN_AND_TWO_PAWNS, WHITE, 4},
             {"1k6/8/8/P1P5/8/8/8/3K3Q w - - 0 1", QUEEN_AND_TWO_PAWNS, WHITE, 16},
             {"7k/8/8/PP6/8/8/8/3K2Q1 w - - 0 1", QUEEN_AND_TWO_PAWNS, WHITE, 16},
             // Rook and two pawns.
             {"8/1k6/8/P1P5/8/8/8/3K3R w - - 0 1", ROOK_AND_TWO_PAWNS, WHITE, 4},
             {"8/1k6/8/P3P3/8/8/8/3K3R w - - 0 1", ROOK_AND_TWO_PAWNS, WHITE, 16},
             {"1k6/8/8/P1P5/8/8/8/3K3R w - - 0 1", ROOK_AND_TWO_PAWNS, WHITE, 16},
             {"8/8/8/P1P5/8/8/7R/3K1k2 w - - 0 1", ROOK_AND_TWO_PAWNS, WHITE, 16},
         }) {
        EXPECT_EQ(getDrawScaleFactor(positionFromFen(c.fen), c.code, c.side), c.scale) << c.fen;
    }
}

}  // namespace
}  // namespace velmorant
