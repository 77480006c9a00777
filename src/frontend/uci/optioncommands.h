// The UCI options: the "uci" reply that advertises them, and "setoption", which parses a name and a
// value and runs the option's action. Every action runs on the front-end thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace velmorant {

// The identification and option lines, then "uciok". The numbers are the compiled defaults, never
// the current values.
void sendUciReply();

// Handles one "setoption" line; nothing is answered.
void handleSetOption(std::string_view line);

struct OptionSetting {
    std::string name;
    std::string value;
};

// The name is the words that stand between the standalone words "name" and "value", one blank
// apart; the value is the rest of the line after "value", trimmed, inner blanks kept. Both are empty
// unless both words stand alone with "name" first.
OptionSetting parseSetOption(std::string_view line);

// The "Hash" table's advertised range in megabytes.
constexpr int32_t MINIMUM_HASH_MEGABYTES = 8;
constexpr int32_t MAXIMUM_HASH_MEGABYTES = 4096;

// The megabytes a "Hash" value asks for, held to the advertised range; a text without a number
// counts as 0 and so gives the smallest table.
int64_t parseHashOption(std::string_view text);

// The number at the start of the text within minimum..maximum; a text without a number, or 0, gives
// the default when 0 is below the minimum.
int32_t parseIntOption(std::string_view text, int32_t minimum, int32_t defaultValue, int32_t maximum);

// A material value may move 10 % either way from its default.
int32_t parseValueOption(std::string_view text, int32_t defaultValue);

constexpr int32_t scaleByPercent(int32_t value, int32_t percent) {
    return value * (100 + percent) / 100;
}

void sendSpinOption(const char* name, int32_t defaultValue, int32_t minimum, int32_t maximum);

// Resizes the shared transposition table to the largest power of two of entries that fits in the
// given megabytes, and clears it. A size that the address space cannot hold, or memory that cannot
// be had, keeps the old table and says so in a message. Returns whether the table was resized.
bool setHashSize(uint64_t megabytes);
// 16 × 2^bits is the largest power of two of bytes not above the megabytes: 16 MB give 2^20 entries,
// 24 MB too, 8 MB 2^19. Computed in 64 bits on every build.
int getHashBitsForMegabytes(uint64_t megabytes);

void setNumberOfThreads(int32_t count);

}  // namespace velmorant
