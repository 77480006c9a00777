#include "board/exchange.h"

#include <gtest/gtest.h>

#include <cstring>

#include "boardfixture.h"

namespace velmorant {
namespace {

using testing::moveFromText;
using testing::positionFromFen;

// With the default option values: pawn 112, knight 353, bishop 352, rook 560, queen 1120.
TEST(Exchange, ValuesOfTheExchangeOnTheTargetSquare) {
    struct Case {
        const char* fen;
        const char* move;
        int value;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"4k3/8/8/3n4/4P3/8/8/4K3 w - - 0 1", "e4d5", 353},          // undefended knight
             {"4k3/2p5/3p4/8/8/8/8/3QK3 w - - 0 1", "d1d6", 112 - 1120},  // defended pawn
             {"3r3k/3r4/8/8/8/8/3R4/3RK3 w - - 0 1", "d2d7", 560},        // the d1 rook x-rays in
             {"4k3/8/8/4p3/8/8/8/4KN2 w - - 0 1", "f1d3", 0},             // safe quiet move
             {"4k3/8/4p3/8/8/8/8/4KN2 w - - 0 1", "f1e3", 0},
             {"4k3/8/8/4p3/8/8/8/4KN2 w - - 0 1", "f1g3", 0},
             {"4k3/8/2p5/8/2N5/8/8/4K3 w - - 0 1", "c4d6", 0},
             {"4k3/8/2p5/8/8/2N5/8/4K3 w - - 0 1", "c3b5", -353},  // into a pawn's capture
             {"7k/8/8/8/8/5n2/4Q3/4K3 w - - 0 1", "e2f3", 353},
             {"7k/8/8/8/6p1/5n2/4Q3/4K3 w - - 0 1", "e2f3", 353 - 1120},       // taken back by a pawn
             {"4k3/8/8/2pP4/8/8/8/4K3 w - c6 0 1", "d5c6", 112},               // en passant counts the pawn
             {"2r1k3/8/8/2pP4/8/8/8/2R1K3 w - c6 0 1", "d5c6", 112},           // and sees the rook behind
             {"1r2k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7b8q", 560 + 1120 - 112},  // promotion with capture
             {"1n2k3/2P5/8/8/8/8/8/1R2K3 w - - 0 1", "c7b8q", 353 + 1120 - 112},
             {"1rr1k3/2P5/8/8/8/8/8/4K3 w - - 0 1", "c7b8q", 560 + 1120 - 112 - 1120},
             {"3qk3/8/8/8/8/8/8/3RK3 w - - 0 1", "d1d8", 1120 - 560},  // the king takes back
             {"3qk3/8/8/8/8/8/3R4/3RK3 w - - 0 1", "d2d8", 1120},      // but not a defended rook
             {"3rk3/8/8/8/8/8/8/4K3 w - - 0 1", "e1d1", -30000},       // never below losing the king
         }) {
        Position position = positionFromFen(c.fen);
        unsigned char before[sizeof(Position)];
        std::memcpy(before, &position, sizeof before);
        EXPECT_EQ(evaluateExchange(position, moveFromText(c.move)), c.value) << c.fen << ' ' << c.move;
        EXPECT_EQ(std::memcmp(before, &position, sizeof before), 0) << c.fen << ": the position changed";
    }
}

}  // namespace
}  // namespace velmorant
