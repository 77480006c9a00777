/*
 * Drives a check over a text file line by line: blank lines and '#' comments are skipped, the rest
 * are passed to the check, and mismatches are printed and counted for the exit status.
 */
#include "rows.h"

#include <cstdio>
#include <fstream>

namespace velmorant::datacheck {

// The views point into the caller's row and are valid only while that text lives. Empty fields are
// kept: "a;;b" gives three, an empty row one.
std::vector<std::string_view> splitFields(std::string_view row) {
    std::vector<std::string_view> fields;
    size_t start = 0;
    while (true) {
        const size_t end = row.find(';', start);
        fields.push_back(row.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos) return fields;
        start = end + 1;
    }
}

int checkRows(const std::string& path, const std::function<RowResult(std::string_view row)>& check) {
    std::ifstream file(path);
    if (!file) {
        std::printf("cannot read %s\n", path.c_str());
        std::printf("0 passed, 0 failed\n");
        return 1;
    }
    int passed = 0;
    int failed = 0;
    std::string line;
    while (std::getline(file, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        const RowResult result = check(line);
        if (result.readable && result.expected == result.got) {
            ++passed;
            continue;
        }
        ++failed;
        if (result.readable) {
            std::printf("%s expected %s got %s\n", line.c_str(), result.expected.c_str(), result.got.c_str());
        } else {
            std::printf("%s cannot be read\n", line.c_str());
        }
    }
    std::printf("%d passed, %d failed\n", passed, failed);
    // A file with no rows returns 0, as nothing failed.
    return failed == 0 ? 0 : 1;
}

}  // namespace velmorant::datacheck
