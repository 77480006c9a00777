#include "search/moveclass.h"

#include <gtest/gtest.h>

#include "board/makemove.h"
#include "support/positions.h"

namespace velmorant {
namespace {

using testing::variationFromFen;

// Taking back on the square where the opponent just captured is a recapture; after a null move
// it is not, though the ply record still holds the capture of a move tried earlier from that ply.
TEST(MoveClass, RecaptureOnlyAfterARealCapture) {
    const auto capture = variationFromFen("4k2b/8/8/8/8/8/8/nR2K3 w - - 0 1");
    makeMoveGeneric(*capture, makeMoveCode(B1, A1, NO_PIECE));
    const MoveClass retaken = classifyMove(*capture, 1, makeMoveCode(H8, A1, NO_PIECE));
    EXPECT_TRUE(retaken.recapture);
    EXPECT_TRUE(retaken.pieceForPiece);

    const auto pass = variationFromFen("4k2b/8/8/8/8/8/n7/R3K3 w - - 0 1");
    makeMoveGeneric(*pass, makeMoveCode(A1, A2, NO_PIECE));
    unmakeMove(*pass);
    makeMoveGeneric(*pass, NULL_MOVE);
    ASSERT_NE(pass->plyRecords[0].capturedPiece, NO_PIECE);
    const MoveClass taken = classifyMove(*pass, 1, makeMoveCode(H8, A1, NO_PIECE));
    EXPECT_FALSE(taken.recapture);
    EXPECT_FALSE(taken.pieceForPiece);
    EXPECT_TRUE(taken.capturedNonPawn);
    EXPECT_FALSE(taken.quiet);
}

}  // namespace
}  // namespace velmorant
