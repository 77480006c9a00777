// FEN text as a chess interface or a PGN tag may send it. Whatever the reader accepts must write back
// as a FEN that reads to the same position, and its legal move tree must be walkable: every move made
// and taken back leaves the position exactly as it was.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "board/attacktests.h"
#include "board/fen.h"
#include "board/perft.h"
#include "board/position.h"
#include "board/variation.h"
#include "fuzzsupport.h"
#include "search/preparation.h"

namespace {

using namespace velmorant;

[[noreturn]] void fail(const char* what, const std::string& fen) {
    std::fprintf(stderr, "%s: %s\n", what, fen.c_str());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzing::initializeEngineOnce();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    Position position{};
    if (readFen(text, position) != 0) return 0;
    initializePosition(position);
    const std::string written = writeFen(position);

    Position again{};
    if (readFen(written, again) != 0) fail("the written FEN does not read", written);
    initializePosition(again);
    if (writeFen(again) != written) fail("the written FEN reads to another position", written);
    if (again.hashValue != position.hashValue) fail("the written FEN reads to another key", written);

    // A king that can be taken is no position to move from.
    if (!isOpponentKingSafe(position)) return 0;
    static const auto variation = std::make_unique<Variation>();
    if (setupVariationFromFen(*variation, written) != 0) fail("the variation refuses the FEN", written);
    const uint64_t key = variation->position.hashValue;
    countLegalMoveSequences(*variation, 2);
    if (variation->position.hashValue != key || writeFen(variation->position) != written)
        fail("the move tree did not restore the position", written);
    return 0;
}
