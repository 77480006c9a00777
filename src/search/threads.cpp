#include "search/threads.h"

#include <pthread.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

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

// Touched by the thread that starts the searches only.
pthread_t searchThreadHandles[MAXIMUM_SEARCH_THREADS];
// Nothing has written a slot's caches since their last clear, the zeros of program start counting
// as one: a clear would change no entry. Until start-up says so, every slot counts as written.
bool slotCachesClean[MAXIMUM_SEARCH_THREADS];
// The system has given the pages of a slot's tables; until then they are the zeros of program start
// on pages that the first reads and writes of a search would have to wait for.
bool slotMemoryInPlace[MAXIMUM_SEARCH_THREADS];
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
    // Only thread 0's result is the answer (search/searchend.h).
    const bool answers = v.threadIndex == 0;
    switch (task.type) {
        case TASK_BEST_MOVE:
        case TASK_TEST_POSITION: {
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
    if (answers) {
        for (int i = 1; i < activeThreadCount; ++i)
            sendSearchRequest(threadVariations[i], SearchRequest::DISMISS);
    }
    return nullptr;
}

// Writing one byte of each page with the value it holds changes nothing in the memory, but has the
// system give the page now rather than at a search's first reads and writes.
void bringIntoMemory(void* memory, size_t bytes) {
    static const auto page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    auto* const bytesOf = static_cast<volatile unsigned char*>(memory);
    for (size_t offset = 0; offset < bytes; offset += page)
        bytesOf[offset] = bytesOf[offset];
}

void bringSlotIntoMemory(int slot) {
    if (slotMemoryInPlace[slot]) return;
    bringIntoMemory(pawnHashes[slot], sizeof pawnHashes[slot]);
    bringIntoMemory(kingSafetyHashes[slot], sizeof kingSafetyHashes[slot]);
    bringIntoMemory(evaluationHashes[slot], sizeof evaluationHashes[slot]);
    bringIntoMemory(historyTables[slot], sizeof historyTables[slot]);
    slotMemoryInPlace[slot] = true;
}

void clearSlotCaches(int slot) {
    if (slotCachesClean[slot]) return;
    clearPawnHash(pawnHashes[slot]);
    clearKingSafetyHash(kingSafetyHashes[slot]);
    clearEvaluationHash(evaluationHashes[slot]);
    slotCachesClean[slot] = true;
}

// What a new game's first search finds: the shared table empty, and the caches of the first slot,
// whose thread takes the new game, empty too; the other threads keep theirs, whose entries hold for
// any game. Each clear is no work when nothing has been written since the last.
void clearNewGameTables() {
    resetHashtable(sharedHashtable);
    clearSlotCaches(0);
}

bool isBestMoveTask(const SearchTask& task) {
    return task.type == TASK_BEST_MOVE || task.type == TASK_TEST_POSITION;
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
    for (bool& clean : slotCachesClean)
        clean = true;
}

void prepareSearchMemory() {
    waitForSearchThreads();
    for (int slot = 0; slot < getRequestedThreadCount(); ++slot)
        bringSlotIntoMemory(slot);
    if (newGameFlag) clearNewGameTables();
}

void attachSlotTables(Variation& v, int slot) {
    slotCachesClean[slot] = false;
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

    // The mate search clears the table itself, and leaves the new game to the best-move search
    // after it.
    if (newGameFlag && isBestMoveTask(task)) {
        newGameFlag = false;
        clearNewGameTables();
    }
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
