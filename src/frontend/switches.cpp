/*
 * Fills a fresh CommandLine in one left-to-right pass, where a switch that takes a value also
 * moves the index past that value.
 */
#include "frontend/switches.h"

#include <string_view>

namespace velmorant {

void parseCommandLine(int argumentCount, char** arguments, CommandLine& record) {
    record = CommandLine{};
    for (int i = 0; i < argumentCount; ++i) {
        const std::string_view word = arguments[i];
        const bool valueFollows = i + 1 < argumentCount;
        if (word == "-m") {
            record.moduleTest = true;
            record.uciMode = false;
        } else if (word == "-d") {
            record.debug = true;
        } else if (word == "-t" && valueFollows) {
            record.uciMode = false;
            // With the words "-t", "a", "-d" the index goes from 0 to 1 here, and the loop
            // continues at 2 with "-d".
            record.testFile = arguments[++i];
        } else if (word == "-e" && valueFollows) {
            record.tablebasePath = arguments[++i];
        } else if (word == "-b" && valueFollows) {
            record.bookFile = arguments[++i];
        }
    }
}

}  // namespace velmorant
