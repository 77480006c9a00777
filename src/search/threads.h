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

// Set by "ucinewgame", a "position" with a shorter game and the test-suite runner; the first thread
// that takes it at the start of its search clears the shared table and its own caches, unless the
// front end took it first while waiting for the interface (prepareSearchMemory). A thread that looks
// after it was taken keeps its caches, which costs nothing but their use.
inline std::atomic<bool> newGameFlag{false};

// Takes the new-game flag if it is set, and then clears the Variation's table and its caches.
// Exchanged, so that exactly one thread of a search does it.
void startNewGameIfAsked(Variation& v);

// The work that a new game and the first search owe, done while the interface waits (for "readyok")
// instead of on the next move's clock. The tables of the slots the next search will use that no
// search has used yet are brought into memory, written with the zeros they hold; and a pending new
// game clears the shared table and the first slot's caches as its first search would have, so that
// search finds them exactly as it would have made them. Called only while no search thread runs.
void prepareSearchMemory();

// The working record of each thread slot.
extern Variation threadVariations[MAXIMUM_SEARCH_THREADS];

// The Coordination module's start-up: the shared table of 2^18 entries, cleared, and every thread
// slot marked finished.
void initializeModuleCoordination();

// Points the Variation at the caches and history tables of a thread slot.
void attachSlotTables(Variation& v, int slot);

// Starts the threads of a search on copies of the task's Variation, under the limits of the "go".
// Any thread still running from an earlier search is stopped and joined first.
void startSearchThreads(SearchTask& task, const SearchLimits& limits = {});
// Joins every search thread that has not been joined yet; afterwards no thread touches the shared
// table or the caches, so they may be reallocated.
void waitForSearchThreads();
// Sends the request to every thread of the current search (search/searchend.h says what each does).
void requestSearchEnd(SearchRequest request);
// The threads of the current search stop pondering: the time limits hold from now on.
void clearPonderFlags();
// Nodes searched by the threads of the current search; another thread's count may be a little old.
uint64_t sumNodeCounts();
// The reporting thread's record.
Variation& getMainThreadContext();

}  // namespace velmorant
