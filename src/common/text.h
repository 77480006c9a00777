// Small text tools of the front end: trimming, cutting at a delimiter, word wrap, and a growable
// text for the writers of long texts (PGN move text).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace velmorant {

// White space as the standard classification has it: blank, tab, newline, vertical tab, form feed,
// carriage return.
bool isWhitespace(char c);

// Removes the white space at both ends, in place.
void trimWhitespace(std::string& text);

// The text up to, not including, its first character that is one of the delimiters.
std::string copyUntilDelimiter(std::string_view text, std::string_view delimiters);

// Word-wraps in place by turning white space into newlines so that no line is longer than width,
// except a word longer than width, which stands alone on its line. Newlines already in the text
// count as white space, not as line ends.
void wrapText(std::string& text, size_t width);

// A text that grows to twice what the longest text so far needed, so that a writer appending many
// small pieces reallocates rarely.
struct TextBuffer {
    static constexpr size_t INITIAL_CAPACITY = 256;
    TextBuffer() { text.reserve(INITIAL_CAPACITY); }
    std::string text;
};

void appendText(TextBuffer& buffer, std::string_view text);
[[gnu::format(printf, 2, 3)]] void appendFormatted(TextBuffer& buffer, const char* format, ...);
// A buffer holding the characters from first to last, both included.
TextBuffer makeTextFromRange(const char* first, const char* last);

}  // namespace velmorant
