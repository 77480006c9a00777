// The checked build's test of the evaluation context: an evaluation that reads a field before it
// writes it must stop the program, whatever kind of field and whatever use of it.
#include "evaluation/poison.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "board/bitboard.h"
#include "evaluation/evaluate.h"
#include "evaluation/kingsafety.h"
#include "support/positions.h"

namespace velmorant {
namespace {

using testing::positionFromFen;

// White has a passed pawn, both sides have their queens, so that every term has work to do.
constexpr const char* FEN = "3qk3/pp3ppp/8/3P4/8/8/PP3PPP/3QK3 w - - 0 1";

struct Reader {
    std::string report;  // what the report must say, as a regular expression
    std::function<int(EvaluationContext&, PawnHashEntry&)> evaluate;
};

// Each reader resets the context as the evaluation does, then reads one field it did not write. A
// reader whose poisoned read leads the sanitizer astray first (a square index from a poisoned set)
// stops the program as well.
TEST(CheckedBuildDeathTest, AFieldReadBeforeItIsWrittenStopsTheEvaluation) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto kingSafetyTable = std::make_unique<KingSafetyHashEntry[]>(KING_SAFETY_HASH_ENTRIES);
    KingSafetyHashEntry* const kingSafetyHash = kingSafetyTable.get();
    PawnHashEntry entry{};  // the position's entry of a pawn hash
    const Position position = positionFromFen(FEN);
    const std::string found = "checked build: the evaluation read its context before writing it: ";
    const std::string where = std::string(".*position: ") + FEN;
    const std::initializer_list<Reader> cases = {
        // The real terms, with the pawn structure left out: the pieces read the pawn attacks.
        {"(" + found + "the value differs" + where + ")|(runtime error: index [0-9]+ out of bounds)",
         [&](EvaluationContext& context, PawnHashEntry&) {
             resetEvaluationContext(context, kingSafetyHash);
             evaluatePositionalTerms(position, context);
             return getEvaluationSum(position, context, getBishopPairBonus());
         }},
        // A flag, one square of a set, a count against a bound, a sign.
        {found + "the value differs" + where,
         [&](EvaluationContext& context, PawnHashEntry&) {
             resetEvaluationContext(context, kingSafetyHash);
             return context.hasPassedOrCandidate[WHITE] ? 7 : 0;
         }},
        {found + "the value differs" + where,
         [&](EvaluationContext& context, PawnHashEntry&) {
             resetEvaluationContext(context, kingSafetyHash);
             return (context.passedPawns[BLACK] & squareBits[A1]) != 0 ? 7 : 0;
         }},
        {found + "the value differs with the context filled with 0x5a bytes" + where,
         [&](EvaluationContext& context, PawnHashEntry&) {
             resetEvaluationContext(context, kingSafetyHash);
             return context.threatCount[WHITE] >= 2 ? 7 : 0;
         }},
        {found + "the value differs" + where,
         [&](EvaluationContext& context, PawnHashEntry&) {
             resetEvaluationContext(context, kingSafetyHash);
             return context.kingAttackUnits[BLACK] < 0 ? 7 : 0;
         }},
        // The king dangers, which the quiescence search reads, left unwritten.
        {found + "kingDanger\\[0\\] differs" + where,
         [&](EvaluationContext& context, PawnHashEntry&) {
             context.balance = 0;
             return 0;
         }},
        // The pawn hash keeps what the analysis left in the context for later positions.
        {found + "the pawn-hash entry differs" + where,
         [&](EvaluationContext& context, PawnHashEntry& pawnEntry) {
             resetEvaluationContext(context, kingSafetyHash);
             pawnEntry.pawnAttacks[WHITE] = context.pawnAttacks[WHITE];
             return 0;
         }},
    };
    for (const Reader& c : cases) {
        EvaluationContext context;
        EXPECT_DEATH(
            evaluateUnderPoison(position, context, entry,
                                [&](EvaluationContext& poisoned) { return c.evaluate(poisoned, entry); }),
            c.report)
            << c.report;
    }
}

}  // namespace
}  // namespace velmorant
