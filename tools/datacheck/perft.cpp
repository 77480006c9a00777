#include "kinds.h"
#include "rows.h"

namespace velmorant::datacheck {

int runPerft(char** arguments) {
    // The board does not count yet: every row differs until the generators land.
    return checkRows(arguments[0], [](std::string_view row) {
        const auto fields = splitFields(row);
        if (fields.size() != 3) return RowResult{false, {}, {}};
        return RowResult{true, std::string(fields[2]), "none"};
    });
}

}  // namespace velmorant::datacheck
