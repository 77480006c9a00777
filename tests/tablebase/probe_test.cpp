// Stored values become mate scores for the side to move; values of two-byte tables that would
// give a score of the wrong sign, or no mate at all, give no value.
#include <gtest/gtest.h>

#include "tablebase/probe.h"

namespace velmorant {
namespace {

TEST(TableValueToScore, MateBandWithTheStoredSign) {
    struct Case {
        int value;
        int score;
    };
    for (const Case& c : std::initializer_list<Case>{
             {32766, 29999},
             {32641, 29749},
             {32640, 29747},
             {32767 - 300, 29401},
             {-32766, -30000},
             {-32641, -29750},
             {-32640, -29748},
             {-32639, -29746},
             {0, 0},
             {tableValueUnknown, tablebaseNoValue},
             {5, tablebaseNoValue},
             {-5, tablebaseNoValue},
             {-32767, tablebaseNoValue},
             {-32768, tablebaseNoValue},
         }) {
        EXPECT_EQ(tableValueToScore(c.value), c.score) << c.value;
    }
}

}  // namespace
}  // namespace velmorant
