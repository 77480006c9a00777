#include "evaluation/kingsafety.h"

namespace velmorant {

void clearKingSafetyHash(KingSafetyHashEntry* table) {
    for (int index = 0; index < KING_SAFETY_HASH_ENTRIES; ++index) {
        table[index].key = 0;
    }
}

// Not built yet: no king is in danger, and king safety contributes nothing.
int evaluateKingSafety(const Position&, EvaluationContext&, Color) {
    return 0;
}

}  // namespace velmorant
