// Search speed: nodes per second over a fixed set of positions, each searched to a fixed depth from a
// cleared table, first with one thread and then with eight, or with the thread counts given as
// arguments ("search 1" for the one-thread figure alone). Prints the figures; asserts nothing.
#include <cinttypes>
#include <cstdio>
#include <cstdlib>

#include "common/clock.h"
#include "common/options.h"
#include "frontend/startup.h"
#include "search/hashtable.h"
#include "search/preparation.h"
#include "search/threads.h"

namespace velmorant {
namespace {

constexpr int BENCHMARK_DEPTH = 11;

constexpr const char* POSITIONS[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
    "r1bq1rk1/pp2ppbp/2np1np1/8/3NP3/2N1BP2/PPPQ2PP/R3KB1R w KQ - 3 9",
    "8/8/4k3/3p4/3P4/4K3/8/8 w - - 0 1",
};

struct Figures {
    uint64_t nodes = 0;
    int64_t milliseconds = 0;
};

Figures searchAll(int threads) {
    static Variation root;
    static SearchTask task;
    Figures figures;
    numberOfThreads = threads;
    for (const char* fen : POSITIONS) {
        if (setupVariationFromFen(root, fen) != 0) {
            std::printf("unreadable position %s\n", fen);
            continue;
        }
        root.callback = nullptr;
        root.targetTime = 0;
        root.maximumTime = 0;
        root.isPondering = 0;
        task.type = TASK_BEST_MOVE;
        task.variation = &root;
        newGameFlag = true;
        const int64_t start = getTimestampMs();
        startSearchThreads(task, {BENCHMARK_DEPTH, 0});
        waitForSearchThreads();
        figures.milliseconds += getTimestampMs() - start;
        figures.nodes += task.totalNodes;
    }
    return figures;
}

void report(int threads, const Figures& figures) {
    const double seconds = static_cast<double>(figures.milliseconds) / 1000;
    std::printf("%d thread%s: %" PRIu64 " nodes in %.3f s, %.0f nodes per second\n", threads,
                threads == 1 ? "" : "s", figures.nodes, seconds,
                static_cast<double>(figures.nodes) / (seconds > 0 ? seconds : 0.001));
}

}  // namespace
}  // namespace velmorant

int main(int argc, char** argv) {
    using namespace velmorant;
    initializeModules();
    if (argc < 2) {
        for (const int threads : {1, MAXIMUM_SEARCH_THREADS})
            report(threads, searchAll(threads));
        return 0;
    }
    for (int i = 1; i < argc; ++i) {
        const int threads = std::atoi(argv[i]);
        if (threads < 1 || threads > MAXIMUM_SEARCH_THREADS) {
            std::printf("thread counts run from 1 to %d\n", MAXIMUM_SEARCH_THREADS);
            return 1;
        }
        report(threads, searchAll(threads));
    }
    return 0;
}
