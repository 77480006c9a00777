// "position": the game the next search starts from, and the rule that takes a shorter move list for
// a new game.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

#include "board/fen.h"
#include "common/commandline.h"
#include "frontend/games/game.h"
#include "frontend/uci/positioncommand.h"
#include "frontend/uci/ucistate.h"
#include "search/threads.h"

namespace velmorant {
namespace {

std::string fenAfter(const std::string& line) {
    handlePositionCommand(line);
    auto variation = std::make_unique<Variation>();
    if (prepareSearchPosition(*variation, uciGame) != 0) return "(no position)";
    return writeFen(variation->position);
}

int movesInGame() {
    int count = 0;
    for (const MoveNode* node = uciGame.firstNode.get(); node != nullptr; node = node->next.get())
        ++count;
    return count;
}

TEST(PositionCommand, BuildsTheGameFromStartOrFen) {
    struct Case {
        const char* line;
        const char* fen;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"position startpos", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"},
             {"position startpos moves e2e4 e7e5 g1f3",
              "rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 1 2"},
             {"position fen 4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1"},
             {"position fen   4k3/8/8/8/8/8/4P3/4K3 w - - 0 1   moves e2e4 e8d7",
              "8/3k4/8/8/4P3/8/8/4K3 w - - 1 2"},
             // A move that is not legal ends the list there; what follows is not played.
             {"position startpos moves e2e4 e7e5 e1e3 g8f6",
              "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e6 0 2"},
             {"position startpos moves e2e4 xyz e7e5",
              "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1"},
             {"position startpos moves", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"},
             {"position garbage", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"},
             // Without its counters, or with the half-move clock alone, the FEN starts a game.
             {"position fen rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - moves e7e5",
              "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e6 0 2"},
             {"position fen 4k3/8/8/8/8/8/4P3/4K3 w - - 7 moves e1d1", "4k3/8/8/8/8/8/4P3/3K4 b - - 8 1"},
             {"position fen 4k3/8/8/8/8/8/4P3/4K3 w - -", "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1"},
             // Promotion letters of either case.
             {"position fen 8/4P3/8/8/8/8/k7/4K3 w - - 0 1 moves e7e8N", "4N3/8/8/8/8/8/k7/4K3 b - - 0 1"},
             {"position fen 8/4P3/8/8/8/8/k7/4K3 w - - 0 1 moves e7e8r", "4R3/8/8/8/8/8/k7/4K3 b - - 0 1"},
         }) {
        EXPECT_EQ(fenAfter(c.line), c.fen) << c.line;
    }
}

// A FEN text that cannot be read is told in a message and leaves no position to search: not a
// half-read board, and not the previous game either.
TEST(PositionCommand, UnreadableFenLeavesNoPosition) {
    for (const char* line :
         {"position fen 8/8/8/8/8/8/8/8 w - - 0 1 moves e2e4", "position fen 4k2P/8/8/8/8/8/8/4K3 w - - 0 1",
          "position fen", "position fen kk6/8/8/8/8/8/8/KK6 w - - 0 1",
          // Leaving out the counters excuses no broken field and no impossible position.
          "position fen 4k3/8/8/8/8/8/4P3/4K3 w - - x moves e2e4",
          "position fen 4k3/8/8/8/8/8/4P3/4K3 w - e4", "position fen 4k3/8/8/8/8/8/4P3/4K3 w Kx - moves e2e4",
          "position fen 4k3/8/8/8/8/8/4r3/4K3 b - -",
          "position fen 4k3/8/8/8/8/8/4Z3/4K3 w - - moves e1d1"}) {
        handlePositionCommand("position startpos moves e2e4");
        commandLine.uciMode = false;
        ::testing::internal::CaptureStdout();
        const std::string fen = fenAfter(line);
        const std::string message = ::testing::internal::GetCapturedStdout();
        commandLine.uciMode = true;
        EXPECT_EQ(fen, "(no position)") << line;
        EXPECT_EQ(movesInGame(), 0) << line;
        EXPECT_TRUE(message.starts_with("### ") && message.ends_with(" ###\n")) << message;
    }
}

// An interface that sends a move list at least two plies shorter than the last one has started a
// new game; one more move, or the same list again, is the same game.
TEST(PositionCommand, ShorterMoveListStartsANewGame) {
    struct Step {
        const char* line;
        bool newGame;
    };
    handlePositionCommand("position startpos moves e2e4 e7e5 g1f3 b8c6");
    for (const Step& step : std::initializer_list<Step>{
             {"position startpos moves e2e4 e7e5 g1f3 b8c6 f1b5", false},
             {"position startpos moves e2e4 e7e5 g1f3 b8c6 f1b5", false},
             {"position startpos moves e2e4 e7e5 g1f3 b8c6", false},
             {"position startpos moves e2e4 e7e5 g1f3", false},
             {"position startpos moves e2e4", true},
             {"position fen 4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", false},
             {"position startpos moves e2e4 e7e5", false},
             {"position startpos moves", true},
             {"position startpos moves e2e4 e7e5 e1e3 e8e7", false},
             {"position startpos moves e2e4 e7e5 e1e3 e8e7 g1f3", false},
         }) {
        newGameFlag = false;
        rootVariation.previousMoveValue = 17;
        handlePositionCommand(step.line);
        EXPECT_EQ(newGameFlag, step.newGame) << step.line;
        EXPECT_EQ(rootVariation.previousMoveValue, step.newGame ? 0 : 17) << step.line;
    }
    newGameFlag = false;
}

// A whole game played through one "position" line ends on the position an independent engine
// reaches with the same moves.
TEST(PositionCommand, RealGameEndsOnTheIndependentFen) {
    std::ifstream file(std::string(VELMORANT_TEST_DATA) + "/uci_game.txt");
    std::string moves;
    std::string fen;
    for (std::string line; std::getline(file, line);) {
        if (line.starts_with("#")) continue;
        (moves.empty() ? moves : fen) = line;
    }
    ASSERT_FALSE(fen.empty());
    EXPECT_EQ(fenAfter("position startpos moves " + moves), fen);
    EXPECT_EQ(movesInGame(), 260);
}

}  // namespace
}  // namespace velmorant
