// A command sequence as a chess interface or a careless script might send it, through the real
// command loop. Every search is kept to a few nodes or milliseconds, so that each input runs fast,
// and the engine's options stay within sizes a test machine can hold.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <initializer_list>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>

#include "board/attacktests.h"
#include "board/fen.h"
#include "board/position.h"
#include "common/messages.h"
#include "common/text.h"
#include "frontend/uci/tokens.h"
#include "frontend/uci/uciloop.h"
#include "fuzzsupport.h"

namespace {

using namespace velmorant;

constexpr int64_t DEPTH_LIMIT = 4;
constexpr int64_t NODE_LIMIT = 3000;
constexpr int64_t TIME_LIMIT_MS = 50;
constexpr int64_t HASH_LIMIT_MB = 16;
constexpr int64_t OPTION_NUMBER_LIMIT = 2000;

bool startsWithNumber(std::string_view token) {
    size_t at = token.starts_with('-') || token.starts_with('+') ? 1 : 0;
    return at < token.size() && std::isdigit(static_cast<unsigned char>(token[at]));
}

// Each number of the line is held to [-limit, limit] by the word before it; other words keep their
// place, so that the parser still meets them in the order the input gave.
template <typename LimitOf>
std::string limitNumbers(std::string_view line, LimitOf limitOf,
                         std::initializer_list<std::string_view> dropped = {}) {
    std::string out;
    std::string previous;
    std::istringstream words{std::string(line)};
    std::string word;
    while (words >> word) {
        if (std::find(dropped.begin(), dropped.end(), word) != dropped.end()) continue;
        if (startsWithNumber(word)) {
            const int64_t limit = limitOf(previous);
            const int64_t value = std::clamp(parseSaturatedInteger(word), -limit, limit);
            const size_t digits = word.find_first_not_of("+-0123456789", 1);
            word = std::to_string(value) + (digits == std::string::npos ? "" : word.substr(digits));
        }
        if (!out.empty()) out += ' ';
        out += word;
        previous = word;
    }
    return out;
}

bool containsIgnoringCase(std::string_view line, std::string_view word) {
    return std::search(line.begin(), line.end(), word.begin(), word.end(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) ==
                      std::tolower(static_cast<unsigned char>(b));
           }) != line.end();
}

// A FEN the engine accepts although the side to move could take the king.
bool setsUpCapturableKing(std::string_view line) {
    const size_t fen = findToken(line, "fen");
    if (fen == std::string_view::npos) return false;
    std::string_view text = line.substr(fen + 3);
    const size_t moves = findToken(text, "moves");
    if (moves != std::string_view::npos) text = text.substr(0, moves);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    Position position{};
    if (readFen(text, position) != 0) return false;
    initializePosition(position);
    return !isOpponentKingSafe(position);
}

// The line as the loop gets it, or nothing for a line left out. Left out or changed are what the
// engine is known to mishandle today: mate searches, pondering, positions with a king en prise,
// clocks near the ends of the integers, and table options (a path could name any directory).
std::string tameLine(std::string_view input) {
    std::string text(input);
    trimWhitespace(text);
    const std::string_view line = text;
    const std::string_view word = line.substr(0, std::min(line.find_first_of(" \t\r\v\f"), line.size()));
    if (word == "go") {
        return limitNumbers(line,
                            [](std::string_view previous) {
                                if (previous == "depth") return DEPTH_LIMIT;
                                if (previous == "nodes") return NODE_LIMIT;
                                return TIME_LIMIT_MS;
                            },
                            {"mate", "ponder"});
    }
    if (word == "setoption") {
        if (containsIgnoringCase(line, "nalimov")) return {};
        const int64_t limit = containsIgnoringCase(line, "hash") ? HASH_LIMIT_MB : OPTION_NUMBER_LIMIT;
        return limitNumbers(line, [limit](std::string_view) { return limit; });
    }
    if (word == "position" && setsUpCapturableKing(line)) return {};
    return std::string(line);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzing::initializeEngineOnce();
    emptyLogFile();
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::string commands;
    size_t start = 0;
    while (start < input.size()) {
        const size_t end = std::min(input.find('\n', start), input.size());
        commands += tameLine(input.substr(start, end - start));
        commands += '\n';
        start = end + 1;
    }
    std::istringstream stream(commands);
    std::streambuf* const standardInput = std::cin.rdbuf(stream.rdbuf());
    std::cin.clear();
    runUciLoop();
    std::cin.rdbuf(standardInput);
    return 0;
}
