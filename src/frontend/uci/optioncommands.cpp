#include "frontend/uci/optioncommands.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cinttypes>

#include "common/messages.h"
#include "common/options.h"
#include "common/text.h"
#include "frontend/uci/answerhold.h"
#include "frontend/uci/tokens.h"
#include "search/hashtable.h"
#include "tablebase/cache.h"
#include "tablebase/registration.h"

namespace velmorant {

namespace {

constexpr const char* ENGINE_NAME = "Velmorant ";
constexpr const char* VERSION_TEXT = "1.4.0 (rev 402) Linux QV";
constexpr const char* AUTHOR = "Halvardine";

// A material value may be tuned 10 % either way from its compiled default.
constexpr int32_t VALUE_OPTION_PERCENT = 10;

// Beyond the advertised 600 the null-move margin is still accepted up to this.
constexpr int32_t THREAT_LIMIT_ADVERTISED_MAXIMUM = 600;
constexpr int32_t THREAT_LIMIT_MAXIMUM = 1100;
constexpr int32_t HASH_DEFAULT_MEGABYTES = 16;
constexpr int32_t TABLEBASE_CACHE_DEFAULT_MEGABYTES = 4;
constexpr int32_t TABLEBASE_CACHE_MINIMUM_MEGABYTES = 1;
// Beyond this the cache outgrows any working set of the five-men tables.
constexpr int32_t TABLEBASE_CACHE_MAXIMUM_MEGABYTES = 64;

// A spin option that stores its number in one of the option globals.
struct SpinOption {
    const char* name;
    Relaxed<int32_t>* value;
    int32_t defaultValue;
    int32_t minimum;
    int32_t advertisedMaximum;
    int32_t maximum;
};

constexpr SpinOption valueOption(const char* name, Relaxed<int32_t>* value, int32_t defaultValue) {
    const int32_t minimum = scaleByPercent(defaultValue, -VALUE_OPTION_PERCENT);
    const int32_t maximum = scaleByPercent(defaultValue, VALUE_OPTION_PERCENT);
    return {name, value, defaultValue, minimum, maximum, maximum};
}

// In the order of the "uci" reply. The defaults are the compiled ones, not the globals' current
// values, so a later "uci" shows the same lines.
const std::array<SpinOption, 14> spinOptions{{
    {"Number Of Threads", &numberOfThreads, DEFAULT_THREADS, 1, MAXIMUM_SEARCH_THREADS,
     MAXIMUM_SEARCH_THREADS},
    valueOption("Value Pawn Opening", &valuePawnOpening, DEFAULT_PAWN_OPENING),
    valueOption("Value Pawn Endgame", &valuePawnEndgame, DEFAULT_PAWN_ENDGAME),
    valueOption("Value Knight Opening", &valueKnightOpening, DEFAULT_KNIGHT_OPENING),
    valueOption("Value Knight Endgame", &valueKnightEndgame, DEFAULT_KNIGHT_ENDGAME),
    valueOption("Value Bishop Opening", &valueBishopOpening, DEFAULT_BISHOP_OPENING),
    valueOption("Value Bishop Endgame", &valueBishopEndgame, DEFAULT_BISHOP_ENDGAME),
    valueOption("Value Rook Opening", &valueRookOpening, DEFAULT_ROOK_OPENING),
    valueOption("Value Rook Endgame", &valueRookEndgame, DEFAULT_ROOK_ENDGAME),
    valueOption("Value Queen Opening", &valueQueenOpening, DEFAULT_QUEEN_OPENING),
    valueOption("Value Queen Endgame", &valueQueenEndgame, DEFAULT_QUEEN_ENDGAME),
    valueOption("Value Bishop pair Opening", &valueBishopPairOpening, DEFAULT_BISHOP_PAIR_OPENING),
    valueOption("Value Bishop pair Endgame", &valueBishopPairEndgame, DEFAULT_BISHOP_PAIR_ENDGAME),
    {"Threat Limit", &threatLimit, DEFAULT_THREAT_LIMIT, 1, THREAT_LIMIT_ADVERTISED_MAXIMUM,
     THREAT_LIMIT_MAXIMUM},
}};

}  // namespace

void sendSpinOption(const char* name, int32_t defaultValue, int32_t minimum, int32_t maximum) {
    sendToGui("option name %s type spin default %d min %d max %d", name, defaultValue, minimum, maximum);
}

void sendUciReply() {
    sendToGui("id name %s%s", ENGINE_NAME, VERSION_TEXT);
    sendToGui("id author %s", AUTHOR);
    sendSpinOption("Hash", HASH_DEFAULT_MEGABYTES, MINIMUM_HASH_MEGABYTES, MAXIMUM_HASH_MEGABYTES);
    sendToGui("option name NalimovPath type string default <empty>");
    sendSpinOption("NalimovCache", TABLEBASE_CACHE_DEFAULT_MEGABYTES, TABLEBASE_CACHE_MINIMUM_MEGABYTES,
                   TABLEBASE_CACHE_MAXIMUM_MEGABYTES);
    sendToGui("option name Ponder type check default true");
    for (const SpinOption& option : spinOptions) {
        sendSpinOption(option.name, option.defaultValue, option.minimum, option.advertisedMaximum);
    }
    sendToGui("uciok");
}

OptionSetting parseSetOption(std::string_view line) {
    constexpr std::string_view NAME_WORD = "name";
    constexpr std::string_view VALUE_WORD = "value";
    const size_t name = findToken(line, NAME_WORD);
    const size_t value = findToken(line, VALUE_WORD);
    if (name == std::string_view::npos || value == std::string_view::npos || value < name) return {};
    // The name is the words between "name" and "value", one blank apart however the interface
    // padded them; the value runs to the end of the line as given, since a directory list may hold
    // blanks.
    std::string nameText;
    std::string_view rest = line.substr(name + NAME_WORD.size(), value - name - NAME_WORD.size());
    for (std::string_view word = getNextToken(rest); !word.empty(); word = getNextToken(rest)) {
        if (!nameText.empty()) nameText += ' ';
        nameText += word;
        rest = rest.substr(static_cast<size_t>(word.data() + word.size() - rest.data()));
    }
    std::string valueText(line.substr(value + VALUE_WORD.size()));
    trimWhitespace(valueText);
    return {std::move(nameText), std::move(valueText)};
}

int64_t parseHashOption(std::string_view text) {
    return std::clamp<int64_t>(parseSaturatedInteger(text), MINIMUM_HASH_MEGABYTES, MAXIMUM_HASH_MEGABYTES);
}

int32_t parseIntOption(std::string_view text, int32_t minimum, int32_t defaultValue, int32_t maximum) {
    const int32_t number = saturateToInt32(parseSaturatedInteger(text));
    if (number == 0 && minimum > 0) return defaultValue;
    return std::min(std::max(number, minimum), maximum);
}

int32_t parseValueOption(std::string_view text, int32_t defaultValue) {
    return parseIntOption(text, scaleByPercent(defaultValue, -VALUE_OPTION_PERCENT), defaultValue,
                          scaleByPercent(defaultValue, VALUE_OPTION_PERCENT));
}

int getHashBitsForMegabytes(uint64_t megabytes) {
    constexpr int BYTES_PER_MEGABYTE_SHIFT = 19;  // with the count below, m MiB in all
    constexpr uint64_t ENTRY_BYTES = sizeof(HashEntry);
    const uint64_t bytes = megabytes > (UINT64_MAX >> BYTES_PER_MEGABYTE_SHIFT)
                               ? UINT64_MAX
                               : megabytes << BYTES_PER_MEGABYTE_SHIFT;
    int bits = 0;
    while (bits <= MAXIMUM_HASHTABLE_BITS && (ENTRY_BYTES << bits) <= bytes)
        ++bits;
    return std::min(bits, MAXIMUM_HASHTABLE_BITS);
}

bool setHashSize(uint64_t megabytes) {
    // The search threads probe the table until they end; it may only move once they have.
    abortKeepingAnswerHeld();
    if (!setHashtableSize(sharedHashtable, getHashBitsForMegabytes(megabytes))) {
        printMessage("### Hash table of %" PRIu64
                     " MB could not be allocated; the previous table is kept. ###\n",
                     megabytes);
        return false;
    }
    resetHashtable(sharedHashtable);
    return true;
}

void setNumberOfThreads(int32_t count) {
    numberOfThreads = std::clamp(count, 1, MAXIMUM_SEARCH_THREADS);
}

namespace {

void setHashOption(std::string_view value) {
    setHashSize(static_cast<uint64_t>(parseHashOption(value)));
}

// The search threads read the registered tables and the block cache while they probe; both may
// only be replaced once the threads have ended. The results are not looked at: registration and
// the cache report their own failures.
void setTablebasePathOption(std::string_view value) {
    abortKeepingAnswerHeld();
    initTablebases(value);
}

void setTablebaseCacheOption(std::string_view value) {
    abortKeepingAnswerHeld();
    setTablebaseCacheSize(parseIntOption(value, TABLEBASE_CACHE_MINIMUM_MEGABYTES,
                                         TABLEBASE_CACHE_DEFAULT_MEGABYTES,
                                         TABLEBASE_CACHE_MAXIMUM_MEGABYTES));
}

// Read only when a search starts or its memory is prepared, while no search runs: a running search
// goes on with the threads it has, and the count holds from the next.
void setThreadsOption(std::string_view value) {
    setNumberOfThreads(parseIntOption(value, 1, DEFAULT_THREADS, MAXIMUM_SEARCH_THREADS));
}

// Options whose change does more than store a number.
struct OptionAction {
    const char* name;
    void (*run)(std::string_view value);
};

const std::array<OptionAction, 4> optionActions{{
    {"Hash", setHashOption},
    {"NalimovPath", setTablebasePathOption},
    {"NalimovCache", setTablebaseCacheOption},
    {"Number Of Threads", setThreadsOption},
}};

// Interfaces may send an option's name in any case.
bool isOptionNamed(std::string_view given, std::string_view name) {
    return std::equal(given.begin(), given.end(), name.begin(), name.end(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    });
}

}  // namespace

void handleSetOption(std::string_view line) {
    const OptionSetting setting = parseSetOption(line);
    for (const OptionAction& action : optionActions) {
        if (isOptionNamed(setting.name, action.name)) {
            action.run(setting.value);
            return;
        }
    }
    for (const SpinOption& option : spinOptions) {
        if (isOptionNamed(setting.name, option.name)) {
            *option.value =
                parseIntOption(setting.value, option.minimum, option.defaultValue, option.maximum);
            return;
        }
    }
}

}  // namespace velmorant
