// The texts of the search reports: scores in centipawns or moves to mate, and the principal
// variation as interfaces read it.
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>

#include "board/variation.h"
#include "frontend/uci/reports.h"
#include "search/hashtable.h"

namespace velmorant {
namespace {

TEST(Reports, ScoresInCentipawnsOrMovesToMate) {
    struct Case {
        int score;
        const char* text;
    };
    for (const Case& c : std::initializer_list<Case>{
             {0, "cp 0"},
             {-35, "cp -35"},
             {29500, "cp 29500"},
             {-29500, "cp -29500"},
             {29501, "mate 250"},
             {-29501, "mate -249"},
             {29999, "mate 1"},
             {29997, "mate 2"},
             {-29998, "mate -1"},
         }) {
        EXPECT_EQ(formatScoreUci(c.score), c.text) << c.score;
    }
}

// At most eight moves are shown, and a missing move ends the line.
TEST(Reports, PrincipalVariationText) {
    auto variation = std::make_unique<Variation>();
    const Move moves[12] = {
        makeMoveCode(E2, E4, NO_PIECE), makeMoveCode(E7, E5, NO_PIECE), makeMoveCode(G1, F3, NO_PIECE),
        makeMoveCode(B8, C6, NO_PIECE), makeMoveCode(F1, B5, NO_PIECE), makeMoveCode(A7, A6, NO_PIECE),
        makeMoveCode(B5, A4, NO_PIECE), makeMoveCode(G8, F6, NO_PIECE), makeMoveCode(E1, G1, NO_PIECE),
        makeMoveCode(F8, E7, NO_PIECE), makeMoveCode(F1, E1, NO_PIECE), makeMoveCode(B7, B5, NO_PIECE)};
    for (int i = 0; i < 12; ++i)
        variation->pv.moves[i] = static_cast<uint16_t>(moves[i]);
    variation->pv.length = 12;
    EXPECT_EQ(formatPvText(*variation), "e2e4 e7e5 g1f3 b8c6 f1b5 a7a6 b5a4 g8f6");
    variation->pv.moves[3] = static_cast<uint16_t>(NO_MOVE);
    EXPECT_EQ(formatPvText(*variation), "e2e4 e7e5 g1f3");
    variation->pv.moves[0] = static_cast<uint16_t>(makeMoveCode(A7, A8, WHITE_QUEEN));
    variation->pv.length = 1;
    EXPECT_EQ(formatPvText(*variation), "a7a8q");
    variation->pv.length = 0;
    EXPECT_EQ(formatPvText(*variation), "");
}

// The used count is kept without a lock, so eight threads filling a small table can count one slot
// twice and pass the entry count; "hashfull" is a permille and never says more than full.
TEST(Reports, HashFullPermilleNeverAboveAThousand) {
    struct Case {
        uint64_t used;
        const char* text;
    };
    Hashtable table;
    table.entryCount = getHashtableEntryCount(10);
    auto variation = std::make_unique<Variation>();
    variation->hashtable = &table;
    for (const Case& c : std::initializer_list<Case>{
             {0, "hashfull 0 "},
             {table.entryCount / 2, "hashfull 500 "},
             {table.entryCount, "hashfull 1000 "},
             {table.entryCount + 7, "hashfull 1000 "},
             {table.entryCount * 3, "hashfull 1000 "},
         }) {
        setHashtableUsedCount(table, c.used);
        ::testing::internal::CaptureStdout();
        reportSearchInfo(SEARCH_EVENT_STATISTICS, variation.get());
        const std::string output = ::testing::internal::GetCapturedStdout();
        EXPECT_NE(output.find(c.text), std::string::npos) << c.used << ": " << output;
    }
}

}  // namespace
}  // namespace velmorant
