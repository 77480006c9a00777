// The words of a command line count only where they stand alone; numbers saturate.
#include <gtest/gtest.h>

#include <initializer_list>
#include <limits>

#include "frontend/uci/tokens.h"

namespace velmorant {
namespace {

TEST(Tokens, AWordCountsOnlyWhereItStandsAlone) {
    struct Case {
        const char* line;
        const char* word;
        size_t at;
    };
    constexpr size_t NONE = std::string_view::npos;
    // A match inside a longer word is passed over and the search goes on: "movesx" at 17 is
    // skipped for the "moves" at 24, and "time" is not found within "wtime". A tab bounds a word
    // as a space does.
    for (const Case& c : std::initializer_list<Case>{
             {"position startpos moves e2e4", "moves", 18},
             {"position fen 8/8 movesx moves", "moves", 24},
             {"go wtime 100 winc 5", "winc", 13},
             {"go wtime 100", "time", NONE},
             {"go ponder", "ponder", 3},
             {"go\tponder\t", "ponder", 3},
             {"goponder", "ponder", NONE},
             {"", "go", NONE},
         }) {
        EXPECT_EQ(findToken(c.line, c.word), c.at) << c.line << " / " << c.word;
    }
}

// The default applies when the word is missing: the line with btime alone gives 777, while wtime
// with no number after it gives 0. Digits count up to the first other character, so 12ab gives 12.
TEST(Tokens, NumbersAfterAWordSaturateAndDefault) {
    constexpr int64_t LARGEST = std::numeric_limits<int64_t>::max();
    constexpr int64_t SMALLEST = std::numeric_limits<int64_t>::min();
    struct Case {
        const char* line;
        int64_t expected;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"go wtime 60000", 60000},
             {"go wtime -20", -20},
             {"go wtime +20", 20},
             {"go wtime 12ab", 12},
             {"go wtime abc", 0},
             {"go wtime", 0},
             {"go btime 5", 777},
             {"go wtime 9223372036854775807", LARGEST},
             {"go wtime 99999999999999999999999", LARGEST},
             {"go wtime -9223372036854775808", SMALLEST},
             {"go wtime -99999999999999999999999", SMALLEST},
         }) {
        // Just one row expects 777, so a default returned by mistake shows in the others.
        EXPECT_EQ(getIntParameter(c.line, "wtime", 777), c.expected) << c.line;
    }
}

// A line of white space alone yields an empty token.
TEST(Tokens, NextTokenSkipsLeadingWhiteSpace) {
    EXPECT_EQ(getNextToken("  e2e4 e7e5"), "e2e4");
    EXPECT_EQ(getNextToken(" \t "), "");
}

}  // namespace
}  // namespace velmorant
