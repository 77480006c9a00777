// Trimming, cutting and word wrap of the texts that the front end reads and writes.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "common/text.h"

namespace velmorant {
namespace {

TEST(Text, TrimRemovesWhiteSpaceAtBothEnds) {
    struct Case {
        const char* text;
        const char* trimmed;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"   abcd efgh\n  ", "abcd efgh"},
             {" ", ""},
             {"", ""},
             {"\t\r\v\fgo\r", "go"},
             {"go", "go"},
         }) {
        std::string text = c.text;
        // Works in place and leaves inner blanks alone; a text of white space only becomes empty.
        trimWhitespace(text);
        EXPECT_EQ(text, c.trimmed) << '[' << c.text << ']';
    }
}

TEST(Text, CopyStopsAtTheFirstDelimiter) {
    EXPECT_EQ(copyUntilDelimiter("123456", "6"), "12345");
    EXPECT_EQ(copyUntilDelimiter("123456", " "), "123456");
    // The second argument is a set of characters, and the first one met ends the copy without
    // being included. Without a match the whole text is returned.
    EXPECT_EQ(copyUntilDelimiter("e4 {a comment}", "{}"), "e4 ");
}

// Words are never split: a word longer than the width stands alone on its line.
TEST(Text, WrapBreaksAtWhiteSpaceOnly) {
    struct Case {
        const char* text;
        size_t width;
        const char* wrapped;
    };
    // The blank at a break turns into the line break, so no line ends in a space. A line may fill
    // the width exactly, as "a b" does at 3, and a line break already in the text starts the count
    // afresh.
    for (const Case& c : std::initializer_list<Case>{
             {"abcd efgh", 4, "abcd\nefgh"},
             {"abcd efgh", 3, "abcd\nefgh"},
             {"abcdefgh", 3, "abcdefgh"},
             {"a b c d e f", 3, "a b\nc d\ne f"},
             {"1. e4 e5\n2. Nf3", 10, "1. e4 e5\n2. Nf3"},
             {"1. e4 e5 2. Nf3 Nc6", 79, "1. e4 e5 2. Nf3 Nc6"},
         }) {
        std::string text = c.text;
        wrapText(text, c.width);
        EXPECT_EQ(text, c.wrapped) << c.text << " at " << c.width;
    }
}

TEST(Text, BufferCollectsAppendedPieces) {
    TextBuffer buffer;
    appendText(buffer, std::string(300, 'x'));
    // Appending reserves room beyond the 300 characters, so that many small appends do not each
    // reallocate.
    EXPECT_GE(buffer.text.capacity(), 602u);
    appendFormatted(buffer, " %d. %s", 12, "Nf3");
    EXPECT_EQ(buffer.text, std::string(300, 'x') + " 12. Nf3");
    const char range[] = "[Event \"x\"]";
    // The end pointer is inclusive: offsets 1 to 5 give the five letters of Event.
    EXPECT_EQ(makeTextFromRange(range + 1, range + 5).text, "Event");
}

}  // namespace
}  // namespace velmorant
