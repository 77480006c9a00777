/*
 * Finds standalone words in a command line and reads the numbers after them. getIntParameter
 * chains the steps: findToken locates the word, getNextToken cuts out what follows,
 * parseSaturatedInteger converts it. Returned views point into the caller's text, which must
 * outlive them.
 */
#include "frontend/uci/tokens.h"

#include <limits>

#include "common/text.h"

namespace velmorant {

size_t findToken(std::string_view line, std::string_view word) {
    if (word.empty()) return std::string_view::npos;
    size_t from = 0;
    while (true) {
        const size_t at = line.find(word, from);
        if (at == std::string_view::npos) return at;
        const size_t after = at + word.size();
        const bool standsAlone =
            (at == 0 || isWhitespace(line[at - 1])) && (after == line.size() || isWhitespace(line[after]));
        if (standsAlone) return at;
        // No standalone word can start right behind a rejected match, whose last letter would
        // touch it; in "xgo go" the search for "go" resumes at index 4.
        from = at + word.size() + 1;
        if (from >= line.size()) return std::string_view::npos;
    }
}

std::string_view getNextToken(std::string_view text) {
    size_t start = 0;
    while (start < text.size() && isWhitespace(text[start]))
        ++start;
    size_t end = start;
    while (end < text.size() && !isWhitespace(text[end]))
        ++end;
    return text.substr(start, end - start);
}

int64_t parseSaturatedInteger(std::string_view text) {
    constexpr int64_t LARGEST = std::numeric_limits<int64_t>::max();
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    // Accumulated as a negative number, whose range reaches one further than the positive one.
    int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        const int digit = text[i] - '0';
        // Tested before multiplying, as signed overflow is undefined: from -922337203685477580 a
        // digit 8 lands exactly on the minimum, while 9 saturates.
        if (value < (std::numeric_limits<int64_t>::min() + digit) / 10) {
            value = std::numeric_limits<int64_t>::min();
        } else {
            value = value * 10 - digit;
        }
    }
    if (negative) return value;
    // Only the 64-bit minimum lies below -LARGEST, and negating it would overflow.
    return value < -LARGEST ? LARGEST : -value;
}

int32_t saturateToInt32(int64_t value) {
    constexpr int64_t LARGEST = std::numeric_limits<int32_t>::max();
    constexpr int64_t SMALLEST = std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value > LARGEST ? LARGEST : value < SMALLEST ? SMALLEST : value);
}

int64_t getIntParameter(std::string_view line, std::string_view word, int64_t defaultValue) {
    const size_t at = findToken(line, word);
    if (at == std::string_view::npos) return defaultValue;
    // A word with no number behind it gives 0, not the default.
    return parseSaturatedInteger(getNextToken(line.substr(at + word.size())));
}

}  // namespace velmorant
