// "setoption": the words of the name between "name" and "value" in any case, the value to the end
// of the line, and each option's number held to its range.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>

#include "common/commandline.h"
#include "common/options.h"
#include "frontend/uci/optioncommands.h"
#include "frontend/uci/uciloop.h"
#include "scratchdirectory.h"
#include "setoption.h"
#include "tablebase/cache.h"
#include "tablebase/registration.h"

namespace velmorant {
namespace {

using testing::setOption;

TEST(SetOption, NameAndValueAreReadBetweenTheirWords) {
    struct Case {
        const char* line;
        const char* name;
        const char* value;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"setoption name Number Of Threads value 4", "Number Of Threads", "4"},
             {"setoption name NalimovPath value /tables/a /tables/b", "NalimovPath", "/tables/a /tables/b"},
             {"setoption name NalimovPath value   my tables \t\r", "NalimovPath", "my tables"},
             {"setoption name Hash value", "Hash", ""},
             {"setoption value 4 name Hash", "", ""},
             {"setoption name Hash", "", ""},
             {"setoption name value 4", "", "4"},
             {"setoption names Hash values 4", "", ""},
             // An interface may pad the words with more blanks or tabs than one: the name is its
             // words, one blank apart; the value keeps its inner blanks as given, so a directory
             // whose name holds two blanks is still that directory.
             {"setoption name  NalimovPath  value /tables", "NalimovPath", "/tables"},
             {"setoption  name\tNumber   Of\tThreads \t value \t 4 ", "Number Of Threads", "4"},
             {"setoption name NalimovPath value  /my  tables/a b  ", "NalimovPath", "/my  tables/a b"},
             {"setoption name   value 4", "", "4"},
         }) {
        const OptionSetting setting = parseSetOption(c.line);
        EXPECT_EQ(setting.name, c.name) << c.line;
        EXPECT_EQ(setting.value, c.value) << c.line;
    }
}

// Each number lands in its option's accepted range; a text without a number takes the default
// where 0 is not allowed; a number beyond 32 bits saturates instead of wrapping.
TEST(SetOption, NumbersAreHeldToEachOptionsRange) {
    struct Case {
        const char* line;
        const Relaxed<int32_t>* global;
        int32_t expected;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"setoption name Threat Limit value 1000", &threatLimit, 1000},
             {"setoption name Threat Limit value 2000", &threatLimit, 1100},
             {"setoption name Threat Limit value 0", &threatLimit, 20},
             {"setoption name Threat Limit value -5", &threatLimit, 1},
             {"setoption name Threat Limit value 4294967297", &threatLimit, 1100},
             {"setoption name Threat Limit value -99999999999999999999", &threatLimit, 1},
             {"setoption name Value Pawn Endgame value 0", &valuePawnEndgame, 112},
             {"setoption name Value Pawn Endgame value 50", &valuePawnEndgame, 100},
             {"setoption name Value Pawn Endgame value 120", &valuePawnEndgame, 120},
             {"setoption name Value Pawn Endgame value abc", &valuePawnEndgame, 112},
             {"setoption name Value Queen Opening value 99999", &valueQueenOpening, 1185},
             {"setoption name Value Bishop pair Endgame value 61", &valueBishopPairEndgame, 61},
             {"setoption name Number Of Threads value 0", &numberOfThreads, 1},
             {"setoption name Number Of Threads value 9", &numberOfThreads, 8},
             {"setoption name Number Of Threads value 3", &numberOfThreads, 3},
             {"setoption name number of threads value 2", &numberOfThreads, 2},
             {"setoption name THREAT LIMIT value 40", &threatLimit, 40},
         }) {
        setOption(c.line);
        EXPECT_EQ(c.global->load(), c.expected) << c.line;
    }
    setOption("setoption name Number Of Threads value 1");
}

// Names are compared whole, word for word; unknown names change nothing.
TEST(SetOption, OtherNamesChangeNothing) {
    setOption("setoption name Threat Limit value 30");
    for (const char* line :
         {"setoption name Ponder value false", "setoption name Threat value 40",
          "setoption name Threat Limits value 40", "setoption name ThreatLimit value 40"}) {
        setOption(line);
        EXPECT_EQ(threatLimit, 30) << line;
    }
    setOption("setoption name  Threat   Limit  value 40");
    EXPECT_EQ(threatLimit, 40);
    setOption("setoption name Threat Limit value 20");
}

// The sizes are held to the ranges the "uci" reply advertises: beyond them an interface would ask
// for gigabytes it never offered, and a cache of 0 would turn the tables off without a word.
TEST(SetOption, SizesAreHeldToTheirAdvertisedRanges) {
    struct HashCase {
        const char* text;
        int64_t megabytes;
    };
    for (const HashCase& c : std::initializer_list<HashCase>{{"4", 8},
                                                             {"abc", 8},
                                                             {"-3", 8},
                                                             {"100", 100},
                                                             {"4096", 4096},
                                                             {"5000", 4096},
                                                             {"99999999999999999999", 4096}}) {
        EXPECT_EQ(parseHashOption(c.text), c.megabytes) << c.text;
    }
    struct CacheCase {
        const char* value;
        uint64_t megabytes;
    };
    for (const CacheCase& c : std::initializer_list<CacheCase>{
             {"0", 4}, {"-5", 1}, {"abc", 4}, {"2", 2}, {"1000", 64}, {"99999999999999999999", 64}}) {
        setOption(std::string("setoption name NalimovCache value ") + c.value);
        EXPECT_EQ(tablebaseCacheEntryCount,
                  c.megabytes * 1048576 / (sizeof(TablebaseCacheEntry) + TABLEBASE_CACHE_DATA_SIZE))
            << c.value;
    }
    setOption("setoption name NalimovCache value 4");
}

// A directory whose name holds blanks is found, whatever the case of the option's name and however
// many blanks pad its words.
TEST(SetOption, TableDirectoryWithBlanksIsFound) {
    constexpr uint64_t KPK_WHITE_ENTRIES = 81664;
    const testing::ScratchDirectory scratch;
    const std::filesystem::path directory = scratch.path() / "my tables";
    std::filesystem::create_directories(directory);
    std::ofstream(directory / "kpk.nbw", std::ios::binary) << std::string(KPK_WHITE_ENTRIES, '\0');
    setOption("setoption name  nalimovpath \t value  " + directory.string() + " ");
    EXPECT_TRUE(tablebasesAvailable);
    EXPECT_TRUE(isTableRegistered(1, 0));
    // Back to no tables; the message that none were found is not wanted in this directory's log.
    commandLine.uciMode = false;
    ::testing::internal::CaptureStdout();
    setOption("setoption name NalimovPath value " + (scratch.path() / "none").string());
    ::testing::internal::GetCapturedStdout();
    commandLine.uciMode = true;
    EXPECT_FALSE(tablebasesAvailable);
}

TEST(SetOption, ValueBoundsAreTenPercentAroundTheDefault) {
    EXPECT_EQ(scaleByPercent(88, -10), 79);
    EXPECT_EQ(scaleByPercent(88, 10), 96);
    EXPECT_EQ(parseValueOption("1", 1078), 970);
    EXPECT_EQ(parseValueOption("2000", 1078), 1185);
}

}  // namespace
}  // namespace velmorant
