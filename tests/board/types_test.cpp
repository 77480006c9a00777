/*
 * Checks how squares, promotion piece and a signed sort value share one move word: e2e4 is 12 + 28
 * * 64 = 1804, and setting a value leaves the move bits unchanged.
 */
#include "board/types.h"

#include <gtest/gtest.h>

namespace velmorant {
namespace {

TEST(MoveWord, FieldsRoundTrip) {
    EXPECT_EQ(makeMoveCode(E2, E4, 0), 1804u);
    const Move promotion = makeMoveCode(A7, A8, QUEEN);
    EXPECT_EQ(promotion, static_cast<Move>(48 | 56 << 6 | 14 << 12));
    EXPECT_EQ(getPromotionPiece(promotion), QUEEN);
    Move keyed = promotion;
    setMoveValue(keyed, -5);
    EXPECT_EQ(getMoveValue(keyed), -5);
    EXPECT_TRUE(isSameMove(keyed, promotion));
    // No chess piece moves from a1 to b4, so NO_MOVE cannot equal a real move.
    EXPECT_EQ(getFromSquare(NO_MOVE), A1);
    EXPECT_EQ(getToSquare(NO_MOVE), B4);
    EXPECT_FALSE(isNullMove(NO_MOVE));
}

}  // namespace
}  // namespace velmorant
