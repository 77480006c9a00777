/*
 * Checks tablebase mate distances row by row: each row holds a FEN and the expected distance as
 * text, and the probe's score is turned into the same kind of text to stand beside it.
 */
#include <string>

#include "board/fen.h"
#include "board/position.h"
#include "common/format.h"
#include "kinds.h"
#include "rows.h"
#include "tablebase/probe.h"
#include "tablebase/registration.h"

namespace velmorant::datacheck {

namespace {

// The probe's score as moves to mate for the side to move, negative when it is mated.
std::string movesToMate(int score) {
    if (score == tablebaseNoValue) return "none";
    if (score == 0) return "0";
    // The sign follows the score, so a side to move that is mated in 3 gives "-3".
    return std::to_string(score > 0 ? getMateMoves(score) : -getMateMoves(score));
}

}  // namespace

int runDistance(char** arguments) {
    // The tables must load before any row is probed; on failure no row is read.
    if (initTablebases(arguments[0]) != 0) {
        std::printf("no tables in %s\n0 passed, 0 failed\n", arguments[0]);
        return 1;
    }
    return checkRows(arguments[1], [](std::string_view row) {
        const auto fields = splitFields(row);
        if (fields.size() != 2) return RowResult{false, {}, {}};
        Position position{};
        // A negative return means an unreadable FEN, so the row ends here, unprobed, like one
        // without exactly two fields.
        if (readFen(fields[0], position) < 0) return RowResult{false, {}, {}};
        initializePosition(position);
        return RowResult{true, std::string(fields[1]), movesToMate(probeTablebase(&position))};
    });
}

}  // namespace velmorant::datacheck
