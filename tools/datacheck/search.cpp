#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "frontend/uci/reports.h"
#include "kinds.h"
#include "search/hashtable.h"
#include "search/preparation.h"
#include "search/threads.h"

namespace velmorant::datacheck {

namespace {

// One reference search: the position and the principal-variation reports, in order.
struct SearchBlock {
    std::string fen;
    std::vector<std::string> lines;
};

constexpr std::string_view FEN_MARK = "fen ";

bool readBlocks(const std::string& path, std::vector<SearchBlock>& blocks) {
    std::ifstream file(path);
    if (!file) return false;
    std::string line;
    while (std::getline(file, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        if (line.starts_with(FEN_MARK)) {
            blocks.push_back(SearchBlock{line.substr(FEN_MARK.size()), {}});
        } else if (!blocks.empty()) {
            blocks.back().lines.push_back(line);
        } else {
            return false;
        }
    }
    return true;
}

// Filled by thread 0 of the search and read after it is joined.
std::vector<std::string> reportedLines;

std::string formatReport(const Variation& v) {
    return "depth " + std::to_string(v.iteration) + " seldepth " + std::to_string(v.selectiveDepth) +
           " nodes " + std::to_string(v.nodeCount) + " pv " + formatPvText(v) + " score " +
           formatScoreUci(v.pv.value);
}

int recordReport(int32_t event, Variation* v) {
    if (event == SEARCH_EVENT_NEW_PV) reportedLines.push_back(formatReport(*v));
    return 0;
}

// The depth of the last report of a block: the search need not go deeper.
int lastDepth(const SearchBlock& block) {
    if (block.lines.empty()) return 1;
    return std::max(1, std::atoi(block.lines.back().c_str() + std::string_view("depth ").size()));
}

// A search as a fresh engine runs it after "ucinewgame", "position fen" and a search without time
// limit: one thread, the shared table of start-up cleared by the new game, empty caches.
void runSearch(const SearchBlock& block) {
    static Variation root;
    static SearchTask task;
    setupVariationFromFen(root, block.fen);
    root.callback = recordReport;
    root.targetTime = 0;
    root.maximumTime = 0;
    root.isPondering = 0;
    root.previousMoveValue = 0;
    task.type = TASK_BEST_MOVE;
    task.variation = &root;
    newGameFlag = true;
    reportedLines.clear();
    SearchLimits limits;
    limits.depth = lastDepth(block);
    startSearchThreads(task, limits);
    waitForSearchThreads();
}

}  // namespace

int runSearch(char** arguments) {
    std::vector<SearchBlock> blocks;
    if (!readBlocks(arguments[0], blocks)) {
        std::printf("cannot read %s\n", arguments[0]);
        std::printf("0 passed, 0 failed\n");
        return 1;
    }
    int passed = 0;
    int failed = 0;
    for (const SearchBlock& block : blocks) {
        runSearch(block);
        size_t i = 0;
        while (i < block.lines.size() && i < reportedLines.size() && block.lines[i] == reportedLines[i])
            ++i;
        if (i == block.lines.size()) {
            ++passed;
            continue;
        }
        ++failed;
        std::printf("fen %s\n  line %zu expected %s\n  got %s\n", block.fen.c_str(), i + 1,
                    block.lines[i].c_str(),
                    i < reportedLines.size() ? reportedLines[i].c_str() : "no report");
    }
    std::printf("%d passed, %d failed\n", passed, failed);
    return failed == 0 ? 0 : 1;
}

}  // namespace velmorant::datacheck
