/*
 * Trims and wraps strings in place and gathers longer texts in a buffer. Formatted pieces are
 * written to a stack array first and then take the same append as plain text, so growth is decided
 * in one place.
 */
#include "common/text.h"

#include <cstdarg>
#include <cstdio>

namespace velmorant {

bool isWhitespace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

void trimWhitespace(std::string& text) {
    size_t end = text.size();
    while (end > 0 && isWhitespace(text[end - 1]))
        --end;
    // With nothing but white space, end is already 0 here and the result is empty.
    size_t start = 0;
    while (start < end && isWhitespace(text[start]))
        ++start;
    text = text.substr(start, end - start);
}

std::string copyUntilDelimiter(std::string_view text, std::string_view delimiters) {
    // Without a delimiter find_first_of gives npos, and substr then takes the whole text.
    return std::string(text.substr(0, text.find_first_of(delimiters)));
}

void wrapText(std::string& text, size_t width) {
    size_t lineStart = 0;
    while (text.size() - lineStart > width) {
        size_t breakAt = std::string::npos;
        // The search starts at lineStart + width, since the break itself is not part of the line:
        // at width 5, "ab cd ef" breaks at index 5 and leaves a line of five.
        for (size_t i = lineStart + width + 1; i-- > lineStart;) {
            if (isWhitespace(text[i])) {
                breakAt = i;
                break;
            }
        }
        if (breakAt == std::string::npos) {
            // A word longer than the line: break after it rather than split it.
            for (size_t i = lineStart; i < text.size(); ++i) {
                if (isWhitespace(text[i])) {
                    breakAt = i;
                    break;
                }
            }
            if (breakAt == std::string::npos) return;
        }
        text[breakAt] = '\n';
        lineStart = breakAt + 1;
    }
}

void appendText(TextBuffer& buffer, std::string_view text) {
    const size_t needed = buffer.text.size() + text.size() + 1;
    if (needed > buffer.text.capacity()) buffer.text.reserve(2 * needed);
    buffer.text.append(text);
}

void appendFormatted(TextBuffer& buffer, const char* format, ...) {
    constexpr size_t PIECE_CAPACITY = 8192;
    // Holds 8191 characters and the terminator; vsnprintf cuts a longer result there.
    char piece[PIECE_CAPACITY];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(piece, sizeof piece, format, arguments);
    va_end(arguments);
    appendText(buffer, piece);
}

TextBuffer makeTextFromRange(const char* first, const char* last) {
    TextBuffer buffer;
    buffer.text.assign(first, last + 1);
    return buffer;
}

}  // namespace velmorant
