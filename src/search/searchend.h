// How a search thread's search comes to its end: the requests a thread may receive and the status
// it is in. The whole rule:
//
// Requests, taken by the thread at its next node; a request only ever replaces a weaker one, so a
// later stop never undoes an abort, nor an abort the dismissal:
//   STOP     the front end ("stop", "ponderhit" once the time is used up, a new "go", the end of
//            input under "ponder" or "infinite"); the node limit of the "go" is taken as one too.
//   ABORT    the front end ("quit", an option that replaces the memory the threads read).
//   DISMISS  thread 0 to its helpers once it has answered.
// The clock's maximum time is read by each thread itself and aborts its search.
//
// Pondering: a ponder search searches on the opponent's time, so its clock does not end it. The
// maximum time aborts nothing, and where the time decision after an iteration would end the search
// it only records that the time is used up; a search that has ended counts as used up too. At
// "ponderhit" the search ends now if its time is used up and its score holds, and otherwise goes on
// under its time limits.
//
// Statuses, in rising order. The front end sets them only while no thread runs in the slot (RUNNING
// before it starts one, FINISHED at start-up); while the thread runs, it is the only writer:
//   RUNNING    no end taken.
//   STOPPING   the first iteration runs to its end, so that its best root move, not the first one
//              searched, is the answer; from the second iteration on every node returns at once.
//   ABORTING   every node returns at once; in the first iteration only once a root move has its
//              value, the answer being the best of the root moves finished.
//   DISMISSED  every node returns at once, in the first iteration too.
//   ENDED      the search has its answer, set before it reports its end; FINISHED: the thread has
//              ended too, and its slot may be reused.
//
// The mate search ends at its next node on any request, the clock's included.
//
// Only thread 0's result is ever the answer, and only thread 0 runs a mate search: a helper only
// fills the shared table, so once thread 0 has answered nothing waits for a helper's first
// iteration.
#pragma once

#include "board/variation.h"
#include "search/search.h"

namespace velmorant {

enum class SearchRequest : uint8_t { NONE, STOP, ABORT, DISMISS };
enum class SearchStatus : int32_t { RUNNING, STOPPING, ABORTING, DISMISSED, ENDED, FINISHED };

// A thread about to start a search: no request, running. Only while no thread runs in the slot.
inline void resetSearchEnd(Variation& v) {
    v.endRequest = SearchRequest::NONE;
    v.searchStatus = SearchStatus::RUNNING;
}

// From any thread. A stale read of the request by its thread only delays the end to a later node.
inline void sendSearchRequest(Variation& v, SearchRequest request) {
    v.endRequest.raiseTo(request);
}

inline bool isSearchRunning(const Variation& v) {
    return v.searchStatus == SearchStatus::RUNNING;
}

inline bool hasBestMove(const Variation& v) {
    return getMoveCode(static_cast<Move>(v.bestMove)) != NO_MOVE;
}

// Whether every node of this thread's search now returns at once.
inline bool isSearchStopped(const Variation& v) {
    const SearchStatus status = v.searchStatus;
    if (status == SearchStatus::RUNNING) return false;
    if (v.iteration > 1 || status >= SearchStatus::DISMISSED) return true;
    return status == SearchStatus::ABORTING && hasBestMove(v);
}

constexpr SearchStatus statusOnRequest(SearchRequest request) {
    switch (request) {
        case SearchRequest::STOP:
            return SearchStatus::STOPPING;
        case SearchRequest::ABORT:
            return SearchStatus::ABORTING;
        case SearchRequest::DISMISS:
            return SearchStatus::DISMISSED;
        default:
            return SearchStatus::RUNNING;
    }
}

inline void raiseSearchStatus(Variation& v, SearchStatus status) {
    if (status > v.searchStatus) v.searchStatus = status;
}

// A stop is taken once the thread has a best move to show for its work, the others at once.
inline void takeSearchRequest(Variation& v, SearchRequest request) {
    if (request == SearchRequest::STOP && !hasBestMove(v)) return;
    raiseSearchStatus(v, statusOnRequest(request));
}

// At the top of every node of the main and the quiescence search: takes the request standing, or the
// node limit's stop, into the status; true when the node is to return at once.
inline bool takeSearchEnd(Variation& v) {
    SearchRequest request = v.endRequest;
    if (request == SearchRequest::NONE && searchLimits.nodes != 0 && readNodeCount(v) >= searchLimits.nodes) {
        request = SearchRequest::STOP;
    }
    if (request != SearchRequest::NONE) takeSearchRequest(v, request);
    return isSearchStopped(v);
}

// The clock's maximum time, unless a stronger end is already taken.
inline void abortForTime(Variation& v) {
    raiseSearchStatus(v, SearchStatus::ABORTING);
}

// The mate search has no first iteration to wait for: any request, or the clock, ends it. True when
// it has ended.
inline bool takeMateSearchEnd(Variation& v) {
    raiseSearchStatus(v, statusOnRequest(v.endRequest));
    return !isSearchRunning(v);
}

// The ponder rule above, as each of its places reads it. A search about to start watches for the
// time to be used up again.
inline void startPonderTimeWatch(Variation& v) {
    v.timeUpWhilePondering = 0;
}

// Whether the clock's maximum time may end the search.
inline bool isClockObeyed(const Variation& v) {
    return !v.isPondering;
}

// After an iteration whose time decision says the move's time is used up: true when the search ends
// on it, false for a ponder search, which notes it and goes on.
inline bool takeTimeUsedUp(Variation& v) {
    if (isClockObeyed(v)) return true;
    v.timeUpWhilePondering = 1;
    return false;
}

// At "ponderhit", from thread 0's record: whether the move is ready now.
inline bool endsAtPonderHit(const Variation& v) {
    return v.timeUpWhilePondering && !v.scoreFalling;
}

// The search has its answer: a ponder search's time counts as used up from here on.
inline void markSearchEnded(Variation& v) {
    v.timeUpWhilePondering = 1;
    v.searchStatus = SearchStatus::ENDED;
}

inline void markThreadFinished(Variation& v) {
    v.searchStatus = SearchStatus::FINISHED;
}

}  // namespace velmorant
