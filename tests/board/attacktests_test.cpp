/*
 * Checks the move tests that work without making a move: pseudo-legality, legality, check-giving,
 * pins, movers, attackers and quietness. Two broad tests take the perft positions and those one
 * legal move further, and compare the predictions with what the generator, makeMoveGeneric and the
 * king tests show. The remaining tests are tables of single positions, mostly pairs that differ in
 * one detail and so show which rule decides the answer.
 */
#include "board/attacktests.h"

#include <gtest/gtest.h>

#include <set>

#include "board/makemove.h"
#include "board/perft.h"
#include "boardfixture.h"

namespace velmorant {
namespace {

using testing::moveFromText;
using testing::moveText;
using testing::positionFromFen;
using testing::variationFromFen;

Bitboard squares(std::initializer_list<Square> list) {
    Bitboard set = 0;
    for (Square square : list)
        set |= squareBits[square];
    return set;
}

// Every word a move can be: any from, any to, every promotion field the tests care about.
template <typename Test>
std::set<Move> wordsWhere(Test test) {
    std::set<Move> words;
    for (Square from = 0; from < 64; ++from) {
        for (Square to = 0; to < 64; ++to) {
            // With six promotion values this makes 64 * 64 * 6 = 24576 words a position, nearly
            // all of them nonsense that the test must refuse. The coloured queen is there because
            // promotion codes carry no colour.
            for (Piece promotion : {NO_PIECE, ROOK, KNIGHT, BISHOP, QUEEN, BLACK_QUEEN}) {
                const Move move = makeMoveCode(from, to, promotion);
                if (test(move)) words.insert(move);
            }
        }
    }
    return words;
}

// The positions of the perft rows and those one legal move further.
std::vector<Position> positionsNearThePerftRows() {
    std::vector<Position> positions;
    for (const std::string& fen : testing::perftRowFens()) {
        const auto variation = variationFromFen(fen);
        positions.push_back(variation->position);
        Move moves[STAGED_MOVE_CAPACITY];
        const int count = collectStagedMoves(variation->position, moves);
        for (int i = 0; i < count; ++i) {
            // A generated move may still be refused by the make or leave its own king attacked;
            // such a position is not kept.
            if (makeMoveGeneric(*variation, moves[i]) == 0 && isOpponentKingSafe(variation->position)) {
                positions.push_back(variation->position);
            }
            // Runs for refused moves too, so that each move of the list starts from the row's own
            // position. The position reached was copied before this.
            unmakeMove(*variation);
        }
    }
    return positions;
}

// The legality tests agree with the generators: out of check the pseudo-legal words are exactly the
// generated moves; in and out of check the legal words are exactly the generated moves that survive
// make and the king test.
TEST(AttackTests, PseudoLegalAndLegalWordsAreTheGeneratedMoves) {
    for (Position position : positionsNearThePerftRows()) {
        const std::string fen = writeFen(position);
        Move moves[STAGED_MOVE_CAPACITY];
        const int count = collectStagedMoves(position, moves);
        std::set<Move> generated;
        std::set<Move> legal;
        const auto variation = std::make_unique<Variation>();
        setVariationPosition(*variation, position);
        for (int i = 0; i < count; ++i) {
            // Reduces the list entry to the bare move word, the form that wordsWhere builds and
            // collects.
            const Move move = getMoveCode(moves[i]);
            // The set alone would hide a move generated twice; insert reports it.
            EXPECT_TRUE(generated.insert(move).second) << fen << " generates " << moveText(move) << " twice";
            if (makeMoveGeneric(*variation, move) == 0 && isOpponentKingSafe(variation->position))
                legal.insert(move);
            unmakeMove(*variation);
        }
        // In check the pseudo-legal comparison is left out and the legal sets alone are compared.
        if (isActiveKingSafe(position)) {
            EXPECT_EQ(wordsWhere([&](Move move) { return isPseudoLegalMove(position, move) == 1; }),
                      generated)
                << fen;
        }
        // Both directions are tested at once: a legal word that was not generated and a generated
        // legal move that is refused each make the sets differ.
        EXPECT_EQ(wordsWhere([&](Move move) { return isLegalMove(position, move) == 1; }), legal) << fen;
    }
}

// givesCheck says what making the move shows, en passant captures included.
TEST(AttackTests, GivesCheckMatchesTheMadeMove) {
    for (const Position& position : positionsNearThePerftRows()) {
        const auto variation = std::make_unique<Variation>();
        setVariationPosition(*variation, position);
        Move moves[STAGED_MOVE_CAPACITY];
        const int count = collectStagedMoves(variation->position, moves);
        for (int i = 0; i < count; ++i) {
            // Must be asked before the move is made, as givesCheck judges a move from the position
            // it is played in.
            const int predicted = givesCheck(moves[i], position);
            if (makeMoveGeneric(*variation, moves[i]) == 0 && isOpponentKingSafe(variation->position)) {
                // After the move the opponent is the side to move, so an unsafe active king is the
                // king in check. Moves that leave the mover's own king attacked are not compared.
                EXPECT_EQ(predicted, !isActiveKingSafe(variation->position))
                    << writeFen(position) << ' ' << moveText(moves[i]);
            }
            unmakeMove(*variation);
        }
    }
}

// Most rows come in pairs. The two e5d6 rows have the same men and differ only in the en passant
// field, so the capture must depend on that field; e2e4 fails once a pawn stands on e3, the square
// it passes over.
TEST(AttackTests, PseudoLegalityEdgeCases) {
    struct Case {
        const char* fen;
        const char* move;
        int pseudoLegal;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"4k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7a8", 0},  // to the last rank without promotion
             {"4k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7a8q", 1},
             {"4k3/8/P7/8/8/8/8/4K3 w - - 0 1", "a6a7q", 0},  // promotion from the sixth rank
             {"4k3/8/8/8/8/8/p7/4K3 b - - 0 1", "a2a1q", 1},
             {"4k3/8/8/8/8/8/8/4K2n w - - 0 1", "h1g3", 0},  // an enemy piece
             {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", "d4d5", 0},   // nothing there
             {"4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", "e1g1", 1},
             {"4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", "e1c1", 1},
             {"4k3/8/8/8/8/8/8/RN2K2R w KQ - 0 1", "e1c1", 0},  // b1 must be empty
             {"4k3/8/8/8/8/8/8/R3K2R w Q - 0 1", "e1g1", 0},    // no right
             {"4k3/8/8/4p3/8/8/4P3/4K3 w - - 0 1", "e2e4", 1},
             {"4k3/8/8/8/8/4p3/4P3/4K3 w - - 0 1", "e2e4", 0},
             {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6", 1},
             {"4k3/8/8/3pP3/8/8/8/4K3 w - - 0 1", "e5d6", 0},
             {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", "e1e1", 0},  // the null move
         }) {
        const Position position = positionFromFen(c.fen);
        EXPECT_EQ(isPseudoLegalMove(position, moveFromText(c.move)), c.pseudoLegal) << c.fen << ' ' << c.move;
    }
    const Position promoting = positionFromFen("4k3/8/8/8/8/8/p7/4K3 b - - 0 1");
    // The same promotion written as a2a1q is accepted above; with a coloured piece code in the
    // promotion field it must be refused.
    EXPECT_EQ(isPseudoLegalMove(promoting, makeMoveCode(A2, A1, BLACK_QUEEN)), 0);
}

// For castling, the king's path and target must be free of attack, but the rook's path need not
// be: the rook on b8 attacks b1, which the king does not cross from e1 to c1. For pins, a man on
// the line between king and slider may move along it or take the slider, but may not leave it.
TEST(AttackTests, LegalityEdgeCases) {
    struct Case {
        const char* fen;
        const char* move;
        int legal;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"4k3/8/8/8/8/7b/8/4K2R w K - 0 1", "e1g1", 0},  // f1 attacked
             {"4k3/8/8/8/8/8/7b/4K2R w K - 0 1", "e1g1", 0},  // g1 attacked: ends in check
             {"4k3/8/8/8/8/8/8/R3K3 w Q - 0 1", "e1c1", 1},
             {"1r2k3/8/8/8/8/8/8/R3K3 w Q - 0 1", "e1c1", 1},   // only b1 attacked
             {"4k3/8/8/1b6/8/8/4N3/4K3 w - - 0 1", "e2d4", 1},  // not pinned: the bishop eyes d3
             {"4k3/8/8/8/1b6/8/3N4/4K3 w - - 0 1", "d2f3", 0},  // pinned knight leaves the line
             {"4k3/8/8/8/1b6/8/3B4/4K3 w - - 0 1", "d2c3", 1},  // along the line
             {"4k3/8/8/8/1b6/8/3B4/4K3 w - - 0 1", "d2b4", 1},  // taking the pinner
             {"4k3/8/8/8/1b6/8/3B4/4K3 w - - 0 1", "d2e3", 0},
         }) {
        const Position position = positionFromFen(c.fen);
        // The test for legality must leave the position as it found it, hash included, so a copy
        // is kept to compare with.
        const Position before = position;
        EXPECT_EQ(isLegalMove(position, moveFromText(c.move)), c.legal) << c.fen << ' ' << c.move;
        EXPECT_EQ(writeFen(position), writeFen(before));
        EXPECT_EQ(position.hashValue, before.hashValue);
    }
}

// Covers checks that do not come from the moved man's target square alone. With the black king on
// a5, pawns on c5 and d5 and a white rook on h5, d5c6 takes both pawns off the fifth rank and the
// rook checks. In castling it is the rook, now on f1, that checks a king on f8. A promotion to a
// knight on a8 reaches c7 but not d8.
TEST(AttackTests, GivesCheckEdgeCases) {
    struct Case {
        const char* fen;
        const char* move;
        int check;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"4k3/8/8/8/4N3/8/8/4RK2 w - - 0 1", "e4c5", 1},  // knight off the rook's file
             {"4k3/8/8/8/4N3/8/8/4RK2 w - - 0 1", "e4f6", 1},
             {"8/8/8/K1pP3k/8/8/8/8 w - c6 0 1", "d5c6", 0},
             {"8/8/8/KPp4k/8/8/8/8 w - c6 0 1", "b5c6", 0},
             {"8/8/8/k1pP3R/8/8/8/4K3 w - c6 0 1", "d5c6", 1},  // en passant clears the rank
             // ... also when the capturing pawn stood between the king and the captured one
             {"8/8/8/k1Pp3R/8/8/8/4K3 w - d6 0 1", "c5d6", 1},
             {"8/8/8/kPp4R/8/8/8/4K3 w - c6 0 1", "b5c6", 1},
             {"8/8/8/R1pP3k/8/8/8/4K3 w - c6 0 1", "d5c6", 1},
             {"4k3/8/8/8/8/8/8/4K2R w K - 0 1", "e1g1", 0},
             {"5k2/8/8/8/8/8/8/4K2R w K - 0 1", "e1g1", 1},  // the rook on f1 checks
             {"3k4/P7/8/8/8/8/8/4K3 w - - 0 1", "a7a8q", 1},
             {"3k4/P7/8/8/8/8/8/4K3 w - - 0 1", "a7a8n", 0},
             {"8/P1k5/8/8/8/8/8/4K3 w - - 0 1", "a7a8n", 1},
             {"4k3/8/8/8/8/8/3P4/4K3 w - - 0 1", "d2d3", 0},
             {"4k3/8/3P4/8/8/8/8/4K3 w - - 0 1", "d6d7", 1},
         }) {
        const Position position = positionFromFen(c.fen);
        EXPECT_EQ(givesCheck(moveFromText(c.move), position), c.check) << c.fen << ' ' << c.move;
    }
}

TEST(AttackTests, PinsAndMovers) {
    Position position = positionFromFen("4k3/8/2n5/1B6/8/8/8/4K3 w - - 0 1");
    // The colour named is the side that pins: White's bishop on b5 holds the black knight on c6 to
    // the king on e8, while asking for Black finds nothing.
    EXPECT_EQ(getPinnedPieces(position, WHITE), squares({C6}));
    EXPECT_EQ(getPinnedPieces(position, BLACK), 0u);
    position = positionFromFen("4k3/3p4/2n5/1B6/8/8/8/4K3 w - - 0 1");
    // With two men between the bishop and the king, neither is pinned.
    EXPECT_EQ(getPinnedPieces(position, WHITE), 0u);

    const Position initial = positionFromFen(INITIAL_POSITION_FEN);
    // Movers to an empty square include pawn steps, also the double one, but not pawn captures: f3
    // is reached from g1 and f2, not from e2 or g2.
    EXPECT_EQ(getMoversTo(initial, E4, WHITE), squares({E2}));
    EXPECT_EQ(getMoversTo(initial, E3, WHITE), squares({E2}));
    EXPECT_EQ(getMoversTo(initial, F3, WHITE), squares({G1, F2}));
    EXPECT_EQ(getMoversTo(initial, C6, BLACK), squares({B8, C7}));
    EXPECT_EQ(getMoversTo(initial, D5, BLACK), squares({D7}));

    // Attackers are the reverse: the pawns on e2 and g2 count for f3 and the one on f2 does not. A
    // square held by a man of the same side counts as well, so d2 shows its defenders.
    EXPECT_EQ(getAttackersOfSquare(initial, F3, WHITE, initial.allPieces), squares({G1, E2, G2}));
    EXPECT_EQ(getAttackersOfSquare(initial, D2, WHITE, initial.allPieces), squares({B1, C1, D1, E1}));
    EXPECT_TRUE(isActiveKingSafe(initial));
    EXPECT_TRUE(isOpponentKingSafe(initial));
    EXPECT_FALSE(isActiveKingSafe(positionFromFen("4k3/8/8/8/8/3n4/8/4K3 w - - 0 1")));
}

// Quietness is a matter of the kind of move, not of its legality: the rook on h1 gives check, yet
// e1c1 still counts as quiet. En passant and promotion are not quiet although their target squares
// are empty.
TEST(AttackTests, QuietMoves) {
    const Position position = positionFromFen("4k3/P7/8/3pP3/8/8/8/R3K2r w Q d6 0 1");
    EXPECT_TRUE(isQuietMove(moveFromText("e1d2"), position));
    EXPECT_TRUE(isQuietMove(moveFromText("e1c1"), position));
    EXPECT_FALSE(isQuietMove(moveFromText("e5d6"), position));
    EXPECT_FALSE(isQuietMove(moveFromText("a7a8q"), position));
    EXPECT_FALSE(isQuietMove(moveFromText("a1h1"), position));
}

}  // namespace
}  // namespace velmorant
