// Positions and variations for the tests, set up from FEN text the way the engine sets them up.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string_view>

#include "board/fen.h"
#include "board/position.h"
#include "board/variation.h"

namespace velmorant::testing {

inline Position positionFromFen(std::string_view fen) {
    Position position{};
    EXPECT_EQ(readFen(fen, position), 0) << fen;
    initializePosition(position);
    return position;
}

// Variations are large; tests keep them on the heap.
inline std::unique_ptr<Variation> variationFromFen(std::string_view fen) {
    auto variation = std::make_unique<Variation>();
    setVariationPosition(*variation, positionFromFen(fen));
    return variation;
}

}  // namespace velmorant::testing
