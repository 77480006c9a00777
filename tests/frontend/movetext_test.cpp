// Coordinate moves in and out, as the protocol has them.
#include <gtest/gtest.h>

#include <initializer_list>

#include "frontend/uci/movetext.h"

namespace velmorant {
namespace {

// The parser sees only the text, not the side to move, so a promotion comes back as the white
// piece even on rank 1: "a2a1n" gives WHITE_KNIGHT. A fifth character that names no promotion
// piece, as in "e7e8k", is dropped and the move kept, while a bad or missing square gives NO_MOVE.
TEST(MoveText, CoordinateMovesAreRead) {
    struct Case {
        const char* text;
        Move move;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"e2e4", makeMoveCode(E2, E4, NO_PIECE)},
             {"e7e8q", makeMoveCode(E7, E8, WHITE_QUEEN)},
             {"e7e8Q", makeMoveCode(E7, E8, WHITE_QUEEN)},
             {"e7e8", makeMoveCode(E7, E8, NO_PIECE)},
             {"a2a1n", makeMoveCode(A2, A1, WHITE_KNIGHT)},
             {"h7h8R", makeMoveCode(H7, H8, WHITE_ROOK)},
             {"b2b1b", makeMoveCode(B2, B1, WHITE_BISHOP)},
             {"e7e8k", makeMoveCode(E7, E8, NO_PIECE)},
             {"e7e8x", makeMoveCode(E7, E8, NO_PIECE)},
             {"i2i4", NO_MOVE},
             {"e2e9", NO_MOVE},
             {"E2E4", NO_MOVE},
             {"e2", NO_MOVE},
             {"0000", NO_MOVE},
             {"", NO_MOVE},
         }) {
        EXPECT_EQ(parseUciMove(c.text), c.move) << c.text;
    }
}

// Interfaces read the promotion letter in lower case only.
TEST(MoveText, MovesAreWrittenAsInterfacesReadThem) {
    // The value of -35 carried in the move code must leave no trace in the text.
    EXPECT_EQ(formatMoveUci(makeMoveCodeWithValue(E2, E4, NO_PIECE, -35)), "e2e4");
    EXPECT_EQ(formatMoveUci(makeMoveCode(E7, E8, WHITE_QUEEN)), "e7e8q");
    // A black piece gives the same lower-case letter as a white one, so reading "a2a1n" back does
    // not restore the colour.
    EXPECT_EQ(formatMoveUci(makeMoveCode(A2, A1, BLACK_KNIGHT)), "a2a1n");
    EXPECT_EQ(formatMoveLong(makeMoveCode(E2, E4, NO_PIECE)), "e2-e4");
    // Unlike the protocol form, the long form writes the promotion in upper case after "=".
    EXPECT_EQ(formatMoveLong(makeMoveCode(E7, E8, WHITE_QUEEN)), "e7-e8=Q");
}

}  // namespace
}  // namespace velmorant
