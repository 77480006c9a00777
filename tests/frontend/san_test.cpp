// SAN moves: written with just enough of the from square to tell pieces apart and with the check or
// mate sign, and read back to the one move they mean.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "board/fen.h"
#include "board/movepicker.h"
#include "board/variation.h"
#include "frontend/games/san.h"
#include "frontend/uci/movetext.h"
#include "match/notation.h"
#include "search/preparation.h"
#include "search/search.h"
#include "support/positions.h"

namespace velmorant {
namespace {

// One table lent to each Variation set up here. The assignment in variationAt can't copy an array,
// so the Variation only refers to it, and static storage keeps it alive longer than any of them.
uint16_t historyValues[HISTORY_TABLE_SIZE];

// A FEN that fails to load is reported, yet the Variation is still returned: gtest's ASSERT_
// macros need a function returning void, so EXPECT_EQ is used and the caller goes on.
std::unique_ptr<Variation> variationAt(const std::string& fen) {
    auto variation = std::make_unique<Variation>();
    EXPECT_EQ(setupVariationFromFen(*variation, fen), 0) << fen;
    variation->historyValues = historyValues;
    return variation;
}

constexpr const char* INITIAL = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
// Black knights on b8 and f6 both reach the empty d7. Their files differ, so the file letter alone
// tells them apart.
constexpr const char* TWO_KNIGHTS_TO_D7 = "rnbqkb1r/ppp1pppp/5n2/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1";
// Rooks on a1 and a3 share the file, so a file letter would say nothing and the rank digit has to
// be written.
constexpr const char* ROOKS_ON_A_FILE = "4k3/8/8/8/8/R7/8/R3K3 w - - 0 1";
constexpr const char* ROOKS_ON_FIRST_RANK = "4k3/8/8/8/8/8/8/R4RK1 w - - 0 1";
// Queens on e4, h4 and h1 all reach e1. The e4 queen is alone on its file (Qee1) and the h1 queen
// alone on its rank (Q1e1), but h4 shares its file with h1 and its rank with e4, so it needs the
// full square: Qh4e1.
constexpr const char* THREE_QUEENS_TO_E1 = "8/8/1k6/8/4Q2Q/8/8/K6Q w - - 0 1";
constexpr const char* KNIGHTS_ON_G_FILE = "4k3/8/8/6N1/8/8/8/4K1N1 w - - 0 1";
// The bishop on a5 pins the c3 knight to the king on e1. Both knights are a jump away from e2, but
// only g1e2 is legal, so disambiguation must count legal moves, not mere reach.
constexpr const char* PINNED_KNIGHT = "4k3/8/8/b7/8/2N5/8/4K1N1 w - - 0 1";
constexpr const char* EN_PASSANT = "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1";
// A queen on e8 checks the king on a4 along the diagonal, a knight there does not, so the sign
// depends on the promoted piece.
constexpr const char* PROMOTION = "8/4P3/8/8/k7/8/8/4K3 w - - 0 1";
constexpr const char* CAPTURE_PROMOTION = "3r3k/4P3/8/8/8/8/8/4K3 w - - 0 1";
// The check comes from the rook, which lands on f1 facing the king on f8; the king's own move
// gives none.
constexpr const char* SHORT_CASTLING_CHECK = "5k2/8/8/8/8/8/8/4K2R w K - 0 1";
constexpr const char* BLACK_LONG_CASTLING = "r3k3/8/8/8/8/8/8/4K3 b q - 0 1";
// The king on g8 is shut in by its own pawns, so Ra8 is mate, while Ra7 gives no check and gets no
// sign.
constexpr const char* BACK_RANK = "6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1";

TEST(San, MovesAreWrittenWithDisambiguationAndSigns) {
    struct Case {
        const char* fen;
        const char* move;
        const char* san;
    };
    // The last two rows hold moves that are not legal: the writer must return a bracketed note
    // with both squares, not something that looks like SAN.
    for (const Case& c : std::initializer_list<Case>{
             {INITIAL, "g1f3", "Nf3"},
             {INITIAL, "e2e4", "e4"},
             {TWO_KNIGHTS_TO_D7, "b8d7", "Nbd7"},
             {TWO_KNIGHTS_TO_D7, "f6d7", "Nfd7"},
             {ROOKS_ON_A_FILE, "a1a2", "R1a2"},
             {ROOKS_ON_A_FILE, "a3a2", "R3a2"},
             {ROOKS_ON_FIRST_RANK, "a1d1", "Rad1"},
             {ROOKS_ON_FIRST_RANK, "f1d1", "Rfd1"},
             {THREE_QUEENS_TO_E1, "h4e1", "Qh4e1"},
             {THREE_QUEENS_TO_E1, "h1e1", "Q1e1"},
             {THREE_QUEENS_TO_E1, "e4e1", "Qee1"},
             {KNIGHTS_ON_G_FILE, "g1f3", "N1f3"},
             {KNIGHTS_ON_G_FILE, "g5f3", "N5f3"},
             {PINNED_KNIGHT, "g1e2", "Ne2"},  // the pinned knight cannot go there
             {EN_PASSANT, "e5d6", "exd6"},
             {EN_PASSANT, "e1d2", "Kd2"},
             {PROMOTION, "e7e8q", "e8=Q+"},
             {PROMOTION, "e7e8n", "e8=N"},
             {CAPTURE_PROMOTION, "e7d8n", "exd8=N"},
             {CAPTURE_PROMOTION, "e7d8q", "exd8=Q+"},
             {SHORT_CASTLING_CHECK, "e1g1", "O-O+"},
             {BLACK_LONG_CASTLING, "e8c8", "O-O-O"},
             {BACK_RANK, "a1a8", "Ra8#"},
             {BACK_RANK, "a1a7", "Ra7"},
             {"4k3/8/8/8/8/8/4r3/4K3 w - - 0 1", "e1e2", "Kxe2"},
             {"4k3/8/8/8/8/8/3q4/4K3 w - - 0 1", "e1d2", "Kxd2"},
             {INITIAL, "e2e5", "(illegal move: e2-e5)"},
             {INITIAL, "e1g1", "(illegal move: e1-g1)"},
         }) {
        auto variation = variationAt(c.fen);
        const Position before = variation->position;
        EXPECT_EQ(formatMoveSan(*variation, parseUciMove(c.move)), c.san) << c.fen << ' ' << c.move;
        // Comparing bytes covers the fields of Position that the written move would not reveal, so
        // the writer must leave the position as it found it.
        EXPECT_EQ(std::memcmp(&before, &variation->position, sizeof before), 0) << "position changed";
    }
}

TEST(San, TokensAreReadToTheirMoves) {
    struct Case {
        const char* fen;
        const char* text;
        const char* move;  // "" for no move at all
    };
    // Reading is lenient after a complete move and strict within it. Signs, comments and a
    // following move are skipped ("Nf3+!? Nc6"), and a needless x is accepted (Qh4xe1 on an empty
    // square), but a dangling x as in "Nf3x" is refused, as is a token that fits two moves.
    for (const Case& c : std::initializer_list<Case>{
             {INITIAL, "Nf3", "g1f3"},
             {INITIAL, "Nf3+!? Nc6", "g1f3"},
             {INITIAL, "e4", "e2e4"},
             {INITIAL, "e3", "e2e3"},
             {INITIAL, "b4", "b2b4"},  // a lower-case b is a pawn
             {TWO_KNIGHTS_TO_D7, "e5", "e7e5"},
             {TWO_KNIGHTS_TO_D7, "Nbd7", "b8d7"},
             {TWO_KNIGHTS_TO_D7, "Nfd7", "f6d7"},
             {ROOKS_ON_A_FILE, "R1a2", "a1a2"},
             {ROOKS_ON_A_FILE, "R3a2", "a3a2"},
             {ROOKS_ON_FIRST_RANK, "Rad1", "a1d1"},
             {THREE_QUEENS_TO_E1, "Qh4e1", "h4e1"},
             {THREE_QUEENS_TO_E1, "Qh4xe1", "h4e1"},
             {KNIGHTS_ON_G_FILE, "N5f3", "g5f3"},
             {PINNED_KNIGHT, "Ne2", "g1e2"},
             {EN_PASSANT, "exd6", "e5d6"},
             {PROMOTION, "e8=Q+", "e7e8q"},
             {PROMOTION, "e8=N", "e7e8n"},
             {PROMOTION, "e8=K", ""},
             {PROMOTION, "e8Q", "e7e8q"},  // many files write promotion without '='
             {PROMOTION, "e8", ""},        // a pawn on the last rank must become something
             {INITIAL, "e4=Q", ""},
             {CAPTURE_PROMOTION, "exd8=N", "e7d8n"},
             {SHORT_CASTLING_CHECK, "O-O+", "e1g1"},
             {BLACK_LONG_CASTLING, "O-O-O", "e8c8"},
             {BACK_RANK, "Ra8#", "a1a8"},
             {BACK_RANK, "Ra8{mate}", "a1a8"},
             {BACK_RANK, "Ra8(Ra7)", "a1a8"},
             {SHORT_CASTLING_CHECK, "0-0+", "e1g1"},  // castling written with zeros
             {BLACK_LONG_CASTLING, "0-0-0", "e8c8"},
             {SHORT_CASTLING_CHECK, "Kg1", ""},  // castling is no king move
             {EN_PASSANT, "exd6e.p.", "e5d6"},
             {TWO_KNIGHTS_TO_D7, "Nd7", ""},    // either knight could go
             {TWO_KNIGHTS_TO_D7, "nd7", ""},    // piece letters are capitals
             {TWO_KNIGHTS_TO_D7, "Rd8d7", ""},  // the queen stands there, no rook
             {INITIAL, "Nf3x", ""},
             {INITIAL, "Xe4", ""},
             {INITIAL, "N", ""},
             {INITIAL, "Nz9", ""},
             {INITIAL, "Bb4", ""},  // no bishop reaches it
             {INITIAL, "e9", ""},
             {INITIAL, "e1", ""},  // no pawn can stand behind it
             {INITIAL, "", ""},
         }) {
        auto variation = variationAt(c.fen);
        const Move move = parseSanMove(c.text, variation->position);
        // An empty expected move stands for NO_MOVE, the one result for malformed, ambiguous and
        // impossible tokens alike.
        EXPECT_EQ(move, *c.move ? parseUciMove(c.move) : NO_MOVE) << c.fen << ' ' << c.text;
    }
}

// Every legal move of the perft positions reads back from its own SAN as itself.
TEST(San, EveryLegalMoveSurvivesWritingAndReading) {
    for (const std::string& fen : testing::perftRowFens()) {
        auto variation = variationAt(fen);
        MovePicker moves;
        buildRootMoveList(*variation, moves);
        for (int i = 0; i < moves.moveCount; ++i) {
            const Move move = getMoveCode(moves.moves[i]);
            const std::string san = formatMoveSan(*variation, move);
            // A missing disambiguation shows up here, because the reader refuses a token that fits
            // two moves. A wrong check sign would not, since the reader takes "Nf3+" even where
            // there is no check; the table of written moves covers that.
            EXPECT_EQ(parseSanMove(san, variation->position), move) << fen << ' ' << san;
        }
    }
}

// The match runner writes its games' SAN from a referee's answers, without a board of its own: for
// every legal move of the perft positions it writes what the engine writes.
TEST(San, MatchRunnerWritesWhatTheEngineWrites) {
    for (const std::string& fen : testing::perftRowFens()) {
        auto variation = variationAt(fen);
        MovePicker moves;
        buildRootMoveList(*variation, moves);
        // The list has to be complete before the first move is written: the runner gets only a FEN
        // and these strings, and another piece's move to the same square may come later in the
        // list.
        std::vector<std::string> legalMoves;
        for (int i = 0; i < moves.moveCount; ++i)
            legalMoves.push_back(formatMoveUci(moves.moves[i] & 0xFFFF));
        for (int i = 0; i < moves.moveCount; ++i) {
            // The low 16 bits of a list entry are the move itself; the rest is masked off before
            // the move is formatted.
            const Move move = moves.moves[i] & 0xFFFF;
            std::string engine = formatMoveSan(*variation, move);
            // The comparison leaves the sign out, so the engine's "Ra8#" is matched as "Ra8". A
            // move carries at most one sign, so removing one character is enough.
            if (engine.ends_with('+') || engine.ends_with('#')) engine.pop_back();
            EXPECT_EQ(match::sanOfMove(writeFen(variation->position), legalMoves, formatMoveUci(move)),
                      engine)
                << fen << ' ' << formatMoveUci(move);
        }
    }
}

}  // namespace
}  // namespace velmorant
