// The search threads and what they share: one to eight threads search the same position, each in
// its own copy of the prepared Variation, and meet only in the shared transposition table; only
// thread 0 reports. Threads are started afresh for every search and joined before their slot is
// used again, or when the front end waits for the end of a search.
#pragma once

#include <atomic>
#include <cstdint>

#include "board/variation.h"
#include "common/options.h"
#include "search/search.h"

namespace velmorant {

// Set by "ucinewgame", a "position" with a shorter game and the test-suite runner: the next
// best-move search is a new game's first, and begins on a cleared shared table and cleared caches
// of the first slot. Only startSearchThreads takes it, before it creates the threads, so a new game
// ordered while a search runs or is still starting belongs to the next search. Read and written only
// by the thread that starts the searches.
inline bool newGameFlag = false;

// The work that a new game and the first search owe, done while the engine has nothing else to do
// (the interface waits for "readyok") instead of on the next move's clock: the tables of the slots
// the next search will use are brought into memory with what they hold, and for a pending new game
// what its first search must find cleared is cleared now. The flag stays set: that search clears
// again only what has been written since, such as a mate search's entries. Joins what is left of
// the last search first; called only once that search's thread 0 has ended.
void prepareSearchMemory();

// The working record of each thread slot.
extern Variation threadVariations[MAXIMUM_SEARCH_THREADS];

// The Coordination module's start-up: the shared table of 2^18 entries, cleared, and every thread
// slot marked finished.
void initializeModuleCoordination();

// Points the Variation at the caches and history tables of a thread slot. The slot's caches count
// as written from then on: whoever holds them may.
void attachSlotTables(Variation& v, int slot);

// Starts the threads of a search on copies of the task's Variation, under the limits of the "go".
// Any thread still running from an earlier search is stopped and joined first; a best-move search
// then takes a pending new game.
void startSearchThreads(SearchTask& task, const SearchLimits& limits = {});
// Joins every search thread that has not been joined yet; afterwards no thread touches the shared
// table or the caches, so they may be reallocated.
void waitForSearchThreads();
// Sends the request to every thread of the current search (search/searchend.h says what each does).
void requestSearchEnd(SearchRequest request);
// The threads of the current search stop pondering: the time limits hold from now on (the ponder
// rule is in search/searchend.h).
void clearPonderFlags();
// Nodes searched by the threads of the current search; another thread's count may be a little old.
uint64_t sumNodeCounts();
// The reporting thread's record.
Variation& getMainThreadContext();

}  // namespace velmorant
