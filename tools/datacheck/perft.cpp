/*
 * Counts the legal move sequences from each FEN to the row's depth and compares the number with
 * the one in the row; a wrong field count, a bad number or too great a depth refuses the row
 * before counting starts.
 */
#include <charconv>
#include <cstdint>
#include <memory>
#include <string>

#include "board/fen.h"
#include "board/perft.h"
#include "board/position.h"
#include "board/variation.h"
#include "kinds.h"
#include "rows.h"

namespace velmorant::datacheck {

namespace {

// Deeper trees than this take hours; such a row is taken as a mistake in the file.
constexpr uint64_t MAX_PERFT_DEPTH = 10;

std::string_view trimmed(std::string_view field) {
    while (!field.empty() && (field.front() == ' ' || field.front() == '\t'))
        field.remove_prefix(1);
    while (!field.empty() && (field.back() == ' ' || field.back() == '\t'))
        field.remove_suffix(1);
    return field;
}

// from_chars skips no blanks and stops at the first character that is no digit, so the end check
// turns down "20x"; a number too large for 64 bits sets error.
bool readNumber(std::string_view field, uint64_t& value) {
    field = trimmed(field);
    const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
    return error == std::errc{} && end == field.data() + field.size() && !field.empty();
}

}  // namespace

int runPerft(char** arguments) {
    const auto variation = std::make_unique<Variation>();
    return checkRows(arguments[0], [&](std::string_view row) {
        const auto fields = splitFields(row);
        uint64_t depth = 0;
        uint64_t expected = 0;
        Position position{};
        // The field count is tested first, since the tests after it index fields.
        if (fields.size() != 3 || !readNumber(fields[1], depth) || depth > MAX_PERFT_DEPTH ||
            !readNumber(fields[2], expected) || readFen(trimmed(fields[0]), position) != 0) {
            return RowResult{false, {}, {}};
        }
        initializePosition(position);
        setVariationPosition(*variation, position);
        const uint64_t nodes = countLegalMoveSequences(*variation, static_cast<int>(depth));
        // Printing the parsed number again lets " 020" agree with 20.
        return RowResult{true, std::to_string(expected), std::to_string(nodes)};
    });
}

}  // namespace velmorant::datacheck
