// The match runner's own rules: the clock it keeps for each side and the ends of a game it works out
// from the referee's FEN.
#include "match/notation.h"
#include "match/rules.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace velmorant::match {
namespace {

constexpr int64_t MS = 1000;

// A move within the time left is charged and earns the increment; within the tolerance past the flag
// the clock stops at zero before the increment; beyond it the side has lost.
TEST(MatchClock, ChargesMovesAndFlagsOverruns) {
    struct Case {
        int64_t remaining;
        int64_t elapsed;
        bool inTime;
        int64_t remainingAfter;
    };
    constexpr int64_t INCREMENT = 100 * MS;
    constexpr int64_t TOLERANCE = 50 * MS;
    for (const Case& c : std::initializer_list<Case>{
             {10'000 * MS, 400 * MS, true, 9'700 * MS},
             {300 * MS, 300 * MS, true, INCREMENT},
             {300 * MS, 350 * MS, true, INCREMENT},
             {300 * MS, 351 * MS, false, -51 * MS},
             {0, 20 * MS, true, INCREMENT},
         }) {
        GameClock clock{c.remaining, INCREMENT};
        EXPECT_EQ(chargeMove(clock, c.elapsed, TOLERANCE), c.inTime) << c.remaining << ' ' << c.elapsed;
        EXPECT_EQ(clock.remaining, c.remainingAfter) << c.remaining << ' ' << c.elapsed;
    }
}

// Each ending from the position alone: mate before the fifty-move rule, the counters left out of
// repetition, and only material that can never mate drawn.
TEST(MatchRules, FindsTheEndOfTheGame) {
    struct Case {
        const char* fen;
        size_t legalMoves;
        bool inCheck;
        std::optional<Ending> ending;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 20, false, std::nullopt},
             {"7k/5QQ1/8/8/8/8/8/K7 b - - 0 1", 0, true, Ending::Checkmate},
             {"7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", 0, false, Ending::Stalemate},
             {"7k/5QQ1/8/8/8/8/8/K7 b - - 100 80", 0, true, Ending::Checkmate},
             {"7k/8/8/8/8/8/6R1/K7 b - - 100 80", 3, false, Ending::FiftyMoves},
             {"7k/8/8/8/8/8/6R1/K7 b - - 99 80", 3, false, std::nullopt},
             {"7k/8/8/8/8/8/8/K7 w - - 0 1", 3, false, Ending::InsufficientMaterial},
             {"7k/8/8/8/8/8/8/KB6 w - - 0 1", 3, false, Ending::InsufficientMaterial},
             {"7k/8/8/8/8/8/8/KN6 w - - 0 1", 3, false, Ending::InsufficientMaterial},
             {"6bk/8/8/8/8/8/8/KB6 w - - 0 1", 3, false, Ending::InsufficientMaterial},
             {"5b1k/8/8/8/8/8/8/KB6 w - - 0 1", 3, false, std::nullopt},
             {"7k/8/8/8/8/8/8/KNN5 w - - 0 1", 3, false, std::nullopt},
             {"6nk/8/8/8/8/8/8/KB6 w - - 0 1", 3, false, std::nullopt},
             {"7k/8/8/8/8/8/P7/K7 w - - 0 1", 3, false, std::nullopt},
         }) {
        const std::vector<std::string> keys{repetitionKey(c.fen)};
        EXPECT_EQ(findEnding(c.legalMoves, c.inCheck, c.fen, keys), c.ending) << c.fen;
    }
}

// The third occurrence draws, whatever the move counters say; a different side to move or castling
// right makes a different position.
TEST(MatchRules, DrawsOnTheThirdRepetition) {
    const std::string fen = "r3k3/8/8/8/8/8/8/4K2R w Kq - 4 30";
    std::vector<std::string> keys{repetitionKey("r3k3/8/8/8/8/8/8/4K2R w Kq - 0 26"),
                                  repetitionKey("r3k3/8/8/8/8/8/8/4K2R b Kq - 1 26"),
                                  repetitionKey("r3k3/8/8/8/8/8/8/4K2R w q - 2 28"), repetitionKey(fen)};
    EXPECT_EQ(findEnding(20, false, fen, keys), std::nullopt);
    keys.push_back(repetitionKey("r3k3/8/8/8/8/8/8/4K2R w Kq - 8 32"));
    EXPECT_EQ(findEnding(20, false, fen, keys), Ending::Repetition);
}

// The PGN's moves in SAN from the referee's FEN and legal moves: the from file, rank or square only
// when another piece of the kind could go there too, captures en passant included, promotion,
// castling; the sign from the answer for the position after the move.
TEST(MatchNotation, MovesAreWrittenInSanFromTheRefereesAnswers) {
    struct Case {
        const char* fen;
        std::vector<std::string> legalMoves;  // the moves to the same square are all that matter
        const char* move;
        const char* san;
    };
    const char* const initial = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
    const char* const twoKnights = "rnbqkb1r/ppp1pppp/5n2/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1";
    const char* const threeQueens = "8/8/1k6/8/4Q2Q/8/8/K6Q w - - 0 1";
    for (const Case& c : std::initializer_list<Case>{
             {initial, {"g1f3", "b1c3"}, "g1f3", "Nf3"},
             {initial, {"e2e4"}, "e2e4", "e4"},
             {twoKnights, {"b8d7", "f6d7", "c8d7", "d8d7"}, "b8d7", "Nbd7"},
             {twoKnights, {"b8d7", "f6d7"}, "f6d7", "Nfd7"},
             {"4k3/8/8/8/8/R7/8/R3K3 w - - 0 1", {"a1a2", "a3a2"}, "a3a2", "R3a2"},
             {threeQueens, {"e4e1", "h4e1", "h1e1"}, "h4e1", "Qh4e1"},
             {threeQueens, {"e4e1", "h4e1", "h1e1"}, "h1e1", "Q1e1"},
             {threeQueens, {"e4e1", "h4e1", "h1e1"}, "e4e1", "Qee1"},
             {"4k3/8/8/b7/8/2N5/8/4K1N1 w - - 0 1", {"g1e2"}, "g1e2", "Ne2"},  // the other is pinned
             {"4k3/8/8/8/8/8/4r3/4K3 w - - 0 1", {"e1e2"}, "e1e2", "Kxe2"},
             {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", {"e5d6"}, "e5d6", "exd6"},
             {"8/4P3/8/8/k7/8/8/4K3 w - - 0 1", {"e7e8q"}, "e7e8q", "e8=Q"},
             {"3r3k/4P3/8/8/8/8/8/4K3 w - - 0 1", {"e7d8n"}, "e7d8n", "exd8=N"},
             {"5k2/8/8/8/8/8/8/4K2R w K - 0 1", {"e1g1"}, "e1g1", "O-O"},
             {"r3k3/8/8/8/8/8/8/4K3 b q - 0 1", {"e8c8"}, "e8c8", "O-O-O"},
         }) {
        EXPECT_EQ(sanOfMove(c.fen, c.legalMoves, c.move), c.san) << c.fen << ' ' << c.move;
    }
    EXPECT_STREQ(checkSign(false, 20), "");
    EXPECT_STREQ(checkSign(true, 2), "+");
    EXPECT_STREQ(checkSign(true, 0), "#");
}

}  // namespace
}  // namespace velmorant::match
