#include <cstdlib>
#include <memory>
#include <string>

#include "board/fen.h"
#include "board/perft.h"
#include "board/position.h"
#include "board/variation.h"
#include "kinds.h"
#include "rows.h"

namespace velmorant::datacheck {

int runPerft(char** arguments) {
    const auto variation = std::make_unique<Variation>();
    return checkRows(arguments[0], [&](std::string_view row) {
        const auto fields = splitFields(row);
        if (fields.size() != 3) return RowResult{false, {}, {}};
        Position position{};
        const std::string depthText(fields[1]);
        char* end = nullptr;
        const long depth = std::strtol(depthText.c_str(), &end, 10);
        if (readFen(fields[0], position) != 0 || end == depthText.c_str() || *end != 0 || depth < 0 ||
            depth > 12) {
            return RowResult{false, {}, {}};
        }
        initializePosition(position);
        setVariationPosition(*variation, position);
        const uint64_t nodes = countLegalMoveSequences(*variation, static_cast<int>(depth));
        return RowResult{true, std::string(fields[2]), std::to_string(nodes)};
    });
}

}  // namespace velmorant::datacheck
