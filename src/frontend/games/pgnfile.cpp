#include "frontend/games/pgnfile.h"

#include "common/text.h"
#include "frontend/games/pgntext.h"

namespace velmorant {

namespace {

constexpr size_t OFFSET_BLOCK = 1024;
constexpr size_t READ_PIECE = 8192;

// The index's state: 0 to 2 count the line ends since the last other character (2: a blank line or
// the file's start); 3 and above are the nesting depth of a brace comment.
constexpr int BLANK_LINE = 2;
constexpr int IN_COMMENT = 3;

}  // namespace

int openPgnFile(PgnFile& pgn, const char* fileName) {
    pgn.gameOffsets.clear();
    pgn.gameOffsets.reserve(OFFSET_BLOCK);
    pgn.gameCount = 0;
    pgn.file.reset(std::fopen(fileName, "rb"));
    if (!pgn.file) return -1;
    indexPgnFile(pgn);
    return 0;
}

void indexPgnFile(PgnFile& pgn) {
    std::FILE* file = pgn.file.get();
    std::rewind(file);
    pgn.gameOffsets.clear();
    pgn.gameCount = 0;
    int state = BLANK_LINE;
    uint64_t offset = 0;
    char piece[READ_PIECE];
    for (size_t length; (length = std::fread(piece, 1, sizeof piece, file)) > 0;) {
        for (size_t i = 0; i < length; ++i, ++offset) {
            switch (piece[i]) {
                case '\n':
                    if (state < BLANK_LINE) ++state;
                    break;
                case '\r':
                case ' ':
                    break;
                case '{':
                    state = state < IN_COMMENT ? IN_COMMENT : state + 1;
                    break;
                case '}':
                    state = state <= IN_COMMENT ? 0 : state - 1;
                    break;
                case '[':
                    if (state == BLANK_LINE) {
                        pgn.gameOffsets.push_back(offset);
                        ++pgn.gameCount;
                        state = 0;
                        break;
                    }
                    [[fallthrough]];
                default:
                    // Inside a comment an ordinary byte changes nothing; a nested '{' counts once.
                    if (state != IN_COMMENT) state = 0;
                    break;
            }
        }
    }
    pgn.gameOffsets.push_back(offset + 1);
}

std::optional<std::string> readGameText(PgnFile& pgn, int64_t n) {
    if (n < 1 || n > pgn.gameCount || !pgn.file) return std::nullopt;
    const uint64_t start = pgn.gameOffsets[n - 1];
    const uint64_t end = pgn.gameOffsets[n] - 1;
    std::string text(end - start, '\0');
    if (fseeko(pgn.file.get(), static_cast<off_t>(start), SEEK_SET) != 0) return std::nullopt;
    text.resize(std::fread(text.data(), 1, text.size(), pgn.file.get()));
    trimWhitespace(text);
    return text;
}

std::unique_ptr<Game> loadGame(PgnFile& pgn, int64_t n) {
    const std::optional<std::string> text = readGameText(pgn, n);
    if (!text) return nullptr;
    auto game = std::make_unique<Game>();
    resetGame(*game);
    parseGame(*text, *game);
    return game;
}

void closePgnFile(PgnFile& pgn) {
    pgn.gameOffsets.clear();
    pgn.gameOffsets.shrink_to_fit();
    pgn.gameCount = 0;
    pgn.file.reset();
}

}  // namespace velmorant
