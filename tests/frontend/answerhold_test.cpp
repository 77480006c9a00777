// Whether the last "go" still owes its "bestmove": every state against every event that moves it.
// Instantiated as "Threads" so that the race-detector build runs it with the engine's threaded tests.
#include "frontend/uci/answerhold.h"

#include <gtest/gtest.h>

namespace velmorant {
namespace {

enum class Event { STOP, PONDERHIT, SEARCH_END };

struct Row {
    GoAnswer before;
    Event event;
    GoAnswer after;
};

using A = GoAnswer;
const Row ROWS[] = {
    // Nothing owed: nothing moves.
    {A::SENT, Event::STOP, A::SENT},
    {A::SENT, Event::PONDERHIT, A::SENT},
    {A::SENT, Event::SEARCH_END, A::SENT},
    // A search that answers by itself.
    {A::ON_SEARCH_END, Event::STOP, A::ON_SEARCH_END},
    {A::ON_SEARCH_END, Event::PONDERHIT, A::ON_SEARCH_END},
    {A::ON_SEARCH_END, Event::SEARCH_END, A::SENT},
    // Pondering: "ponderhit" and "stop" release the hold, an end keeps the answer for them.
    {A::PONDERING, Event::STOP, A::ON_SEARCH_END},
    {A::PONDERING, Event::PONDERHIT, A::ON_SEARCH_END},
    {A::PONDERING, Event::SEARCH_END, A::HELD_FOR_PONDERHIT},
    // Pondering without end: "ponderhit" leaves the hold of "infinite".
    {A::PONDERING_INFINITE, Event::STOP, A::ON_SEARCH_END},
    {A::PONDERING_INFINITE, Event::PONDERHIT, A::INFINITE},
    {A::PONDERING_INFINITE, Event::SEARCH_END, A::HELD_FOR_STOP},
    // Without end: only "stop" releases it.
    {A::INFINITE, Event::STOP, A::ON_SEARCH_END},
    {A::INFINITE, Event::PONDERHIT, A::INFINITE},
    {A::INFINITE, Event::SEARCH_END, A::HELD_FOR_STOP},
    // Ended and held: the release sends the answer.
    {A::HELD_FOR_PONDERHIT, Event::STOP, A::SENT},
    {A::HELD_FOR_PONDERHIT, Event::PONDERHIT, A::SENT},
    {A::HELD_FOR_PONDERHIT, Event::SEARCH_END, A::HELD_FOR_PONDERHIT},
    {A::HELD_FOR_STOP, Event::STOP, A::SENT},
    {A::HELD_FOR_STOP, Event::PONDERHIT, A::HELD_FOR_STOP},
    {A::HELD_FOR_STOP, Event::SEARCH_END, A::HELD_FOR_STOP},
};

GoAnswer after(GoAnswer state, Event event) {
    switch (event) {
        case Event::STOP:
            return answerOnStop(state);
        case Event::PONDERHIT:
            return answerOnPonderHit(state);
        case Event::SEARCH_END:
            return answerOnSearchEnd(state);
    }
    return state;
}

class GoAnswerRule : public ::testing::TestWithParam<Row> {};

TEST_P(GoAnswerRule, EventMovesTheHold) {
    const Row& row = GetParam();
    EXPECT_EQ(static_cast<int>(after(row.before, row.event)), static_cast<int>(row.after));
}

INSTANTIATE_TEST_SUITE_P(Threads, GoAnswerRule, ::testing::ValuesIn(ROWS));

// The words of the "go" line decide what holds its answer.
TEST(GoAnswer, GoWordsChooseTheHold) {
    EXPECT_EQ(answerOnGo(false, false), GoAnswer::ON_SEARCH_END);
    EXPECT_EQ(answerOnGo(true, false), GoAnswer::PONDERING);
    EXPECT_EQ(answerOnGo(false, true), GoAnswer::INFINITE);
    EXPECT_EQ(answerOnGo(true, true), GoAnswer::PONDERING_INFINITE);
}

}  // namespace
}  // namespace velmorant
