// The shared frame of every datacheck kind: read a file of ';'-separated rows, compare each with
// what the engine computes, print every row that differs whole, and end with the tally.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace velmorant::datacheck {

// What one row gave: whether it could be read, the expected and the computed value as text.
struct RowResult {
    bool readable = true;
    std::string expected;
    std::string got;
};

// Splits a row at ';'.
std::vector<std::string_view> splitFields(std::string_view row);

// Runs check on every non-empty line of the file that does not start with '#'; prints
// "FEN expected X got Y" for rows that differ or cannot be read and "N passed, N failed" at the end.
// Returns the process exit status: 0 when every row agreed, 1 otherwise (an unreadable file too).
int checkRows(const std::string& path, const std::function<RowResult(std::string_view row)>& check);

}  // namespace velmorant::datacheck
