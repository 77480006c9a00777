#include "board/fen.h"

#include <gtest/gtest.h>

#include "boardfixture.h"

namespace velmorant {
namespace {

TEST(Fen, WellFormedTextsRoundTrip) {
    for (const char* fen : {
             "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
             "8/8/1R5p/q5pk/PR3pP1/7P/8/7K b - g3 0 1",
             "rn3rk1/pbppq1pp/1p2pb2/4N2Q/3PN3/3B4/PPP2PPP/R3K2R w KQ - 4 11",
             "r3k2r/8/8/8/8/8/8/R3K2R b Kq - 99 250",
         }) {
        Position position{};
        ASSERT_EQ(readFen(fen, position), 0) << fen;
        EXPECT_EQ(writeFen(position), fen);
    }
    Position position{};
    ASSERT_EQ(readFen("8/8/1R5p/q5pk/PR3pP1/7P/8/7K b - g3 0 1", position), 0);
    EXPECT_EQ(position.enPassantSquare, G3);
    initializePosition(position);
    EXPECT_EQ(position.enPassantSquare, G3);
    ASSERT_EQ(readFen("rn3rk1/pbppq1pp/1p2pb2/4N2Q/3PN3/3B4/PPP2PPP/R3K2R w KQ - 4 11", position), 0);
    EXPECT_EQ(position.halfMoveClock, 4);
    EXPECT_EQ(position.moveNumber, 11);
}

// Each text either reads (result 0) or fails with -1; the failing ones stop where the text goes
// wrong.
TEST(Fen, MalformedTextsFail) {
    struct Case {
        const char* fen;
        int result;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"4k3/8/8/8/8/8/4K3 w - - 0 1", -1},      // six separators
             {"4k3/8/8/8/8/8/8/8/4K3 w - - 0 1", -1},  // nine ranks
             {"4k3/9/8/8/8/8/8/4K3 w - - 0 1", -1},    // the digit 9
             {"4k3/8P/8/8/8/8/8/4K3 w - - 0 1", -1},   // beyond file h
             {"4k3/8/8/8/8/8/8/4K3", -1},              // placement alone
             {"4k3/8/8/8/8/8/8/4K3 x - - 0 1", -1},    // side letter
             {"4k3/8/8/8/8/8/8/4K3 w KX - 0 1", -1},   // castling letter
             {"4k3/8/8/8/8/8/8/4K3 w KQ", -1},         // ends in the castling field
             {"4k3/8/8/8/8/8/8/4K3 w - e4 0 1", -1},   // en passant rank
             {"4k3/8/8/8/8/8/8/4K3 w - e3 0 1", 0},    // accepted whatever the board
             {"4k3/8/8/8/8/8/8/4K3 w - - x 1", -1},    // no clock digits
             {"4k3/8/8/8/8/8/8/4K3 w - - x", -1},      // a clock without digits, no move number
             {"4k3/8/8/8/8/8/8/4K3 w - - 0x", -1},     // a clock with more than digits
             {"4k3/8/8/8/8/8/8/4K3 w - e4", -1},       // en passant rank, no counters
             {"4k3/8/8/8/8/8/8/4K3 w KX -", -1},       // castling letter, no counters
             {"4k3/8/8/8/8/8/8/4K2x w - -", -1},       // piece letter, no counters
             {"4k3/8/8/8/8/8/4R3/4K3 w - -", -1},      // black, not to move, in check
             {"4k3/8/8/8/8/8/8/4K3 w -", -1},          // no en passant field
             {"4k3/8/8/8/8/8/8/4K3 wKQ - 0 1", 0},     // castling right after the side
             {"4k3/8/8/8/8/8/8/4K2x w - - 0 1", -1},   // unknown piece letter
             {"7/8/8/8/8/8/8/k6K w - - 0 1", 0},       // h8 left empty
         }) {
        Position position{};
        EXPECT_EQ(readFen(c.fen, position), c.result) << c.fen;
    }
}

// EPD lines and many scripts leave out the counters, or the move number alone: a game that starts
// there has played no move yet, whatever the clock says.
TEST(Fen, MissingCountersReadAsAGameStart) {
    struct Case {
        const char* fen;
        int halfMoveClock;
        int moveNumber;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq -", 0, 1},
             {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3", 0, 1},
             {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq -  ", 0, 1},
             {"4k3/8/8/8/8/8/8/4K3 w - - 7", 7, 1},
             {"4k3/8/8/8/8/8/8/4K3 w - - 7 ", 7, 1},
             {"4k3/8/8/8/8/8/8/4K3 w - - 7 40", 7, 40},
             {"4k3/8/8/8/8/8/8/4K3 w - - 7 x", 7, 0},  // a move number is taken as given
         }) {
        Position position{};
        position.halfMoveClock = -5;
        position.moveNumber = -5;
        ASSERT_EQ(readFen(c.fen, position), 0) << c.fen;
        EXPECT_EQ(position.halfMoveClock, c.halfMoveClock) << c.fen;
        EXPECT_EQ(position.moveNumber, c.moveNumber) << c.fen;
    }
    Position position{};
    ASSERT_EQ(readFen("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3", position), 0);
    EXPECT_EQ(position.enPassantSquare, E3);
    EXPECT_EQ(writeFen(position), "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1");
}

// Each castling letter grants its right once: repeated letters cannot reach rights never given or
// values past 15.
TEST(Fen, CastlingLettersAreOredNotAdded) {
    struct Case {
        const char* field;
        int rights;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"KQkq", 15},
             {"qkQK", 15},
             {"Kq", 9},
             {"KK", 1},
             {"KKKKQQQQkkkkqqqq", 15},
             {"K-k", 4},
             {"-", 0},
         }) {
        Position position{};
        ASSERT_EQ(readFen(std::string("r3k2r/8/8/8/8/8/8/R3K2R w ") + c.field + " - 0 1", position), 0)
            << c.field;
        EXPECT_EQ(position.castlingRights, c.rights) << c.field;
    }
}

// Everything downstream indexes its tables by the king squares and pawn ranks, and no search may
// meet a king that can be taken: a placement that no game can reach is refused.
TEST(Fen, PlacementsNoGameCanReachFail) {
    for (const char* fen : {
             "8/8/8/8/8/8/8/4K3 w - - 0 1",                 // no black king
             "4k3/8/8/8/8/8/8/8 b - - 0 1",                 // no white king
             "4k3/8/8/8/8/8/8/3KK3 w - - 0 1",              // two white kings
             "P3k3/8/8/8/8/8/8/4K3 w - - 0 1",              // pawn on the eighth rank
             "4k3/8/8/8/8/8/8/p3K3 b - - 0 1",              // pawn on the first rank
             "qqqqkqqq/qqqqqqqq/q7/8/8/8/8/4K3 b - - 0 1",  // seventeen black men
             "4k3/8/8/8/8/8/4R3/4K3 w - - 0 1",             // black, not to move, in check
             "4k3/8/8/8/8/8/3p4/4K3 b - - 0 1",             // white in check by a pawn
             "4k3/8/8/8/8/3n4/8/4K3 b - - 0 1",             // by a knight
             "8/8/8/8/8/8/3k4/4K3 w - - 0 1",               // the kings side by side
         }) {
        Position position{};
        EXPECT_EQ(readFen(fen, position), -1) << fen;
    }
    for (const char* fen : {
             "qqqqkqqq/qqqqqqqq/8/8/8/8/8/4K3 w - - 0 1",  // sixteen black men, white in check
             "4k3/8/8/8/8/8/4R3/4K3 b - - 0 1",            // the side to move in check
             "4k3/8/8/8/8/8/4p3/4K3 b - - 0 1",            // a pawn before the king gives no check
         }) {
        Position position{};
        EXPECT_EQ(readFen(fen, position), 0) << fen;
    }
}

// Counters far past any game saturate instead of overflowing.
TEST(Fen, CountersSaturate) {
    Position position{};
    ASSERT_EQ(
        readFen("4k3/8/8/8/8/8/8/4K3 w - - 99999999999999999999 123456789012345678901234567890", position),
        0);
    EXPECT_EQ(position.halfMoveClock, FEN_COUNTER_LIMIT);
    EXPECT_EQ(position.moveNumber, FEN_COUNTER_LIMIT);
    ASSERT_EQ(readFen("4k3/8/8/8/8/8/8/4K3 w - - 999999998 999999999", position), 0);
    EXPECT_EQ(position.halfMoveClock, 999999998);
    EXPECT_EQ(position.moveNumber, 999999999);
}

TEST(Fen, TablesOfLetters) {
    EXPECT_EQ(fenPieceCodes['K'], WHITE_KING);
    EXPECT_EQ(fenPieceCodes['q'], BLACK_QUEEN);
    EXPECT_EQ(fenPieceCodes['x'], NO_PIECE);
    EXPECT_EQ(fenPieceLetters[BLACK_KNIGHT], 'n');
    EXPECT_EQ(fenPieceLetters[2], 0);
}

}  // namespace
}  // namespace velmorant
