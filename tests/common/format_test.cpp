// The number, score and time texts of the batch reports.
#include <gtest/gtest.h>

#include <initializer_list>

#include "common/format.h"

namespace velmorant {
namespace {

TEST(Format, ThousandsAreGroupedFromTheRight) {
    struct Case {
        uint64_t value;
        const char* text;
    };
    // The last row is the largest 64-bit value, whose leading group has only two digits.
    for (const Case& c : std::initializer_list<Case>{
             {0, "0"},
             {999, "999"},
             {1000, "1,000"},
             {1234567, "1,234,567"},
             {18446744073709551615ull, "18,446,744,073,709,551,615"},
         }) {
        EXPECT_EQ(formatWithThousands(c.value), c.text);
    }
}

// Beyond 29500 a score is a mate, told in moves.
TEST(Format, ScoresInPawnsOrMoves) {
    struct Case {
        int score;
        const char* text;
    };
    // The distance to mate is 30000 minus the absolute score, in plies. The winning side rounds up
    // to moves, 499 plies giving 250; the losing side rounds down, giving 249.
    for (const Case& c : std::initializer_list<Case>{
             {35, "0.35"},
             {-100, "-1.00"},
             {29500, "295.00"},
             {29501, "#250"},
             {29999, "#1"},
             {-29998, "-#1"},
             {-29501, "-#249"},
         }) {
        EXPECT_EQ(formatScorePawns(c.score), c.text) << c.score;
    }
}

TEST(Format, ElapsedTimeWrapsHoursAtSixty) {
    // 3725 = 1 * 3600 + 2 * 60 + 5. At 216000 seconds, 60 hours, the hour field starts again at
    // 00.
    EXPECT_EQ(formatElapsedTime(3725), "01:02:05");
    EXPECT_EQ(formatElapsedTime(216000), "00:00:00");
    EXPECT_EQ(formatElapsedTime(59), "00:00:59");
}

}  // namespace
}  // namespace velmorant
