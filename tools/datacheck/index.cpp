/*
 * Rebuilds the table name, half and index of each FEN the way the probe derives them and compares
 * them as one string with the row's last three fields.
 */
#include <string>

#include "board/fen.h"
#include "board/position.h"
#include "kinds.h"
#include "rows.h"
#include "tablebase/descriptors.h"
#include "tablebase/tablelookup.h"

namespace velmorant::datacheck {

namespace {

// "table;half;index" as the probe would find them, or why it would not.
std::string tableIndexOf(std::string_view fen) {
    Position position;
    // Each reason takes the place of the computed value, so the row fails and prints why instead
    // of counting as unreadable.
    if (readFen(fen, position) != 0) return "unreadable FEN";
    initializePosition(position);
    const auto location = locateTablebasePosition(position);
    if (!location) return "no table";
    const auto index = computeTablebaseIndex(*location);
    if (!index) return "no index";
    return std::string(tablebaseDescriptors[location->tableId].name) + ";" +
           std::to_string(tableFileSide(*location)) + ";" + std::to_string(*index);
}

}  // namespace

int runIndex(char** arguments) {
    return checkRows(arguments[0], [](std::string_view row) {
        const auto fields = splitFields(row);
        if (fields.size() != 4) return RowResult{false, {}, {}};
        // A row "F;T;0;12" expects "T;0;12", the form tableIndexOf builds.
        std::string expected(fields[1]);
        expected.append(";").append(fields[2]).append(";").append(fields[3]);
        return RowResult{true, expected, tableIndexOf(fields[0])};
    });
}

}  // namespace velmorant::datacheck
