/*
 * Holds the one state that says whether a "go" still owes its answer, and steers the search
 * threads to match. Pure transition functions compute the next state; the operations pass it to
 * moveTo, which sends the answer when SENT is entered. Thread 0 comes in through
 * answerAtSearchEnd, the front end through the other operations. Callers hold the I/O mutex,
 * because the waits let it go and take it back.
 */
#include "frontend/uci/answerhold.h"

#include "common/messages.h"
#include "frontend/uci/reports.h"
#include "frontend/uci/uciloop.h"
#include "search/searchend.h"
#include "search/threads.h"

namespace velmorant {

namespace {

GoAnswer state = GoAnswer::SENT;
// What is owed is "bestmove 0000": the last "go" found no position it could read.
bool owesNoMove = false;

bool isRunning(GoAnswer answer) {
    return answer != GoAnswer::SENT && answer != GoAnswer::HELD_FOR_PONDERHIT &&
           answer != GoAnswer::HELD_FOR_STOP;
}

// Testing the previous state keeps one "go" to one "bestmove": a second move to SENT, such as a
// stray "stop", prints nothing.
void moveTo(GoAnswer next) {
    const GoAnswer previous = state;
    state = next;
    if (next != GoAnswer::SENT || previous == GoAnswer::SENT) return;
    if (owesNoMove) {
        sendToGui("bestmove 0000");
        owesNoMove = false;
    } else {
        reportSearchResult(getMainThreadContext());
    }
}

// Thread 0 reports its end under the I/O mutex, so the mutex is let go while the threads end.
void waitWithIoMutexFree() {
    // Holding the mutex here would block thread 0 in reportSearchInfo while this thread waits for
    // it. Once the mutex is back the state may have changed, so a value read before the wait is
    // stale.
    unlockIoMutex();
    waitForSearchThreads();
    lockIoMutex();
}

}  // namespace

GoAnswer answerOnGo(bool ponder, bool infinite) {
    if (ponder) return infinite ? GoAnswer::PONDERING_INFINITE : GoAnswer::PONDERING;
    return infinite ? GoAnswer::INFINITE : GoAnswer::ON_SEARCH_END;
}

GoAnswer answerOnStop(GoAnswer answer) {
    return isRunning(answer) ? GoAnswer::ON_SEARCH_END : GoAnswer::SENT;
}

GoAnswer answerOnPonderHit(GoAnswer answer) {
    switch (answer) {
        case GoAnswer::PONDERING:
            return GoAnswer::ON_SEARCH_END;
        case GoAnswer::PONDERING_INFINITE:
            return GoAnswer::INFINITE;
        case GoAnswer::HELD_FOR_PONDERHIT:
            return GoAnswer::SENT;
        default:
            return answer;
    }
}

GoAnswer answerOnSearchEnd(GoAnswer answer) {
    switch (answer) {
        case GoAnswer::ON_SEARCH_END:
            return GoAnswer::SENT;
        case GoAnswer::PONDERING:
            return GoAnswer::HELD_FOR_PONDERHIT;
        case GoAnswer::PONDERING_INFINITE:
        case GoAnswer::INFINITE:
            return GoAnswer::HELD_FOR_STOP;
        default:
            return answer;
    }
}

GoAnswer currentGoAnswer() {
    return state;
}

bool isSearchInProgress() {
    return isRunning(state);
}

void beginGoAnswer(bool ponder, bool infinite, bool positionRead) {
    // Overwrites the state without sending, so the previous answer must already be out.
    state = answerOnGo(ponder, infinite);
    owesNoMove = !positionRead;
    // No search will report an end, so the end is played here: a plain "go" answers at once, "go
    // ponder" becomes HELD_FOR_PONDERHIT.
    if (owesNoMove) answerAtSearchEnd();
}

void answerAtSearchEnd() {
    moveTo(answerOnSearchEnd(state));
}

bool stopAndAnswer() {
    if (state == GoAnswer::SENT) return false;
    if (isRunning(state)) requestSearchEnd(SearchRequest::STOP);
    // For a running search this only gives ON_SEARCH_END, and thread 0 sends the answer later; a
    // held answer goes out in this call.
    moveTo(answerOnStop(state));
    return true;
}

void releasePonderHold() {
    // Kept because moveTo changes the state, and only a search that was still pondering needs the
    // time check below.
    const GoAnswer before = state;
    moveTo(answerOnPonderHit(state));
    if (before != GoAnswer::PONDERING && before != GoAnswer::PONDERING_INFINITE) return;
    if (endsAtPonderHit(getMainThreadContext())) {
        requestSearchEnd(SearchRequest::STOP);
    } else {
        clearPonderFlags();
    }
}

void endSearchAndAnswer() {
    stopAndAnswer();
    // Waits even if nothing was owed, since SENT says the answer is out, not that the threads have
    // ended.
    waitWithIoMutexFree();
}

void waitForStoppedSearch() {
    // A search told to stop ("stop", or "ponderhit" once its time is used up) holds the request in
    // thread 0's record until the next search starts.
    if (isRunning(state) && getMainThreadContext().endRequest != SearchRequest::NONE) waitWithIoMutexFree();
}

void abortKeepingAnswerHeld() {
    // The state is left alone, so the aborted search's end turns PONDERING into HELD_FOR_PONDERHIT
    // instead of answering.
    if (isRunning(state)) requestSearchEnd(SearchRequest::ABORT);
    waitWithIoMutexFree();
}

void abortForQuit() {
    if (isRunning(state)) {
        // Drops the hold before the abort, so that a pondering or infinite search answers at its
        // end.
        moveTo(answerOnStop(state));
        requestSearchEnd(SearchRequest::ABORT);
    }
    waitWithIoMutexFree();
}

void finishAtEndOfInput() {
    if (state != GoAnswer::ON_SEARCH_END) stopAndAnswer();
    waitWithIoMutexFree();
}

}  // namespace velmorant
