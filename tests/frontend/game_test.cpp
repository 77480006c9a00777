// Game records: moves appended only when legal, and the search position prepared from them with the
// keys of the game's earlier positions.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "board/fen.h"
#include "board/variation.h"
#include "frontend/boardreports.h"
#include "frontend/games/game.h"
#include "frontend/uci/movetext.h"

namespace velmorant {
namespace {

// Plays space-separated moves. For "e2e4 e7e5" the first round finds the space at 4 and drops five
// characters; the last word has no space, so both min calls fall back to the remaining size. A
// refused move ends only this helper, and the calling test runs on.
void appendMoves(Game& game, std::string_view moves) {
    while (!moves.empty()) {
        const size_t end = std::min(moves.find(' '), moves.size());
        ASSERT_EQ(appendGameMove(game, parseUciMove(moves.substr(0, end))), 0) << moves.substr(0, end);
        moves.remove_prefix(std::min(end + 1, moves.size()));
    }
}

std::string preparedFen(const Game& game) {
    auto variation = std::make_unique<Variation>();
    // ASSERT_EQ needs a function returning void, so a failure here is recorded and the FEN is
    // written all the same.
    EXPECT_EQ(prepareSearchPosition(*variation, game), 0);
    return writeFen(variation->position);
}

TEST(Game, StartsFromTheInitialPositionOrItsFen) {
    Game game;
    EXPECT_EQ(preparedFen(game), INITIAL_POSITION_FEN);
    setStartFromFen(game, "4k3/8/8/8/8/8/4P3/4K3 b - - 3 40");
    EXPECT_EQ(preparedFen(game), "4k3/8/8/8/8/8/4P3/4K3 b - - 3 40");
    // Only the SetUp tag is emptied; the start set again below must bring the position back.
    game.tags[TAG_SETUP].clear();
    EXPECT_EQ(preparedFen(game), INITIAL_POSITION_FEN) << "the FEN counts only with SetUp";
    setStartFromFen(game, "4k3/8/8/8/8/8/4P3/4K3 b - - 3 40");
    EXPECT_EQ(preparedFen(game), "4k3/8/8/8/8/8/4P3/4K3 b - - 3 40");
}

// The move number goes up after Black's move, as in a FEN text.
TEST(Game, PreparedPositionFollowsTheMoves) {
    Game game;
    appendMoves(game, "e2e4");
    // The e3 square is recorded although no black pawn could capture there.
    EXPECT_EQ(preparedFen(game), "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1");
    appendMoves(game, "c7c5 g1f3");
    // The second call continues the same game. The pawn move c7c5 resets the halfmove clock and
    // g1f3 raises it to 1.
    EXPECT_EQ(preparedFen(game), "rnbqkbnr/pp1ppppp/8/2p5/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 1 2");
}

TEST(Game, IllegalMoveIsRefusedAndChangesNothing) {
    Game game;
    appendMoves(game, "e2e4 e7e5");
    MoveNode* const last = game.lastNode;
    // In order: a king moving two squares, a pawn blocked by e5, a queen behind her own pawn, an
    // empty start square, a rook leaving its lines, and Black's castling on White's turn.
    for (const char* move : {"e1e3", "e4e5", "d1d8", "e2e4", "a1b4", "e8g8"}) {
        EXPECT_EQ(appendGameMove(game, parseUciMove(move)), -1) << move;
        EXPECT_EQ(game.lastNode, last) << move;
    }
    EXPECT_EQ(preparedFen(game), "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e6 0 2");
}

// The newest key of the game's past sits directly before the search's own; slots the game cannot
// fill hold no key of an earlier game, which the search would take for repetitions.
TEST(Game, KeyHistoryHoldsTheLastHundredPositionsAndNothingElse) {
    Game game;
    // More moves than the history has slots, so the oldest keys must fall out: slot 99 holds the
    // key of the 152nd move's node and slot 0 that of the 53rd.
    for (int i = 0; i < 38; ++i)
        appendMoves(game, "g1f3 g8f6 f3g1 f6g8");  // 152 plies
    auto variation = std::make_unique<Variation>();
    ASSERT_EQ(prepareSearchPosition(*variation, game), 0);
    const MoveNode* node = game.lastNode;
    for (int slot = GAME_KEY_HISTORY - 1; slot >= 0; --slot, node = node->previous) {
        EXPECT_EQ(variation->keyHistory[slot], node->position.hashValue) << slot;
    }

    Game shortGame;
    appendMoves(shortGame, "e2e4 e7e5 g1f3");
    // The same variation is used again with every slot set to a nonzero pattern, so a slot that
    // preparation fails to clear shows up below.
    for (uint64_t& key : variation->keyHistory)
        key = ~uint64_t{0};
    ASSERT_EQ(prepareSearchPosition(*variation, shortGame), 0);
    EXPECT_EQ(variation->keyHistory[99], shortGame.lastNode->position.hashValue);
    // Three moves make three nodes, which fill slots 97 to 99; the 97 slots before them must be
    // zero.
    EXPECT_EQ(variation->keyHistory[97], shortGame.firstNode->position.hashValue);
    for (int slot = 0; slot < 97; ++slot)
        EXPECT_EQ(variation->keyHistory[slot], 0u) << slot;
}

TEST(Game, UnreadableStartIsPassedUp) {
    Game game;
    // A board without kings is no usable start: preparation reports an error, and a move is
    // refused without a node being added.
    setStartFromFen(game, "8/8/8/8/8/8/8/8 w - - 0 1");
    auto variation = std::make_unique<Variation>();
    EXPECT_NE(prepareSearchPosition(*variation, game), 0);
    EXPECT_EQ(appendGameMove(game, parseUciMove("e2e4")), -1);
    EXPECT_EQ(game.lastNode, nullptr);
}

TEST(BoardReports, DiagramFromRankEightDown) {
    Game game;
    appendMoves(game, "e2e4");
    auto variation = std::make_unique<Variation>();
    ASSERT_EQ(prepareSearchPosition(*variation, game), 0);
    // Empty squares are stars, and the letters keep the case they have in a FEN. The pawn on e4
    // stands in the fifth row, fifth column, and the side to move closes the text without a
    // newline.
    EXPECT_EQ(
        formatBoardDiagram(variation->position),
        "rnbqkbnr\npppppppp\n********\n********\n****P***\n********\nPPPP*PPP\nRNBQKBNR\nBlack to move");
}

}  // namespace
}  // namespace velmorant
