#include "board/perft.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "boardfixture.h"

namespace velmorant {
namespace {

using testing::variationFromFen;

// Counting the last ply from the move list, pins, king walks, castling and en passant included,
// gives every perft row's count.
TEST(Perft, LastPlyCountedFromTheListMatchesEveryRow) {
    std::ifstream file(std::string(VELMORANT_TEST_DATA) + "/perft.txt");
    std::string line;
    int rows = 0;
    while (std::getline(file, line)) {
        if (line.empty() || line[0] == '#') continue;
        const size_t first = line.find(';');
        const size_t second = line.find(';', first + 1);
        const auto variation = variationFromFen(line.substr(0, first));
        const int depth = std::stoi(line.substr(first + 1, second - first - 1));
        const uint64_t expected = std::stoull(line.substr(second + 1));
        EXPECT_EQ(countLegalMoveSequencesAtLastPly(*variation, depth), expected) << line;
        EXPECT_EQ(variation->ply, 0) << line;
        ++rows;
    }
    EXPECT_GT(rows, 0);
}

}  // namespace
}  // namespace velmorant
