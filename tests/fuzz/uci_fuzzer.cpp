// A command sequence as a chess interface or a careless script might send it, through the real
// command loop. Every search is kept to a few thousand nodes and a tenth of a second, or to a short
// mate, so that each input runs fast, the engine's options stay within sizes a test machine can hold, and the
// table path names a fixed directory of a few sound tables.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>

#include "common/messages.h"
#include "common/text.h"
#include "frontend/uci/tokens.h"
#include "frontend/uci/uciloop.h"
#include "fuzzsupport.h"

namespace {

using namespace velmorant;

constexpr int64_t DEPTH_LIMIT = 4;
constexpr int64_t NODE_LIMIT = 3000;
// Besides the node limit, since every limit of a line holds: a node limit lets the first iteration
// run to its end, and the clock is what ends it early.
constexpr int64_t MOVE_TIME_LIMIT_MS = 100;
constexpr int64_t MATE_LIMIT = 2;
constexpr int64_t HASH_LIMIT_MB = 16;
constexpr int64_t OPTION_NUMBER_LIMIT = 2000;
// Clocks, move times and move counts go through whole, up to the ends of the 64-bit range.
constexpr int64_t UNLIMITED = INT64_MAX;
constexpr std::string_view TABLE_DIRECTORIES = VELMORANT_FUZZ_TABLES;

bool startsWithNumber(std::string_view token) {
    size_t at = token.starts_with('-') || token.starts_with('+') ? 1 : 0;
    return at < token.size() && std::isdigit(static_cast<unsigned char>(token[at]));
}

// Each number of the line is held to [-limit, limit] by the word before it; other words keep their
// place, so that the parser still meets them in the order the input gave.
template <typename LimitOf>
std::string limitNumbers(std::string_view line, LimitOf limitOf) {
    std::string out;
    std::string previous;
    std::istringstream words{std::string(line)};
    std::string word;
    while (words >> word) {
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

// Whether a position line sets up more than five queens and rooks for a side. One ply of captures
// there takes hundreds of millions of nodes: a "stop", a node limit or a depth lets the first
// iteration run to its end, by design, and the clock ends it only once the first root move has its
// value, which after a few moves of such a position may take minutes under the sanitizers. Such
// positions are left out; the engine tests hold the clock's and "quit"'s cases.
constexpr int HEAVY_PIECE_LIMIT = 5;

bool isFloodedWithHeavyPieces(std::string_view line) {
    const size_t fen = findToken(line, "fen");
    if (fen == std::string_view::npos) return false;
    const std::string_view board = getNextToken(line.substr(fen + 3));
    const auto count = [board](std::string_view pieces) {
        return std::count_if(board.begin(), board.end(),
                             [pieces](char c) { return pieces.find(c) != std::string_view::npos; });
    };
    return count("QR") > HEAVY_PIECE_LIMIT || count("qr") > HEAVY_PIECE_LIMIT;
}

// Every search but a mate search gets a node limit and a move time of its own; a mate search keeps
// its meaning and is held by its short length instead.
std::string limitSearch(std::string_view line) {
    std::string limited = limitNumbers(line, [](std::string_view previous) {
        if (previous == "depth") return DEPTH_LIMIT;
        if (previous == "nodes") return NODE_LIMIT;
        if (previous == "mate") return MATE_LIMIT;
        return UNLIMITED;
    });
    const auto has = [&limited](std::string_view word) {
        return findToken(limited, word) != std::string_view::npos;
    };
    if (has("mate") && !has("depth") && !has("nodes")) return limited;
    if (!has("nodes")) limited += " nodes " + std::to_string(NODE_LIMIT);
    return limited + " movetime " + std::to_string(MOVE_TIME_LIMIT_MS);
}

// A table path names the fixed directories whatever the input gave; every other option keeps its
// words, its numbers held to sizes a test machine can hold.
std::string limitOption(std::string_view line) {
    const size_t value = findToken(line, "value");
    if (containsIgnoringCase(line, "nalimov") && !containsIgnoringCase(line, "cache") &&
        value != std::string_view::npos) {
        return std::string(line.substr(0, value)) + "value " + std::string(TABLE_DIRECTORIES);
    }
    const int64_t limit = containsIgnoringCase(line, "hash") ? HASH_LIMIT_MB : OPTION_NUMBER_LIMIT;
    return limitNumbers(line, [limit](std::string_view) { return limit; });
}

// The line as the loop gets it, or nothing for a line left out.
std::string tameLine(std::string_view input) {
    std::string text(input);
    trimWhitespace(text);
    const std::string_view line = text;
    const std::string_view word = line.substr(0, std::min(line.find_first_of(" \t\r\v\f"), line.size()));
    if (word == "go") return limitSearch(line);
    if (word == "setoption") return limitOption(line);
    if (word == "position" && isFloodedWithHeavyPieces(line)) return {};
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
