// Positions and variations for the tests, set up from FEN text the way the engine sets them up.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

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

// The FEN texts of the perft rows.
inline std::vector<std::string> perftRowFens() {
    std::vector<std::string> fens;
    std::ifstream file(std::string(VELMORANT_TEST_DATA) + "/perft.txt");
    std::string line;
    while (std::getline(file, line)) {
        if (line.empty() || line[0] == '#') continue;
        fens.push_back(line.substr(0, line.find(';')));
    }
    EXPECT_FALSE(fens.empty());
    return fens;
}

}  // namespace velmorant::testing
