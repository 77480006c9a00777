// The checked build's test of the position after make and unmake: each kind of disagreement a make or
// unmake can leave is made here on purpose, and the program must stop, naming the step, the move,
// the field and the position.
#include "board/consistency.h"

#include <gtest/gtest.h>

#include <functional>

#include "board/makemove.h"
#include "boardfixture.h"

namespace velmorant {
namespace {

using testing::moveFromText;
using testing::variationFromFen;

constexpr const char* START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
// The initial position after g1f3 as the report writes it, from White's side of the board (one case
// takes a black rook off).
constexpr const char* AFTER_KNIGHT = "position: rnbqkbn.*/8/5N2/PPPPPPPP/RNBQKB1R b KQkq - 1 1";

struct Corruption {
    const char* report;  // what the report must say, as a regular expression
    std::function<void(Position&)> corrupt;
};

// A field corrupted before a quiet move, which make carries along: the check after the make sees it.
TEST(CheckedBuildDeathTest, MakeStopsOnEveryDerivedFieldThatDisagrees) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::initializer_list<Corruption> cases = {
        {"piecesByCode\\[9\\] is 0x4200000000000002, the board gives 0x4200000000000000",
         [](Position& p) { p.piecesByCode[BLACK_KNIGHT] |= squareBits[B1]; }},
        {"piecesByColor\\[1\\]", [](Position& p) { p.piecesByColor[BLACK] |= squareBits[E5]; }},
        {"kingSquare\\[1\\] is 59, the board gives 60", [](Position& p) { p.kingSquare[BLACK] = D8; }},
        {"pieceCount\\[1\\] is 17, the board gives 16", [](Position& p) { ++p.pieceCount[BLACK]; }},
        {"pawnCount\\[0\\] is 7, the board gives 8", [](Position& p) { --p.pawnCount[WHITE]; }},
        {"materialSignature",
         [](Position& p) { p.materialSignature += materialSignatureUnits[WHITE_QUEEN]; }},
        {"phaseWeightSum is 28, the board gives 24", [](Position& p) { p.phaseWeightSum += 4; }},
        {"gamePhase is 17, the board gives 0", [](Position& p) { p.gamePhase = 17; }},
        {"pieceSquareSum", [](Position& p) { p.pieceSquareSum += 1; }},
        {"hashValue", [](Position& p) { p.hashValue ^= 1; }},
        {"pawnHashValue", [](Position& p) { p.pawnHashValue ^= 1; }},
        // A man taken off the board alone: the black short right stands without its rook.
        {"castlingRights is 0xf, the board gives 0xb", [](Position& p) { p.board[H8] = NO_PIECE; }},
    };
    for (const Corruption& c : cases) {
        auto variation = variationFromFen(START);
        c.corrupt(variation->position);
        EXPECT_DEATH(
            makeMoveGeneric(*variation, moveFromText("g1f3")),
            std::string("checked build: the position disagrees with itself after the make of g1f3: ") +
                c.report + ".*" + AFTER_KNIGHT)
            << c.report;
    }
}

// Unmake restores the sets, keys and squares from the ply's undo record; a wrong record shows after
// the unmake.
TEST(CheckedBuildDeathTest, UnmakeStopsOnWhatItRestoredWrongly) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::initializer_list<std::pair<const char*, std::function<void(PlyRecord&)>>> cases = {
        {"allPieces", [](PlyRecord& r) { r.savedAllPieces |= squareBits[E4]; }},
        {"enPassantSquare is 20, the board gives -1", [](PlyRecord& r) { r.savedEnPassantSquare = E3; }},
        {"hashValue", [](PlyRecord& r) { r.savedHashValue ^= 1; }},
        {"pawnHashValue", [](PlyRecord& r) { r.savedPawnHashValue ^= 1; }},
    };
    for (const auto& [report, corrupt] : cases) {
        auto variation = variationFromFen(START);
        makeMoveGeneric(*variation, moveFromText("d2d4"));
        corrupt(variation->plyRecords[0]);
        EXPECT_DEATH(unmakeMove(*variation),
                     std::string("after the unmake of d2d4: ") + report +
                         ".*position: rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq")
            << report;
    }
}

// The null move changes the key alone, and is checked too; a board code that is no piece is named
// before anything is computed from it.
TEST(CheckedBuildDeathTest, NullMoveAndForeignBoardCodesAreChecked) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto variation = variationFromFen(START);
    variation->position.pieceSquareSum += 1;
    EXPECT_DEATH(makeMoveGeneric(*variation, NULL_MOVE), "after the make of the null move: pieceSquareSum");
    variation = variationFromFen(START);
    variation->position.board[E4] = 2;
    EXPECT_DEATH(makeMoveGeneric(*variation, moveFromText("g1f3")),
                 "board\\[e4\\] holds code 2.*position: \\(no FEN");
}

// A position the make functions built agrees with itself, and one corrupted says how.
TEST(CheckedBuild, DisagreementNamesTheFieldAndBothValues) {
    auto variation = variationFromFen("r3k2r/pppq1ppp/8/3pP3/8/8/PPPQ1PPP/R3K2R w KQkq d6 0 1");
    for (const char* move : {"e5d6", "e1c1", "d2d5"}) {
        makeMoveGeneric(*variation, moveFromText(move));
        EXPECT_EQ(findPositionDisagreement(variation->position), "") << move;
        unmakeMove(*variation);
    }
    variation->position.pawnCount[BLACK] = 3;
    EXPECT_EQ(findPositionDisagreement(variation->position), "pawnCount[1] is 3, the board gives 7");
}

}  // namespace
}  // namespace velmorant
