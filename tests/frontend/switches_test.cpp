// The switches of the command line: whole words, case-sensitive, value switches take the next word.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "frontend/switches.h"

namespace velmorant {
namespace {

// Gives an absent text a printable form, since a std::string must not be built from a null
// pointer. Expected and actual values both pass through here, so they compare by content, not by
// address.
std::string text(const char* word) {
    return word == nullptr ? "(none)" : word;
}

// The record as read, its texts copied while the argument vector still lives.
struct Parsed {
    bool uciMode, moduleTest, debug;
    std::string testFile, bookFile, tablebasePath;
};

Parsed parse(std::vector<std::string> words) {
    // The program's name takes slot 0, as in main, so the cases list only what follows it. It goes
    // in before the pointers are gathered, because the insertion can move the strings and leave
    // earlier pointers dangling.
    words.insert(words.begin(), "velmorant");
    std::vector<char*> arguments;
    for (std::string& word : words)
        arguments.push_back(word.data());
    CommandLine record;
    record.debug = true;  // the parser starts from the initial values, whatever the record held
    // No null pointer ends this array, so the count alone marks its end; the cases with a value
    // switch in last place depend on it.
    parseCommandLine(static_cast<int>(arguments.size()), arguments.data(), record);
    return {record.uciMode,        record.moduleTest,     record.debug,
            text(record.testFile), text(record.bookFile), text(record.tablebasePath)};
}

TEST(CommandLine, SwitchesSelectModeAndFiles) {
    struct Case {
        std::vector<std::string> words;
        bool uciMode, moduleTest, debug;
        const char *testFile, *bookFile, *tablebasePath;
    };
    // A value switch takes even a word that looks like a switch: in {"-t", "-m"} the test file is
    // "-m" and moduleTest stays false. A test file turns UCI mode off, whereas -b, -d or -e leaves
    // it on. The last of repeated switches wins, and one without its value changes nothing.
    for (const Case& c : std::initializer_list<Case>{
             {{}, true, false, false, nullptr, nullptr, nullptr},
             {{"-t"}, true, false, false, nullptr, nullptr, nullptr},
             {{"-b", "games.pgn"}, true, false, false, nullptr, "games.pgn", nullptr},
             {{"-m", "-t", "suite.pgn", "-b", "games.pgn"},
              false,
              true,
              false,
              "suite.pgn",
              "games.pgn",
              nullptr},
             {{"-t", "-m"}, false, false, false, "-m", nullptr, nullptr},
             {{"-d"}, true, false, true, nullptr, nullptr, nullptr},
             {{"-e", "/tb", "-e", "/tb2"}, true, false, false, nullptr, nullptr, "/tb2"},
             {{"-M", "-mx", "--m", "-e"}, true, false, false, nullptr, nullptr, nullptr},
             {{"-t", "a.pgn", "-t", "b.pgn"}, false, false, false, "b.pgn", nullptr, nullptr},
         }) {
        const Parsed record = parse(c.words);
        std::string words;
        for (const std::string& word : c.words)
            words += word + ' ';
        EXPECT_EQ(record.uciMode, c.uciMode) << words;
        EXPECT_EQ(record.moduleTest, c.moduleTest) << words;
        EXPECT_EQ(record.debug, c.debug) << words;
        EXPECT_EQ(record.testFile, text(c.testFile)) << words;
        EXPECT_EQ(record.bookFile, text(c.bookFile)) << words;
        EXPECT_EQ(record.tablebasePath, text(c.tablebasePath)) << words;
    }
}

}  // namespace
}  // namespace velmorant
