// Whether the last "go" still owes its "bestmove", and what releases it. The whole rule:
//
// Every "go" owes exactly one "bestmove". Its search answers when it ends, unless the "go" said
// "ponder" or "infinite": then the end holds the answer, as the protocol asks.
//   "stop"         releases every hold: a running search stops and answers when it ends, a held
//                  answer goes out now.
//   "ponderhit"    releases the ponder hold alone: the search goes on under its time limits, or ends
//                  now when its time is used up, and answers; a held ponder answer goes out now.
//   the next "go"  stops and answers as "stop" does, and waits for the last search's threads.
//   "isready", "ucinewgame"
//                  wait for a search told to stop, which answers within moments, so that the work
//                  of a new game is done before "readyok"; any other search runs on untouched.
//   an option that replaces search memory aborts the threads and waits for them; the hold stays.
//   "quit"         aborts the threads and waits for them; a running search answers, a held answer
//                  stays unsent.
//   end of input   a search whose answer is not held runs to its end; one that would hold it is
//                  stopped and answers; every held answer is sent.
// Entering SENT from any other state sends the answer owed. The state is written by the front end
// and by search thread 0, each under the I/O mutex.
#pragma once

#include <cstdint>

namespace velmorant {

enum class GoAnswer : uint8_t {
    SENT,                // nothing is owed
    ON_SEARCH_END,       // the search runs and answers when it ends
    PONDERING,           // "go ponder" runs; its end holds the answer for "ponderhit" or "stop"
    PONDERING_INFINITE,  // "go ponder infinite" runs; after "ponderhit" it is INFINITE
    INFINITE,            // "go infinite" runs; its end holds the answer for "stop"
    HELD_FOR_PONDERHIT,  // ended; the answer goes out at "ponderhit" or "stop"
    HELD_FOR_STOP,       // ended; the answer goes out at "stop"
};

// The transitions, without their effects on the threads or the output.
GoAnswer answerOnGo(bool ponder, bool infinite);
GoAnswer answerOnStop(GoAnswer state);
GoAnswer answerOnPonderHit(GoAnswer state);
GoAnswer answerOnSearchEnd(GoAnswer state);

GoAnswer currentGoAnswer();
// Whether thread 0 of the last "go" is still searching.
bool isSearchInProgress();

// "go": a search starts (ponder, infinite: the words of its line), or, for a position that could
// not be read, nothing does and "bestmove 0000" is owed, held as a search's would be.
void beginGoAnswer(bool ponder, bool infinite, bool positionRead);
// Thread 0's end: answers now unless held.
void answerAtSearchEnd();

// "stop": says whether anything was owed, answered now or when the stopped search ends.
bool stopAndAnswer();
// "ponderhit".
void releasePonderHold();
// The next "go": when it returns no thread of the last search runs and its "bestmove" is sent.
void endSearchAndAnswer();
// "isready" and "ucinewgame": when it returns, a search that was told to stop has ended and
// answered, and its threads are joined; a search that runs on is not waited for.
void waitForStoppedSearch();
// Before an option replaces memory the threads read: when it returns no thread runs; a held answer
// is still held, a search that would answer by itself has answered.
void abortKeepingAnswerHeld();
// "quit": when it returns no thread runs; a running search has answered with what it had.
void abortForQuit();
// The interface has gone: when it returns no thread runs and every "go" has had its "bestmove".
void finishAtEndOfInput();

}  // namespace velmorant
