// Positions for the evaluation tests, set up the way the engine sets them up from FEN text.
#pragma once

#include <gtest/gtest.h>

#include <string_view>

#include "board/fen.h"
#include "board/position.h"

namespace velmorant::testing {

inline Position positionFromFen(std::string_view fen) {
    Position position{};
    EXPECT_EQ(readFen(fen, position), 0) << fen;
    initializePosition(position);
    return position;
}

}  // namespace velmorant::testing
