// magicfinder: finds the rook and bishop multipliers of the engine's sliding-attack tables for the
// fixed index shifts 52 and 55 and prints them as the C++ source of src/board/magics.cpp.
//
// It works on its own ray walks, not on the engine's tables, so it checks those tables rather than
// repeating them. A multiplier is accepted when every two occupancies of the square's mask that give
// different attack sets land on different indexes. The generator is seeded, so a run gives the same
// numbers again.
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

using Bitboard = uint64_t;

constexpr int ROOK_SHIFT = 52;
constexpr int BISHOP_SHIFT = 55;
constexpr int rookSteps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
constexpr int bishopSteps[4][2] = {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}};

bool onBoard(int file, int rank) {
    return file >= 0 && file < 8 && rank >= 0 && rank < 8;
}

// Along each ray every square up to and including the first occupied one.
Bitboard slide(int square, Bitboard occupancy, const int (&steps)[4][2]) {
    Bitboard attacks = 0;
    for (const auto& step : steps) {
        int file = square % 8 + step[0];
        int rank = square / 8 + step[1];
        while (onBoard(file, rank)) {
            const Bitboard bit = Bitboard{1} << (file + 8 * rank);
            attacks |= bit;
            if (occupancy & bit) break;
            file += step[0];
            rank += step[1];
        }
    }
    return attacks;
}

// The empty-board rays without the edge square at which each ends.
Bitboard relevantMask(int square, const int (&steps)[4][2]) {
    Bitboard mask = 0;
    for (const auto& step : steps) {
        int file = square % 8 + step[0];
        int rank = square / 8 + step[1];
        while (onBoard(file + step[0], rank + step[1])) {
            mask |= Bitboard{1} << (file + 8 * rank);
            file += step[0];
            rank += step[1];
        }
    }
    return mask;
}

uint64_t randomState = 0x9E3779B97F4A7C15ULL;

uint64_t nextRandom() {
    randomState ^= randomState << 13;
    randomState ^= randomState >> 7;
    randomState ^= randomState << 17;
    return randomState;
}

// Few set bits make good multipliers.
uint64_t sparseRandom() {
    return nextRandom() & nextRandom() & nextRandom();
}

uint64_t findMultiplier(int square, const int (&steps)[4][2], int shift) {
    const Bitboard mask = relevantMask(square, steps);
    std::vector<Bitboard> occupancies;
    std::vector<Bitboard> attacks;
    Bitboard subset = 0;
    do {
        occupancies.push_back(subset);
        attacks.push_back(slide(square, subset, steps));
        subset = (subset - mask) & mask;
    } while (subset != 0);

    std::vector<Bitboard> table(std::size_t{1} << (64 - shift));
    std::vector<int> used(table.size());
    for (int attempt = 1;; ++attempt) {
        const uint64_t multiplier = sparseRandom();
        if ((((mask * multiplier) >> 56) & 0xFF) == 0) continue;
        bool good = true;
        for (std::size_t i = 0; i < occupancies.size() && good; ++i) {
            const auto index = static_cast<std::size_t>((occupancies[i] * multiplier) >> shift);
            if (used[index] != attempt) {
                used[index] = attempt;
                table[index] = attacks[i];
            } else if (table[index] != attacks[i]) {
                good = false;
            }
        }
        if (good) return multiplier;
    }
}

void printTable(const char* name, const int (&steps)[4][2], int shift) {
    std::printf("const uint64_t %s[64] = {\n", name);
    for (int square = 0; square < 64; ++square) {
        std::printf("%s0x%016llxULL,%s", square % 4 == 0 ? "    " : " ",
                    static_cast<unsigned long long>(findMultiplier(square, steps, shift)),
                    square % 4 == 3 ? "\n" : "");
    }
    std::printf("};\n");
}

}  // namespace

int main() {
    std::printf(
        "// The multipliers of the sliding-attack tables, one per square (a1 first), for the fixed\n");
    std::printf(
        "// shifts 52 (rook) and 55 (bishop). Made by tools/magicfinder; run it to make them again.\n");
    std::printf("#include \"board/attacks.h\"\n\nnamespace velmorant {\n\n");
    printTable("rookMagicNumbers", rookSteps, ROOK_SHIFT);
    std::printf("\n");
    printTable("bishopMagicNumbers", bishopSteps, BISHOP_SHIFT);
    std::printf("\n}  // namespace velmorant\n");
    return 0;
}
