#include "evaluation/evaluate.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string_view>

#include "board/packedscore.h"
#include "board/variation.h"
#include "common/options.h"
#include "evaluation/bitbase.h"
#include "evaluation/material.h"
#include "support/positions.h"

namespace velmorant {
namespace {

using testing::positionFromFen;

// One thread's caches, empty.
struct Caches {
    std::unique_ptr<PawnHashEntry[]> pawnHash = std::make_unique<PawnHashEntry[]>(PAWN_HASH_ENTRIES);
    std::unique_ptr<KingSafetyHashEntry[]> kingSafetyHash =
        std::make_unique<KingSafetyHashEntry[]>(KING_SAFETY_HASH_ENTRIES);
    std::unique_ptr<EvaluationHashEntry[]> evaluationHash =
        std::make_unique<EvaluationHashEntry[]>(EVALUATION_HASH_ENTRIES);

    // A search thread's Variation at the position, with these caches.
    std::unique_ptr<Variation> variationAt(const Position& position) {
        auto variation = std::make_unique<Variation>();
        setVariationPosition(*variation, position);
        variation->pawnHash = pawnHash.get();
        variation->kingSafetyHash = kingSafetyHash.get();
        variation->evaluationHash = evaluationHash.get();
        return variation;
    }

    PawnHashEntry& pawnEntry(const Position& position) {
        return pawnHash[position.pawnHashValue & PAWN_HASH_INDEX_MASK];
    }
};

int evaluateFen(std::string_view fen) {
    Caches caches;
    const Position position = positionFromFen(fen);
    EvaluationContext context;
    return evaluatePosition(position, context, caches.pawnHash.get(), caches.kingSafetyHash.get());
}

// The initial position is the same for both sides, so only the tempo of the side to move is left:
// 20 at phase 0, whichever side that is.
TEST(Evaluation, InitialPositionIsWorthTheTempo) {
    EXPECT_EQ(evaluateFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"), 20);
    EXPECT_EQ(evaluateFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1"), 20);
}

// Knights gain and rooks lose with many pawns, the bishop pair counts, two major pieces do some of
// the same work, and the side with more minor pieces gets a bonus.
TEST(Evaluation, MaterialBalance) {
    struct Case {
        const char* fen;
        int opening, endgame;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"4k3/8/8/8/8/8/8/4K2N w - - 0 1", -5 * 2 + 22, -5 * 14 + 14},
             {"4k3/8/8/8/8/8/8/2B1KB2 w - - 0 1", 52 + 22, 67 + 14},
             {"4k3/8/8/8/8/8/8/2B1K1B1 w - - 0 1", 22, 14},
             {"2b1kb2/8/8/8/8/8/8/2B1K1B1 w - - 0 1", -52, -67},
             {"r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K3 w - - 0 1", 3 * 11 + 7, 3 * 3 + 21},
             {"4k3/8/8/8/8/8/8/3QK2R w - - 0 1", 5 * 11 - 2, 5 * 3 - 7},
             {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 0, 0},
         }) {
        const PackedScore balance = getMaterialBalance(positionFromFen(c.fen), getBishopPairBonus());
        EXPECT_EQ(getOpeningValue(balance), c.opening) << c.fen;
        EXPECT_EQ(getEndgameValue(balance), c.endgame) << c.fen;
    }
}

TEST(Evaluation, MaterialWeightAndBishopPair) {
    const Position initial = positionFromFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    EXPECT_EQ(getMaterialWeight(initial, WHITE), 12);
    EXPECT_EQ(getMaterialWeight(initial, BLACK), 12);
    EXPECT_TRUE(hasBishopPair(initial, BLACK));
    const Position position = positionFromFen("1n2k3/8/8/8/8/8/8/2Q1KRB1 w - - 0 1");
    EXPECT_EQ(getMaterialWeight(position, WHITE), 4 + 2 + 1);
    EXPECT_EQ(getMaterialWeight(position, BLACK), 1);
    EXPECT_FALSE(hasBishopPair(position, WHITE));
}

// Gives the material-class entry of a position chosen scales for the length of a test.
class ChosenScales {
  public:
    ChosenScales(const Position& position, int white, int black)
        : entry_(materialInfoTable[getMaterialClassIndex(position)]), saved_(entry_) {
        entry_ = MaterialInfo{{static_cast<uint8_t>(white), static_cast<uint8_t>(black)}, {0, 0}};
    }
    ~ChosenScales() { entry_ = saved_; }

  private:
    MaterialInfo& entry_;
    MaterialInfo saved_;
};

// Two queens of either side, or four pieces besides the king, leave the endgame half whole whatever
// the material table says; weaker material takes the scale of the side ahead from the table.
TEST(Evaluation, MaterialScaleOfTheSideAhead) {
    for (const char* fen : {"4k3/8/8/8/8/8/8/2QQK3 w - - 0 1", "2qqk3/8/8/8/8/8/8/4KR2 w - - 0 1",
                            "4k3/8/8/8/8/8/8/1NNBKB2 w - - 0 1"}) {
        const Position position = positionFromFen(fen);
        const ChosenScales scales(position, 0, 0);
        EXPECT_EQ(getMaterialScale(position, 1), 16) << fen;
        EXPECT_EQ(getMaterialScale(position, 0), 16) << fen;
    }
    const Position position = positionFromFen("4k3/8/8/8/8/8/8/3RK3 w - - 0 1");
    const ChosenScales scales(position, 3, 5);
    EXPECT_EQ(getMaterialScale(position, 1), 3);
    EXPECT_EQ(getMaterialScale(position, 0), 3);
    EXPECT_EQ(getMaterialScale(position, -1), 5);
}

// The endgame half names the side ahead; when it is level the opening half does.
TEST(Evaluation, BlendTakesTheScaleOfTheSideAhead) {
    const Position position = positionFromFen("4k3/8/8/8/8/8/8/3RK3 w - - 0 1");
    ASSERT_EQ(position.gamePhase, 235);
    const ChosenScales scales(position, 16, 0);
    EXPECT_EQ(getScaledPhaseValue(makeScore(400, 0), position), 32);
    EXPECT_EQ(getScaledPhaseValue(makeScore(-400, 0), position), -8);
    EXPECT_EQ(getScaledPhaseValue(makeScore(400, -1), position), 8);
    EXPECT_EQ(getScaledPhaseValue(makeScore(-400, 1), position), -31);
}

// The bishop-pair options are read at every evaluation; the piece values only at start-up.
TEST(Evaluation, OptionsTakeEffectAsTheyAreRead) {
    constexpr std::string_view fen = "2n1k1n1/pppppppp/8/8/8/8/PPPPPPPP/2B1KB2 w - - 0 1";
    const Position position = positionFromFen(fen);
    const int before = evaluateFen(fen);
    const PackedScore balanceBefore = getMaterialBalance(position, getBishopPairBonus());

    const int knightOpening = valueKnightOpening;
    valueKnightOpening = knightOpening + 30;
    EXPECT_EQ(evaluateFen(fen), before);
    valueKnightOpening = knightOpening;

    const int pairEndgame = valueBishopPairEndgame;
    valueBishopPairEndgame = pairEndgame + 6;
    EXPECT_EQ(getMaterialBalance(position, getBishopPairBonus()), balanceBefore + makeScore(0, 6));
    const int after = evaluateFen(fen);
    EXPECT_GT(after, before);
    valueBishopPairEndgame = pairEndgame;

    // What the search's evaluation cache holds from before the change is not read after it.
    Caches caches;
    const auto variation = caches.variationAt(position);
    EXPECT_EQ(evaluate(variation.get(), 0), before);
    valueBishopPairEndgame = pairEndgame + 6;
    EXPECT_EQ(evaluate(variation.get(), 1), after);
    valueBishopPairEndgame = pairEndgame;
    EXPECT_EQ(evaluate(variation.get(), 2), before);
}

// A pawn-hash hit takes the stored pawn score as it stands. With kings and pawns only (phase 256,
// three pawns each so nobody is scaled down) the endgame half is the whole score.
TEST(Evaluation, PawnHashHitSuppliesThePawnScore) {
    Caches caches;
    const Position position = positionFromFen("4k3/ppp5/8/8/8/8/PPP5/4K3 w - - 0 1");
    ASSERT_EQ(position.gamePhase, 256);
    EvaluationContext context;
    const int computed =
        evaluatePosition(position, context, caches.pawnHash.get(), caches.kingSafetyHash.get());
    PawnHashEntry& entry = caches.pawnEntry(position);
    ASSERT_EQ(entry.key, position.pawnHashValue);
    entry.score += makeScore(0, 80);
    EXPECT_EQ(evaluatePosition(position, context, caches.pawnHash.get(), caches.kingSafetyHash.get()),
              computed + 80);
}

// A hit hands the stored sets and counts to the terms that follow.
TEST(Evaluation, PawnHashHitSuppliesThePawnSets) {
    Caches caches;
    const Position position = positionFromFen("4k3/pp6/8/8/8/8/1PP5/4K3 w - - 0 1");
    PawnHashEntry& entry = caches.pawnEntry(position);
    entry =
        PawnHashEntry{position.pawnHashValue, {0x10, 0x20}, {0x30, 0x40}, {0x50, 0x60}, {0x70, 0x80}, {1, 0},
                      makeScore(5, 6),        {7, 8},       {9, 10}};
    EvaluationContext context;
    evaluatePosition(position, context, caches.pawnHash.get(), caches.kingSafetyHash.get());
    for (Color color : {WHITE, BLACK}) {
        EXPECT_EQ(context.pawnAttacks[color], entry.pawnAttacks[color]);
        EXPECT_EQ(context.passedPawns[color], entry.passedPawns[color]);
        EXPECT_EQ(context.holes[color], entry.holes[color]);
        EXPECT_EQ(context.pawnAttackReach[color], entry.pawnAttackReach[color]);
        EXPECT_EQ(context.hasPassedOrCandidate[color], entry.hasPassedOrCandidate[color]);
        EXPECT_EQ(context.pawnWeightOnLight[color], entry.pawnWeightOnLight[color]);
        EXPECT_EQ(context.pawnWeightOnDark[color], entry.pawnWeightOnDark[color]);
    }
    EXPECT_EQ(entry.key, position.pawnHashValue);
    EXPECT_EQ(entry.score, makeScore(5, 6));
}

// Each side has its king and at most one pawn, and no en passant capture is pending.
TEST(Evaluation, KingAndPawnEndingsAreRecognised) {
    struct Case {
        const char* fen;
        bool isKpkp;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", true},
             {"4k3/4p3/8/8/8/8/4P3/4K3 b - - 0 1", true},
             {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", true},
             {"4k3/8/8/8/3pP3/8/8/4K3 b - e3 0 1", false},
             {"4k3/8/8/8/8/8/3PP3/4K3 w - - 0 1", false},
             {"4k3/8/8/8/8/8/8/4KN2 w - - 0 1", false},
             {"4k3/4p3/8/8/8/8/8/4K2Q w - - 0 1", false},
         }) {
        EXPECT_EQ(isKpkpPosition(positionFromFen(c.fen)), c.isKpkp) << c.fen;
    }
}

// Without pawns the pawn key is 0, which never hits: entry 0 is analysed afresh and overwritten.
TEST(Evaluation, PawnlessPositionsNeverHitThePawnHash) {
    Caches caches;
    const Position position = positionFromFen("4k3/8/8/8/8/8/8/4K2R b - - 0 1");
    ASSERT_EQ(position.pawnHashValue, 0u);
    EvaluationContext context;
    const int computed =
        evaluatePosition(position, context, caches.pawnHash.get(), caches.kingSafetyHash.get());
    caches.pawnHash[0].score = makeScore(0, 80);
    EXPECT_EQ(evaluatePosition(position, context, caches.pawnHash.get(), caches.kingSafetyHash.get()),
              computed);
    EXPECT_EQ(caches.pawnHash[0].key, 0u);
    EXPECT_EQ(caches.pawnHash[0].score, 0);
}

// The first evaluation at a ply fills the PlyRecord; later calls at that ply read it back without
// touching either cache, until the search clears the flag on entering a new node there.
TEST(Evaluation, PerPlyCache) {
    Caches caches;
    const Position position =
        positionFromFen("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3");
    const auto variation = caches.variationAt(position);

    EvaluationContext context;
    const int expected =
        evaluatePosition(position, context, caches.pawnHash.get(), caches.kingSafetyHash.get());
    clearPawnHash(caches.pawnHash.get());

    EXPECT_EQ(evaluate(variation.get(), 0), expected);
    PlyRecord& record = variation->plyRecords[0];
    EXPECT_EQ(record.evaluationCached, 1);
    EXPECT_EQ(record.evaluationValue, expected);
    EXPECT_EQ(caches.pawnEntry(position).key, position.pawnHashValue);

    clearPawnHash(caches.pawnHash.get());
    record.evaluationValue = expected + 1000;
    int kingDanger = -1;
    EXPECT_EQ(evaluateWithKingDanger(variation.get(), 0, kingDanger), expected + 1000);
    EXPECT_EQ(kingDanger, 0);
    EXPECT_EQ(caches.pawnEntry(position).key, 0u);

    EXPECT_EQ(variation->plyRecords[1].evaluationCached, 0);
    record.evaluationCached = 0;
    EXPECT_EQ(evaluate(variation.get(), 0), expected);
}

// The same position met again at another ply, or at the same ply in a later node, is read from the
// thread's evaluation cache with its king danger, without the pawn or king-shelter caches; a new
// game empties it.
TEST(Evaluation, EvaluationCache) {
    Caches caches;
    // White's king is under attack, so the danger is not 0.
    const Position position = positionFromFen("r5k1/5ppp/8/8/2q5/1n6/PP3PPP/2R3K1 w - - 0 1");
    const auto variation = caches.variationAt(position);
    EvaluationContext context;
    const int expected =
        evaluatePosition(position, context, caches.pawnHash.get(), caches.kingSafetyHash.get());
    const int expectedDanger = context.kingDanger[WHITE];
    ASSERT_GT(expectedDanger, 0);

    int kingDanger = -1;
    EXPECT_EQ(evaluateWithKingDanger(variation.get(), 3, kingDanger), expected);
    EXPECT_EQ(kingDanger, expectedDanger);
    clearPawnHash(caches.pawnHash.get());
    clearKingSafetyHash(caches.kingSafetyHash.get());
    kingDanger = -1;
    EXPECT_EQ(evaluateWithKingDanger(variation.get(), 7, kingDanger), expected);
    EXPECT_EQ(kingDanger, expectedDanger);
    EXPECT_EQ(caches.pawnEntry(position).key, 0u);

    // Emptied, the cache has the position evaluated afresh, through the pawn hash.
    clearEvaluationHash(caches.evaluationHash.get());
    EXPECT_EQ(evaluate(variation.get(), 9), expected);
    EXPECT_EQ(caches.pawnEntry(position).key, position.pawnHashValue);
}

}  // namespace
}  // namespace velmorant
