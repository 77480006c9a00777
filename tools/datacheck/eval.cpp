/*
 * Recomputes the static evaluation of the position in each FEN;score row and returns it with the
 * row's own score, leaving comparison and tally to checkRows.
 */
#include <memory>
#include <string>

#include "board/fen.h"
#include "board/position.h"
#include "evaluation/evaluate.h"
#include "kinds.h"
#include "rows.h"

namespace velmorant::datacheck {

int runEval(char** arguments) {
    // Both caches are emptied before every row, so each value is computed from the position alone.
    const auto pawnHash = std::make_unique<PawnHashEntry[]>(PAWN_HASH_ENTRIES);
    const auto kingSafetyHash = std::make_unique<KingSafetyHashEntry[]>(KING_SAFETY_HASH_ENTRIES);
    return checkRows(arguments[0], [&](std::string_view row) {
        const auto fields = splitFields(row);
        if (fields.size() != 2) return RowResult{false, {}, {}};
        Position position{};
        // Only a negative result makes the row unreadable here; a positive one is still evaluated.
        if (readFen(fields[0], position) < 0) return RowResult{false, {}, {}};
        initializePosition(position);
        clearPawnHash(pawnHash.get());
        clearKingSafetyHash(kingSafetyHash.get());
        EvaluationContext context;
        const int value = evaluatePosition(position, context, pawnHash.get(), kingSafetyHash.get());
        // Compared as text: a score written "+12" would not match a computed "12".
        return RowResult{true, std::string(fields[1]), std::to_string(value)};
    });
}

}  // namespace velmorant::datacheck
