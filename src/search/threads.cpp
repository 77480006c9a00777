#include "search/threads.h"

#include <pthread.h>
#include <sys/mman.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "common/messages.h"
#include "common/options.h"
#include "evaluation/evaluate.h"
#include "evaluation/kingsafety.h"
#include "evaluation/pawns.h"
#include "search/hashtable.h"
#include "search/matesearch.h"
#include "search/searchend.h"

namespace velmorant {

Variation threadVariations[MAXIMUM_SEARCH_THREADS];

namespace {

constexpr int THREAD_START_FAILURE_STATUS = 1;
// The evaluation caches are read at random, one entry per evaluation; on pages of this size the
// processor finds an entry's page without a table walk of its own.
constexpr size_t HUGE_PAGE_BYTES = size_t{1} << 21;

// Per-slot memory for the life of the process: each thread's own caches and history tables.
alignas(HUGE_PAGE_BYTES) PawnHashEntry pawnHashes[MAXIMUM_SEARCH_THREADS][PAWN_HASH_ENTRIES];
alignas(HUGE_PAGE_BYTES)
    KingSafetyHashEntry kingSafetyHashes[MAXIMUM_SEARCH_THREADS][KING_SAFETY_HASH_ENTRIES];
alignas(HUGE_PAGE_BYTES)
    EvaluationHashEntry evaluationHashes[MAXIMUM_SEARCH_THREADS][EVALUATION_HASH_ENTRIES];
uint16_t historyTables[MAXIMUM_SEARCH_THREADS][3][HISTORY_TABLE_SIZE];

// Touched by the front-end thread only.
pthread_t searchThreadHandles[MAXIMUM_SEARCH_THREADS];
// Slots whose tables have been handed to a search or brought into memory; the others still hold the
// zeros of program start, on pages the system has not given yet.
bool slotTablesTouched[MAXIMUM_SEARCH_THREADS];
// A new game's clearing was done before its first search. A mate search that comes first fills the
// table again, and the best-move search after it must still begin on an empty one.
bool newGameClearedAhead = false;
bool needsJoin[MAXIMUM_SEARCH_THREADS];
SearchLimits slotLimits[MAXIMUM_SEARCH_THREADS];

// Written only by startSearchThreads, once every slot is joined and before any thread is created,
// which makes them visible to the threads; while threads run they are only read.
SearchTask* currentSearchTask = nullptr;
int32_t activeThreadCount = 1;

void* runSearchThread(void* argument) {
    Variation& v = *static_cast<Variation*>(argument);
    searchLimits = slotLimits[v.threadIndex];
    SearchTask& task = *currentSearchTask;
    const bool answers = v.threadIndex == 0;
    switch (task.type) {
        case TASK_BEST_MOVE:
        case TASK_TEST_POSITION: {
            // A helper's result is never the answer: once thread 0 has answered it may be dismissed
            // in its first iteration, before any root move has its value.
            const int32_t best =
                searchBestMove(v, task.type == TASK_TEST_POSITION ? &task.solutions : nullptr);
            if (answers) task.bestMove = best;
            break;
        }
        case TASK_MATE:
        case TASK_TEST_MATE:
            // One thread fills the task's result list: several threads clearing the table and
            // appending to the one list at once would leave neither in a defined state.
            if (answers) runMateSearch(v, task.mateResults, task.mateDepth);
            break;
        default:
            break;
    }
    task.totalNodes = sumNodeCounts();
    markThreadFinished(v);
    // The answer is given: nothing is to wait for the helpers' work any more.
    if (answers) {
        for (int i = 1; i < activeThreadCount; ++i)
            sendSearchRequest(threadVariations[i], SearchRequest::DISMISS);
    }
    return nullptr;
}

// Writing the zeros that untouched memory holds changes nothing in it, but has the system give its
// pages now rather than at a search's first reads and writes.
void touchZeroedMemory(void* memory, size_t bytes) {
    std::memset(memory, 0, bytes);
}

int32_t getRequestedThreadCount() {
    return std::clamp(numberOfThreads.load(), 1, MAXIMUM_SEARCH_THREADS);
}

void joinSlot(int slot) {
    if (!needsJoin[slot]) return;
    pthread_join(searchThreadHandles[slot], nullptr);
    needsJoin[slot] = false;
}

}  // namespace

void initializeModuleCoordination() {
    // Only a hint: where the system declines it the caches work on ordinary pages. Nothing is
    // touched here, so memory at start-up stays as it was.
    madvise(pawnHashes, sizeof pawnHashes, MADV_HUGEPAGE);
    madvise(kingSafetyHashes, sizeof kingSafetyHashes, MADV_HUGEPAGE);
    madvise(evaluationHashes, sizeof evaluationHashes, MADV_HUGEPAGE);
    resetHashtableRecord(sharedHashtable);
    setHashtableSize(sharedHashtable, SHARED_HASHTABLE_BITS);
    resetHashtable(sharedHashtable);
    for (Variation& v : threadVariations)
        markThreadFinished(v);
}

void startNewGameIfAsked(Variation& v) {
    if (!newGameFlag.exchange(false, std::memory_order_relaxed)) return;
    resetHashtable(*v.hashtable);
    clearPawnHash(v.pawnHash);
    clearKingSafetyHash(v.kingSafetyHash);
    clearEvaluationHash(v.evaluationHash);
}

void prepareSearchMemory() {
    const int32_t threads = getRequestedThreadCount();
    for (int slot = 0; slot < threads; ++slot) {
        if (slotTablesTouched[slot]) continue;
        touchZeroedMemory(pawnHashes[slot], sizeof pawnHashes[slot]);
        touchZeroedMemory(kingSafetyHashes[slot], sizeof kingSafetyHashes[slot]);
        touchZeroedMemory(evaluationHashes[slot], sizeof evaluationHashes[slot]);
        touchZeroedMemory(historyTables[slot], sizeof historyTables[slot]);
        slotTablesTouched[slot] = true;
    }
    if (!newGameFlag.load(std::memory_order_relaxed)) return;
    // The thread that takes the flag first is, as a rule, the first slot's.
    Variation first{};
    attachSlotTables(first, 0);
    first.hashtable = &sharedHashtable;
    startNewGameIfAsked(first);
    newGameClearedAhead = true;
}

void attachSlotTables(Variation& v, int slot) {
    slotTablesTouched[slot] = true;
    v.pawnHash = pawnHashes[slot];
    v.kingSafetyHash = kingSafetyHashes[slot];
    v.evaluationHash = evaluationHashes[slot];
    v.historyValues = historyTables[slot][0];
    v.historyTried = historyTables[slot][1];
    v.historyCut = historyTables[slot][2];
}

void startSearchThreads(SearchTask& task, const SearchLimits& limits) {
    for (int slot = 0; slot < MAXIMUM_SEARCH_THREADS; ++slot) {
        // A search its caller did not end: its threads stop as at "stop".
        if (needsJoin[slot]) sendSearchRequest(threadVariations[slot], SearchRequest::STOP);
    }
    for (int slot = 0; slot < MAXIMUM_SEARCH_THREADS; ++slot)
        joinSlot(slot);

    if (newGameClearedAhead && (task.type == TASK_MATE || task.type == TASK_TEST_MATE)) {
        newGameFlag.store(true, std::memory_order_relaxed);
    }
    newGameClearedAhead = false;
    setHashtableUsedCount(sharedHashtable, 0);
    const int32_t threads = getRequestedThreadCount();
    activeThreadCount = threads;
    currentSearchTask = &task;
    for (int slot = 0; slot < threads; ++slot) {
        Variation& v = threadVariations[slot];
        v = *task.variation;
        resetSearchEnd(v);
        attachSlotTables(v, slot);
        v.threadIndex = slot;
        v.hashtable = &sharedHashtable;
        if (slot > 0) v.callback = nullptr;
        slotLimits[slot] = limits;
    }
    for (int slot = 0; slot < threads; ++slot) {
        if (pthread_create(&searchThreadHandles[slot], nullptr, runSearchThread, &threadVariations[slot]) !=
            0) {
            printMessage("### Search thread could not be started. ###\n");
            std::exit(THREAD_START_FAILURE_STATUS);
        }
        needsJoin[slot] = true;
    }
}

void waitForSearchThreads() {
    for (int slot = 0; slot < MAXIMUM_SEARCH_THREADS; ++slot)
        joinSlot(slot);
}

void requestSearchEnd(SearchRequest request) {
    for (int slot = 0; slot < activeThreadCount; ++slot)
        sendSearchRequest(threadVariations[slot], request);
}

void clearPonderFlags() {
    for (int slot = 0; slot < activeThreadCount; ++slot)
        threadVariations[slot].isPondering = 0;
}

uint64_t sumNodeCounts() {
    uint64_t total = 0;
    for (int slot = 0; slot < activeThreadCount; ++slot)
        total += readNodeCount(threadVariations[slot]);
    return total;
}

Variation& getMainThreadContext() {
    return threadVariations[0];
}

}  // namespace velmorant
