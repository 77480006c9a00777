// How a search thread's search ends: every request against every status it may meet, as the node,
// the clock and the mate search take it, and how requests replace each other.
#include "search/searchend.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "board/fen.h"
#include "search/preparation.h"

namespace velmorant {
namespace {

constexpr uint64_t NODE_LIMIT = 1000;

// Who looks at the request: a node of the main search (with or without the node limit reached),
// the clock's maximum time, or the mate search.
enum class Taker { NODE, NODE_AT_LIMIT, CLOCK, MATE };

struct Row {
    Taker taker;
    SearchStatus before;
    SearchRequest request;
    int iteration;
    bool bestMove;  // some root move has its value
    SearchStatus after;
    bool stopped;  // every node now returns at once
};

const Row ROWS[] = {
    {Taker::NODE, SearchStatus::RUNNING, SearchRequest::NONE, 1, false, SearchStatus::RUNNING, false},
    {Taker::NODE, SearchStatus::RUNNING, SearchRequest::NONE, 3, true, SearchStatus::RUNNING, false},
    // A stop waits for a best move, and then for the first iteration's end.
    {Taker::NODE, SearchStatus::RUNNING, SearchRequest::STOP, 1, false, SearchStatus::RUNNING, false},
    {Taker::NODE, SearchStatus::RUNNING, SearchRequest::STOP, 1, true, SearchStatus::STOPPING, false},
    {Taker::NODE, SearchStatus::RUNNING, SearchRequest::STOP, 2, true, SearchStatus::STOPPING, true},
    {Taker::NODE, SearchStatus::STOPPING, SearchRequest::STOP, 1, true, SearchStatus::STOPPING, false},
    // The node limit is a stop.
    {Taker::NODE_AT_LIMIT, SearchStatus::RUNNING, SearchRequest::NONE, 1, false, SearchStatus::RUNNING,
     false},
    {Taker::NODE_AT_LIMIT, SearchStatus::RUNNING, SearchRequest::NONE, 1, true, SearchStatus::STOPPING,
     false},
    {Taker::NODE_AT_LIMIT, SearchStatus::RUNNING, SearchRequest::NONE, 4, true, SearchStatus::STOPPING, true},
    {Taker::NODE_AT_LIMIT, SearchStatus::RUNNING, SearchRequest::ABORT, 1, true, SearchStatus::ABORTING,
     true},
    // An abort is taken at once, and ends the first iteration once a root move has its value.
    {Taker::NODE, SearchStatus::RUNNING, SearchRequest::ABORT, 1, false, SearchStatus::ABORTING, false},
    {Taker::NODE, SearchStatus::RUNNING, SearchRequest::ABORT, 1, true, SearchStatus::ABORTING, true},
    {Taker::NODE, SearchStatus::RUNNING, SearchRequest::ABORT, 5, true, SearchStatus::ABORTING, true},
    {Taker::NODE, SearchStatus::STOPPING, SearchRequest::ABORT, 1, true, SearchStatus::ABORTING, true},
    // A stop never replaces an abort, the clock's included.
    {Taker::NODE, SearchStatus::ABORTING, SearchRequest::STOP, 1, false, SearchStatus::ABORTING, false},
    {Taker::NODE, SearchStatus::ABORTING, SearchRequest::STOP, 1, true, SearchStatus::ABORTING, true},
    // A dismissed helper ends at once, in the first iteration too, with or without a move.
    {Taker::NODE, SearchStatus::RUNNING, SearchRequest::DISMISS, 1, false, SearchStatus::DISMISSED, true},
    {Taker::NODE, SearchStatus::STOPPING, SearchRequest::DISMISS, 1, true, SearchStatus::DISMISSED, true},
    {Taker::NODE, SearchStatus::ABORTING, SearchRequest::DISMISS, 1, false, SearchStatus::DISMISSED, true},
    {Taker::NODE, SearchStatus::DISMISSED, SearchRequest::ABORT, 1, false, SearchStatus::DISMISSED, true},
    // The clock aborts, over a stop that still waits for the first iteration's end.
    {Taker::CLOCK, SearchStatus::RUNNING, SearchRequest::NONE, 1, false, SearchStatus::ABORTING, false},
    {Taker::CLOCK, SearchStatus::RUNNING, SearchRequest::NONE, 1, true, SearchStatus::ABORTING, true},
    {Taker::CLOCK, SearchStatus::STOPPING, SearchRequest::NONE, 1, true, SearchStatus::ABORTING, true},
    {Taker::CLOCK, SearchStatus::DISMISSED, SearchRequest::NONE, 1, false, SearchStatus::DISMISSED, true},
    // The mate search ends at its next node on any request, keeping what the request meant.
    {Taker::MATE, SearchStatus::RUNNING, SearchRequest::NONE, 1, false, SearchStatus::RUNNING, false},
    {Taker::MATE, SearchStatus::RUNNING, SearchRequest::STOP, 1, false, SearchStatus::STOPPING, true},
    {Taker::MATE, SearchStatus::RUNNING, SearchRequest::ABORT, 1, false, SearchStatus::ABORTING, true},
    {Taker::MATE, SearchStatus::ABORTING, SearchRequest::STOP, 1, false, SearchStatus::ABORTING, true},
};

Variation& variationFor(const Row& row) {
    static Variation v;
    setupVariationFromFen(v, "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1");
    v.endRequest = SearchRequest::NONE;
    sendSearchRequest(v, row.request);
    v.searchStatus = row.before;
    v.iteration = row.iteration;
    v.bestMove = static_cast<int32_t>(row.bestMove ? makeMoveCode(E2, E4, NO_PIECE) : NO_MOVE);
    v.nodeCount = row.taker == Taker::NODE_AT_LIMIT ? NODE_LIMIT : 0;
    return v;
}

class SearchEndRule : public ::testing::TestWithParam<Row> {};

TEST_P(SearchEndRule, RequestBecomesStatus) {
    const Row& row = GetParam();
    Variation& v = variationFor(row);
    searchLimits.nodes = NODE_LIMIT;
    bool stopped = false;
    switch (row.taker) {
        case Taker::NODE:
        case Taker::NODE_AT_LIMIT:
            stopped = takeSearchEnd(v);
            break;
        case Taker::CLOCK:
            abortForTime(v);
            stopped = isSearchStopped(v);
            break;
        case Taker::MATE:
            stopped = takeMateSearchEnd(v);
            break;
    }
    searchLimits = {};
    EXPECT_EQ(static_cast<int>(v.searchStatus.load()), static_cast<int>(row.after));
    EXPECT_EQ(stopped, row.stopped);
}

INSTANTIATE_TEST_SUITE_P(Rows, SearchEndRule, ::testing::ValuesIn(ROWS));

constexpr SearchRequest REQUESTS[] = {SearchRequest::NONE, SearchRequest::STOP, SearchRequest::ABORT,
                                      SearchRequest::DISMISS};

// A request only ever replaces a weaker one: thread 0's dismissal of a helper is undone neither by
// the front end's "stop" nor by its "quit" that come after it, and "quit" replaces a stop.
TEST(SearchRequests, OnlyAStrongerRequestReplacesOne) {
    static Variation v;
    for (SearchRequest standing : REQUESTS) {
        for (SearchRequest sent : REQUESTS) {
            v.endRequest = standing;
            sendSearchRequest(v, sent);
            EXPECT_EQ(v.endRequest.load(), std::max(standing, sent))
                << static_cast<int>(standing) << " then " << static_cast<int>(sent);
        }
    }
}

}  // namespace
}  // namespace velmorant
