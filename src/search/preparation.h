// Making a Variation ready for a search once its position is set: counters cleared, the position's
// derived fields computed, the default table installed, draws scored 0 and the killers emptied.
#pragma once

#include <string_view>

#include "board/variation.h"

namespace velmorant {

void prepareVariation(Variation& variation);

// Sets the Variation to the position of a FEN text and prepares it. A text that cannot be read
// leaves the Variation as it was and gives readFen's failure value, so no caller ever searches a
// half-read board; 0 on success.
int setupVariationFromFen(Variation& variation, std::string_view text);

}  // namespace velmorant
