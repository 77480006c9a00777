// PGN text as any exporter, editor or hand might write it, read as a test suite (each position
// evaluated, not searched) and as the games of an opening book. A move text that cannot be read halts
// the suite reader by design; the halt is caught here (see halt.cpp) and the next input goes on.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "common/commandline.h"
#include "common/messages.h"
#include "frontend/batch/book.h"
#include "frontend/batch/testsuite.h"
#include "frontend/games/game.h"
#include "frontend/games/pgntext.h"
#include "fuzzsupport.h"
#include "halt.h"

namespace {

using namespace velmorant;

// A mate problem is mate-searched whatever its depth, which a few-node budget cannot hold.
std::string withoutMateProblems(std::string text) {
    for (size_t at = text.find("[#"); at != std::string::npos; at = text.find("[#", at))
        text[at + 1] = '_';
    return text;
}

// The book's files with the free slots written; writing them costs ten thousand flushed records, so
// they are written once and copied for every input.
void openEmptyBook(BookWriter& writer) {
    static const std::string emptyIndex = [] {
        const std::string indexName = fuzzing::scratchDirectory() + "/empty.idx";
        const std::string moveName = fuzzing::scratchDirectory() + "/empty.mov";
        BookWriter empty;
        if (openBookFiles(empty, indexName, moveName) != 0 || initBookIndex(empty) != 0 ||
            closeBookFiles(empty) != 0)
            std::abort();
        std::ifstream file(indexName, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), {});
    }();
    writer = BookWriter{};
    writer.indexFileName =
        fuzzing::writeScratchFile(BOOK_INDEX_FILE_NAME, emptyIndex.data(), emptyIndex.size());
    writer.moveFileName = fuzzing::writeScratchFile(BOOK_MOVE_FILE_NAME, "", 0);
    writer.indexFile.reset(std::fopen(writer.indexFileName.c_str(), "r+b"));
    writer.moveFile.reset(std::fopen(writer.moveFileName.c_str(), "r+b"));
    if (!writer.indexFile || !writer.moveFile) std::abort();
    writer.indexCount = BOOK_INDEX_SLOTS;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzing::initializeEngineOnce();
    emptyLogFile();
    commandLine.debug = true;
    const std::string text = withoutMateProblems(std::string(reinterpret_cast<const char*>(data), size));
    const std::string path = fuzzing::writeScratchFile("games.pgn", text.data(), text.size());
    try {
        runTestSuite(path.c_str());
    } catch (const fuzzing::ProgramHalted&) {
    }
    openEmptyBook(bookWriter);
    try {
        buildBookFromPgn(bookWriter, path.c_str());
    } catch (const fuzzing::ProgramHalted&) {
    }
    closeBookFiles(bookWriter);
    // What the reader made of the text is written back as PGN.
    Game game;
    parseGame(text, game);
    formatGamePgn(game);
    return 0;
}
