// The checked build's test of the evaluation context's promise that every field is written before it
// is read, though the record is never cleared. The evaluation runs three times, its context filled
// first with the byte 0x00, then 0xFF, then 0x5A, and the pawn-hash entry it may refill put back as
// it was before each run; the value, both king dangers and the refilled entry must come out the same.
// A field read before it is written makes the result depend on its fill: a set tested against any
// square is empty in the first fill and full in the second, a flag is 0 in the first and set in the
// others, a counter is 0, -1 and a large positive number (so any comparison with a small bound, or a
// sign test, differs), and the cache pointer is null or far outside the program. A read whose every
// use gives the same result under the three fills cannot change the evaluation's outcome.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "board/consistency.h"
#include "evaluation/context.h"
#include "evaluation/pawns.h"

namespace velmorant {

inline constexpr unsigned char CONTEXT_POISON_FILLS[] = {0x00, 0xFF, 0x5A};

inline bool isSamePawnEntry(const PawnHashEntry& a, const PawnHashEntry& b) {
    const auto same = [](const auto& x, const auto& y) { return std::memcmp(&x, &y, sizeof x) == 0; };
    return a.key == b.key && same(a.pawnAttacks, b.pawnAttacks) && same(a.passedPawns, b.passedPawns) &&
           same(a.holes, b.holes) && same(a.pawnAttackReach, b.pawnAttackReach) &&
           same(a.hasPassedOrCandidate, b.hasPassedOrCandidate) && a.score == b.score &&
           same(a.pawnWeightOnLight, b.pawnWeightOnLight) && same(a.pawnWeightOnDark, b.pawnWeightOnDark);
}

// Runs evaluate(context) under each fill and returns its value; aborts with a report when the fills
// disagree. pawnEntry is the pawn-hash entry of the position, the one state outside the context that
// an evaluation writes from the context.
template <typename Evaluate>
int evaluateUnderPoison(const Position& position, EvaluationContext& context, PawnHashEntry& pawnEntry,
                        Evaluate evaluate) {
    const PawnHashEntry entryBefore = pawnEntry;
    int firstValue = 0;
    int32_t firstDanger[2] = {};
    PawnHashEntry firstEntry{};
    for (const unsigned char fill : CONTEXT_POISON_FILLS) {
        pawnEntry = entryBefore;
        std::memset(static_cast<void*>(&context), fill, sizeof context);
        const int value = evaluate(context);
        if (fill == CONTEXT_POISON_FILLS[0]) {
            firstValue = value;
            firstDanger[0] = context.kingDanger[0];
            firstDanger[1] = context.kingDanger[1];
            firstEntry = pawnEntry;
            continue;
        }
        const char* differs = value != firstValue                       ? "the value"
                              : context.kingDanger[0] != firstDanger[0] ? "kingDanger[0]"
                              : context.kingDanger[1] != firstDanger[1] ? "kingDanger[1]"
                              : !isSamePawnEntry(pawnEntry, firstEntry) ? "the pawn-hash entry"
                                                                        : nullptr;
        if (differs == nullptr) continue;
        char text[200];
        std::snprintf(text, sizeof text,
                      "the evaluation read its context before writing it: %s differs with the context "
                      "filled with 0x%02x bytes from 0x%02x bytes (value %d against %d)",
                      differs, fill, CONTEXT_POISON_FILLS[0], value, firstValue);
        failCheck(position, text);
    }
    return firstValue;
}

}  // namespace velmorant
