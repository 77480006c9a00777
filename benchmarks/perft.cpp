// perft: leaf nodes per second of the legal move tree, counted through the staged generators, make,
// unmake and the king test over a fixed set of positions. Prints the one figure.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>

#include "board/fen.h"
#include "board/perft.h"
#include "board/position.h"
#include "board/variation.h"
#include "frontend/startup.h"

namespace {

struct BenchmarkPosition {
    const char* fen;
    int depth;
};

// Openings, a middle game full of tactics, pawn endings with en passant and promotions.
constexpr BenchmarkPosition positions[] = {
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 5},
    {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 4},
    {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 6},
    {"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", 5},
    {"rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", 4},
    {"n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1", 5},
};

}  // namespace

int main() {
    using namespace velmorant;
    initializeModules();
    const auto variation = std::make_unique<Variation>();
    uint64_t nodes = 0;
    const auto start = std::chrono::steady_clock::now();
    for (const BenchmarkPosition& entry : positions) {
        Position position{};
        if (readFen(entry.fen, position) != 0) {
            std::fprintf(stderr, "cannot read %s\n", entry.fen);
            return 1;
        }
        initializePosition(position);
        setVariationPosition(*variation, position);
        nodes += countLegalMoveSequences(*variation, entry.depth);
    }
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    std::printf("%.0f\n", static_cast<double>(nodes) / elapsed.count());
    return 0;
}
