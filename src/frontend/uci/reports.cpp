/*
 * Turns search events into protocol lines. reportSearchInfo takes the I/O mutex and picks the
 * line: progress events give "info" lines, some only after a minimum time, while the end of the
 * search goes to answerAtSearchEnd, which calls back into reportSearchResult unless the answer is
 * held. The result also stores the best move's value in rootVariation and the ponder move in
 * uciState. The other functions here do not lock, so their callers must hold the mutex.
 */
#include "frontend/uci/reports.h"

#include <algorithm>
#include <cinttypes>
#include <cstdlib>
#include <memory>

#include "board/attacktests.h"
#include "board/makemove.h"
#include "board/position.h"
#include "common/format.h"
#include "common/messages.h"
#include "common/options.h"
#include "frontend/uci/answerhold.h"
#include "frontend/uci/movetext.h"
#include "frontend/uci/uciloop.h"
#include "frontend/uci/ucistate.h"
#include "search/hashtable.h"
#include "search/search.h"
#include "search/threads.h"

namespace velmorant {

namespace {

// A variation of 12 moves is sent as its first 8.
constexpr int PV_MOVES_SHOWN = 8;
// An interface needs no principal-variation line before this, nor the current root move.
constexpr double ITERATION_REPORT_MS = 250;
constexpr double CURRENT_MOVE_REPORT_MS = 500;
// Keeps the divisor above zero when the last clock reading equals the start time: 500 nodes then
// give 500000 nodes per second.
constexpr double SMALLEST_ELAPSED_SECONDS = 0.001;
constexpr double PERMILLE = 1000;

// The time of the search's last clock reading, not of the printing.
double elapsedMs(const Variation& variation) {
    return static_cast<double>(variation.lastClockReading - variation.startTime);
}

// A search without a legal move has no line to show; an empty "pv" is no line an interface can read.
void sendPvLine(Variation& variation) {
    const std::string pv = formatPvText(variation);
    if (pv.empty()) return;
    sendToGui("info depth %d seldepth %d time %.0f nodes %" PRIu64 " pv %s score %s tbhits %" PRIu64,
              variation.iteration, variation.selectiveDepth, elapsedMs(variation), readNodeCount(variation),
              pv.c_str(), formatScoreUci(variation.pv.value).c_str(), variation.tbHits);
    // Counted only when a line really went out, so the statistics event can tell that none has
    // been shown yet.
    ++variation.pvLineCount;
}

void sendCurrentMoveLine(const Variation& variation) {
    sendToGui("info depth %d seldepth %d currmove %s currmovenumber %d", variation.iteration,
              variation.selectiveDepth, formatMoveUci(static_cast<Move>(variation.currentRootMove)).c_str(),
              variation.currentRootMoveNumber);
}

void sendStatisticsLine(const Variation& variation) {
    const double elapsed = elapsedMs(variation);
    const uint64_t nodes = sumNodeCounts();
    // Elapsed time is in milliseconds: 3000000 nodes in 1500 ms give 2000000 per second.
    const double nodesPerSecond =
        static_cast<double>(nodes) / std::max(SMALLEST_ELAPSED_SECONDS, elapsed / 1000);
    const Hashtable& table = *variation.hashtable;
    // The used count is kept without a lock, so threads writing one slot at once may each count it:
    // the count can pass the entry count, the report never says more than full.
    const double hashFull = std::min(PERMILLE, PERMILLE * static_cast<double>(getHashtableUsedCount(table)) /
                                                   static_cast<double>(table.entryCount));
    // The fill is in thousandths: 262144 used of 1048576 entries is sent as 250.
    sendToGui("info time %0.f nodes %" PRIu64 " nps %.0f hashfull %.0f tbhits %" PRIu64, elapsed, nodes,
              nodesPerSecond, hashFull, variation.tbHits);
}

}  // namespace

// Scores up to LARGEST_PAWN_SCORE either way are sent as they are, so -35 gives "cp -35". Beyond
// that the minus sign is written here, which needs getMateMoves to return an unsigned count.
std::string formatScoreUci(int score) {
    if (std::abs(score) <= LARGEST_PAWN_SCORE) return "cp " + std::to_string(score);
    return (score > 0 ? "mate " : "mate -") + std::to_string(getMateMoves(score));
}

std::string formatPvText(const Variation& variation) {
    std::string text;
    const int count = std::min(variation.pv.length, PV_MOVES_SHOWN);
    for (int i = 0; i < count; ++i) {
        const Move move = variation.pv.moves[i];
        // An empty slot ends the line even if the length says more; in the first slot it leaves
        // the text empty and sendPvLine silent.
        if (move == NO_MOVE) break;
        if (i > 0) text += ' ';
        text += formatMoveUci(move);
    }
    return text;
}

void reportIteration(Variation& variation) {
    if (elapsedMs(variation) >= ITERATION_REPORT_MS) sendPvLine(variation);
}

void reportSearchResult(Variation& variation) {
    // Sent without the time threshold, so a search shorter than 250 ms still shows its line.
    sendPvLine(variation);
    // bestMove packs a value with the move; the bare code is what is tested, played and printed.
    const Move best = getMoveCode(static_cast<Move>(variation.bestMove));
    if (!isLegalMove(variation.startPosition, best)) {
        sendToGui("bestmove 0000");
        return;
    }
    rootVariation.previousMoveValue = getMoveValue(static_cast<Move>(variation.bestMove));
    // The second move of the variation is the expected reply: after "e2e4 e7e5" the answer is
    // "bestmove e2e4 ponder e7e5".
    uciState.ponderMove = variation.pv.length > 1 ? static_cast<Move>(variation.pv.moves[1]) : NO_MOVE;
    // The best move is played in a scratch record, because the reply's legality can only be judged
    // in the position after it and the search's own record must stay as it is.
    auto afterBest = std::make_unique<Variation>();
    setVariationPosition(*afterBest, variation.startPosition);
    makeMoveGeneric(*afterBest, best);
    if (uciState.ponderMove != NO_MOVE && isLegalMove(afterBest->position, uciState.ponderMove)) {
        sendToGui("bestmove %s ponder %s", formatMoveUci(best).c_str(),
                  formatMoveUci(uciState.ponderMove).c_str());
    } else {
        // Cleared so that uciState does not keep a ponder move the interface was never told about.
        uciState.ponderMove = NO_MOVE;
        sendToGui("bestmove %s", formatMoveUci(best).c_str());
    }
}

// The variation must be valid for every event that prints; the finished event does not read it,
// since the answer is taken from the main thread's record.
int reportSearchInfo(int32_t event, Variation* variation) {
    lockIoMutex();
    switch (event) {
        case SEARCH_EVENT_FINISHED:
            // Going through the hold state keeps "go infinite" silent at its end until "stop"
            // arrives.
            answerAtSearchEnd();
            break;
        case SEARCH_EVENT_DEPTH:
            reportIteration(*variation);
            break;
        case SEARCH_EVENT_NEW_PV:
            sendPvLine(*variation);
            break;
        case SEARCH_EVENT_CURRENT_MOVE:
            if (elapsedMs(*variation) >= CURRENT_MOVE_REPORT_MS) sendCurrentMoveLine(*variation);
            break;
        case SEARCH_EVENT_STATISTICS:
            sendStatisticsLine(*variation);
            if (elapsedMs(*variation) >= CURRENT_MOVE_REPORT_MS) sendCurrentMoveLine(*variation);
            // Gives a search that has shown no variation yet its first line once 250 ms have
            // passed; after that the count stops repeats from here.
            if (variation->pvLineCount == 0) reportIteration(*variation);
            break;
        default:
            break;
    }
    unlockIoMutex();
    return 0;
}

}  // namespace velmorant
