// The terms after the pawn structure: the counters and sets the pieces leave for king safety and the
// later terms, the king shelter and its cache, passed pawns and the pawnless endings.
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>

#include "board/packedscore.h"
#include "evaluation/evaluate.h"
#include "evaluation/kingsafety.h"
#include "evaluation/passedpawns.h"
#include "evaluation/pawns.h"
#include "evaluation/pieces.h"
#include "support/positions.h"

namespace velmorant {
namespace {

using testing::positionFromFen;

Bitboard squares(std::initializer_list<Square> list) {
    Bitboard set = 0;
    for (Square square : list) {
        set |= Bitboard{1} << square;
    }
    return set;
}

// A context after every positional term, with its own king-safety cache.
struct Evaluated {
    std::unique_ptr<KingSafetyHashEntry[]> kingSafetyHash =
        std::make_unique<KingSafetyHashEntry[]>(KING_SAFETY_HASH_ENTRIES);
    Position position;
    EvaluationContext context{};

    explicit Evaluated(const char* fen) : position(positionFromFen(fen)) {
        resetEvaluationContext(context, kingSafetyHash.get());
        analysePawnStructure(position, context);
        evaluatePositionalTerms(position, context);
    }
};

// What the pieces count for the later terms: threats made, attackers of the king zone with their
// weights, sliders whose own man stands between them and the enemy king, and heavy pieces in the
// enemy half.
TEST(PieceCounters, ThreatsKingAttacksAndDiscoveredCheckers) {
    // One knight attacking two rooks is one threat.
    const Evaluated fork("r3r1k1/2N5/8/8/8/8/8/4K3 w - - 0 1");
    EXPECT_EQ(fork.context.threatCount[WHITE], 1);
    EXPECT_EQ(fork.context.threatCount[BLACK], 0);

    // The knight reaches e6 and f7 and the queen d6 and d7 of the zone around e8 (knight weight 2,
    // queen 5); the rook on the h-file stays outside. Black has a queen and enough men, so White's
    // attack counts; Black, with only king and queen, makes no attack worth counting.
    const Evaluated attack("4k3/pppq4/8/6N1/8/8/8/3QK2R w - - 0 1");
    EXPECT_EQ(attack.context.kingAttackUnits[WHITE], 2 * 65536 + 5 + 2);
    EXPECT_EQ(attack.context.kingAdjacentAttacks[WHITE], 2);
    EXPECT_EQ(attack.context.kingAttackUnits[BLACK], 0);

    // A bishop behind its own knight on the diagonal to the enemy king can give discovered check.
    const Evaluated battery("7k/8/8/8/3N4/8/1B6/4K3 w - - 0 1");
    EXPECT_EQ(battery.context.discoveredCheckers[WHITE], squares({B2}));

    // A rook on the fifth counts once, a queen twice, toward occupation of the enemy half.
    const Evaluated occupation("4k3/8/8/R2Q4/8/8/8/4K3 w - - 0 1");
    EXPECT_EQ(occupation.context.occupationCount[WHITE], 3);
    EXPECT_EQ(occupation.context.occupationCount[BLACK], 0);

    // A knight an enemy pawn attacks is an enemy threat.
    const Evaluated hit("4k3/8/3p4/4N3/8/8/8/4K3 w - - 0 1");
    EXPECT_EQ(hit.context.threatCount[BLACK], 1);
    EXPECT_EQ(hit.context.threatCount[WHITE], 0);
}

// A bishop that took a pawn on the edge and is cut off, or one shut in at home behind its blocked
// pawn, pays once per row of patterns however many bishops are caught; a bishop on the square without
// the man beside it pays nothing.
TEST(TrappedBishops, EachRowOfPatternsCostsOnce) {
    const PackedScore deep = -makeScore(125, 125);
    const PackedScore shallow = -makeScore(62, 62);
    const PackedScore home = -makeScore(50, 50);
    struct Case {
        const char* fen;
        Color color;
        PackedScore score;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"4k3/B7/1p6/8/8/8/8/4K3 w - - 0 1", WHITE, deep},
             {"1B2k3/2p5/8/8/8/8/8/4K3 w - - 0 1", WHITE, deep},
             {"4k3/7B/6p1/8/8/8/8/4K3 w - - 0 1", WHITE, deep},
             {"4k1B1/5p2/8/8/8/8/8/4K3 w - - 0 1", WHITE, deep},
             {"4k3/B6B/1p4p1/8/8/8/8/4K3 w - - 0 1", WHITE, deep},
             {"4k3/8/B7/1p6/8/8/8/4K3 w - - 0 1", WHITE, shallow},
             {"4k3/8/7B/6p1/8/8/8/4K3 w - - 0 1", WHITE, shallow},
             {"4k3/8/8/8/8/3N4/3P4/2B1K3 w - - 0 1", WHITE, home},
             {"4k3/8/8/8/8/4N3/4P3/4KB2 w - - 0 1", WHITE, home},
             {"4k3/B7/1p6/8/8/8/3P4/2B1K3 w - - 0 1", WHITE, deep},
             {"4k3/B7/8/1p6/8/8/3P4/2B1K3 w - - 0 1", WHITE, 0},
             {"4k3/8/8/8/8/1P6/b7/4K3 w - - 0 1", BLACK, deep},
             {"4k3/8/8/8/8/8/2P5/1b2K3 w - - 0 1", BLACK, deep},
             {"4k3/8/8/8/8/6P1/7b/4K3 w - - 0 1", BLACK, deep},
             {"4k3/8/8/8/8/8/5P2/4K1b1 w - - 0 1", BLACK, deep},
             {"4k3/8/8/8/1P6/b7/8/4K3 w - - 0 1", BLACK, shallow},
             {"4k3/8/8/8/6P1/7b/8/4K3 w - - 0 1", BLACK, shallow},
             {"2b1k3/3p4/3n4/8/8/8/8/4K3 w - - 0 1", BLACK, home},
             {"4kb2/4p3/4n3/8/8/8/8/4K3 w - - 0 1", BLACK, home},
             {"4kb2/4p3/8/8/8/8/8/4K3 w - - 0 1", BLACK, 0},
         }) {
        EXPECT_EQ(getTrappedBishopScore(positionFromFen(c.fen), c.color), c.score) << c.fen;
    }
}

// The pawn shelter of a king from the pawns alone: a full shelter is worth the least penalty, 10, and
// an open corner adds up its files and its diagonal.
TEST(KingShelter, PenaltiesFromThePawns) {
    struct Case {
        const char* fen;
        Color color;
        int shelter;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"4k3/5ppp/8/8/8/8/5PPP/6K1 w - - 0 1", WHITE, 10},
             // No pawns on g and h, none on the diagonal g2 to a8: 10 + 55 + 10 + 30 + 10.
             {"4k3/8/8/8/8/8/8/7K w - - 0 1", WHITE, 115},
             // The same for Black, mirrored.
             {"7k/8/8/8/8/8/8/4K3 b - - 0 1", BLACK, 115},
             // A pawn on g3 with an enemy pawn right in front of it: 15 for the shelter and the storm
             // of 20 halved; an enemy pawn on g3 against g2 storms in full while the king is at home.
             {"4k3/5p1p/8/8/6p1/6P1/5P1P/6K1 w - - 0 1", WHITE, 15 + 10},
             {"4k3/5p1p/8/8/8/6p1/5PPP/6K1 w - - 0 1", WHITE, 50},
         }) {
        const Position position = positionFromFen(c.fen);
        EXPECT_EQ(evaluateKingShelter(position, position.kingSquare[c.color], c.color), c.shelter) << c.fen;
    }
}

// A king that may still castle counts the mean of its shelter and the better one on the castled
// square; the cache keeps the value by pawns, king square and rights.
TEST(KingShelter, CastlingRightsAndTheCache) {
    const auto table = std::make_unique<KingSafetyHashEntry[]>(KING_SAFETY_HASH_ENTRIES);
    const Position castling = positionFromFen("4k3/8/8/8/8/8/5PPP/4K2R w K - 0 1");
    const int home = evaluateKingShelter(castling, E1, WHITE);
    const int castled = evaluateKingShelter(castling, G1, WHITE);
    ASSERT_LT(castled, home);
    EXPECT_EQ(getKingShelterCached(castling, WHITE, table.get()), (home + castled) / 2);

    const uint64_t key = getKingSafetyHashKey(castling, WHITE);
    KingSafetyHashEntry& entry = table[key & KING_SAFETY_HASH_INDEX_MASK];
    ASSERT_EQ(entry.key, key);
    entry.value = 1234;
    EXPECT_EQ(getKingShelterCached(castling, WHITE, table.get()), 1234);

    // Without the right the key differs, and the king counts where it stands.
    const Position moved = positionFromFen("4k3/8/8/8/8/8/5PPP/4K2R w - - 0 1");
    EXPECT_NE(getKingSafetyHashKey(moved, WHITE), key);
    EXPECT_EQ(getKingShelterCached(moved, WHITE, table.get()), home);
}

// Without an enemy queen there is no attack on the king, and king safety is the shelter alone.
TEST(KingSafety, AttackPartNeedsTheEnemyQueen) {
    const Evaluated quiet("r3k3/8/8/8/8/8/8/4K3 w - - 0 1");
    EXPECT_EQ(quiet.context.kingDanger[WHITE], evaluateKingShelter(quiet.position, E1, WHITE));
}

TEST(PassedPawns, RankWeights) {
    const int expected[8] = {0, 0, 0, 81, 241, 481, 800, 0};
    for (int rank = 0; rank < 8; ++rank) {
        EXPECT_EQ(getPassedPawnRankWeight(rank), expected[rank]) << rank;
    }
}

// Passed pawns need only the pawn sets and the attack sets, which without pieces are the pawns'.
EvaluationContext passedPawnTerms(const Position& position) {
    EvaluationContext context{};
    analysePawnStructure(position, context);
    for (Color color : {WHITE, BLACK}) {
        context.attackedBy[color] = context.pawnAttacks[color];
    }
    evaluatePassedPawns(position, context);
    return context;
}

// The king outside the square of the pawn cannot catch it: the pawn gets the unstoppable bonus and
// no king-distance or path terms; inside the square it races the king.
TEST(PassedPawns, UnstoppablePawnAgainstTheLoneKing) {
    const EvaluationContext outside = passedPawnTerms(positionFromFen("8/8/P4k2/8/8/8/8/4K3 w - - 0 1"));
    EXPECT_EQ(getOpeningValue(outside.balance), 20 * 12 * 118 / 256);
    EXPECT_EQ(getEndgameValue(outside.balance), 481 + 170 * 118 / 256);
    EXPECT_EQ(outside.kingDanger[BLACK], 110);

    // The king on c5 catches it with Black to move: 170 + 144 - 288 for the kings, 14k on a free
    // path, k with no own man in the way.
    const EvaluationContext inside = passedPawnTerms(positionFromFen("8/8/P7/2k5/8/8/8/4K3 b - - 0 1"));
    EXPECT_EQ(getOpeningValue(inside.balance), 110);
    EXPECT_EQ(getEndgameValue(inside.balance), (170 + 144 - 288 + 14 * 12 + 12) * 118 / 256);
}

// A rook pawn is harder to stop for a knight and easier for a rook; a pawn on its third rank gets the
// base value alone.
TEST(PassedPawns, RookPawnsAndSlowPawns) {
    const auto endgame = [](const char* fen) {
        return getEndgameValue(passedPawnTerms(positionFromFen(fen)).balance);
    };
    // On a7 before its blocker on a8: 260 for the rank, 6k x 4 for the defending king, -4k x 7 for
    // the own king; a quarter more against the knight, a quarter less against the rook; each scaled
    // by what the defender has left.
    EXPECT_EQ(endgame("n3k3/P7/8/8/8/8/8/4K3 w - - 0 1"), (180 + 45) * 115 / 256);
    EXPECT_EQ(endgame("r3k3/P7/8/8/8/8/8/4K3 w - - 0 1"), (180 - 45) * 112 / 256);
    EXPECT_EQ(endgame("4k3/8/8/8/8/P7/8/4K3 w - - 0 1"), 20 * 118 / 256);
}

// In a pawnless ending the weaker king is driven to the edge, to the bishop's corner when a bishop
// does the mating.
TEST(PawnlessEndings, WeakerKingIsDrivenToTheEdge) {
    const Position rook = positionFromFen("8/8/8/8/8/8/8/k1K4R b - - 0 1");
    EXPECT_TRUE(isWeakerKingEnding(rook, BLACK));
    EXPECT_FALSE(isWeakerKingEnding(rook, WHITE));
    EXPECT_EQ(getWeakerKingPenalty(rook, BLACK), 15 * 9 - 5 * 2 + 35);

    // Bishop and knight with a light-squared bishop mate in a8 or h1, not a1.
    const Position lightBishop = positionFromFen("8/8/8/8/8/8/8/k1K2BN1 b - - 0 1");
    EXPECT_EQ(getWeakerKingPenalty(lightBishop, BLACK), 15 * 3 - 5 * 2 + 35);
    EXPECT_FALSE(isWeakerKingEnding(positionFromFen("8/8/8/8/8/8/P7/k1K4R b - - 0 1"), BLACK));
}

TEST(Space, CountsOnlyWithMinorPieces) {
    EXPECT_EQ(getSpaceWeight(positionFromFen("4k3/pppppppp/8/8/8/8/PPPPPPPP/R2QK2R w - - 0 1")), 0);
    EXPECT_EQ(getSpaceWeight(positionFromFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1")),
              64);
}

}  // namespace
}  // namespace velmorant
