#include "evaluation/pieces.h"

namespace velmorant {

// Not built yet: the pieces contribute nothing and leave their attack sets and counters empty.
void evaluatePieces(const Position&, EvaluationContext&) {}

}  // namespace velmorant
