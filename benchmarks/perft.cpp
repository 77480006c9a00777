// perft: leaf nodes per second of the legal move tree over a fixed set of positions, counted two ways:
// every leaf made (through the staged generators, make, unmake and the king test, as datacheck
// counts) and the last ply counted from the legal moves without making them. Prints both
// figures, one a line; "perft made" or "perft listed" runs and prints only the one.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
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

using Counter = uint64_t (*)(velmorant::Variation&, int);

// Leaves per second over every position, or -1 when a position cannot be read.
double measure(Counter count, uint64_t& nodes) {
    using namespace velmorant;
    const auto variation = std::make_unique<Variation>();
    nodes = 0;
    const auto start = std::chrono::steady_clock::now();
    for (const BenchmarkPosition& entry : positions) {
        Position position{};
        if (readFen(entry.fen, position) != 0) {
            std::fprintf(stderr, "cannot read %s\n", entry.fen);
            return -1;
        }
        initializePosition(position);
        setVariationPosition(*variation, position);
        nodes += count(*variation, entry.depth);
    }
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    return static_cast<double>(nodes) / elapsed.count();
}

}  // namespace

int main(int argc, char** argv) {
    using namespace velmorant;
    const bool made = argc < 2 || std::strcmp(argv[1], "made") == 0;
    const bool listed = argc < 2 || std::strcmp(argv[1], "listed") == 0;
    if (!made && !listed) {
        std::fprintf(stderr, "usage: perft [made | listed]\n");
        return 1;
    }
    initializeModules();
    uint64_t nodes = 0;
    if (made) {
        const double rate = measure(countLegalMoveSequences, nodes);
        if (rate < 0) return 1;
        std::printf("%.0f leaves per second, every leaf made (%llu leaves)\n", rate,
                    static_cast<unsigned long long>(nodes));
    }
    if (listed) {
        const double rate = measure(countLegalMoveSequencesAtLastPly, nodes);
        if (rate < 0) return 1;
        std::printf("%.0f leaves per second, last ply counted, not made (%llu leaves)\n", rate,
                    static_cast<unsigned long long>(nodes));
    }
    return 0;
}
