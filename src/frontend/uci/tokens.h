// Reading the words and numbers of a protocol command line. A word counts only where it stands
// alone, so "moves" inside a longer word is not the move list, and the order of the words in a "go"
// line does not matter.
#pragma once

#include <cstdint>
#include <string_view>

namespace velmorant {

// Where the word first stands alone in the line (after the line's start or white space, before the
// line's end or white space), or npos.
size_t findToken(std::string_view line, std::string_view word);

// The next word of the text after any white space; empty when only white space follows.
std::string_view getNextToken(std::string_view text);

// The signed decimal number at the start of the text, 0 when there is none. A number beyond the
// 64-bit range saturates, so an absurd clock value stays huge instead of turning negative.
int64_t parseSaturatedInteger(std::string_view text);

// A parsed number brought into 32 bits: beyond the range it saturates rather than wraps.
int32_t saturateToInt32(int64_t value);

// The number that follows the standalone word, or the given default when the word is absent.
int64_t getIntParameter(std::string_view line, std::string_view word, int64_t defaultValue);

}  // namespace velmorant
