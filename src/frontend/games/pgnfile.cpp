#include "frontend/games/pgnfile.h"

#include <sys/stat.h>

#include <cerrno>
#include <cinttypes>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <utility>

#include "common/messages.h"
#include "common/text.h"
#include "frontend/boardreports.h"
#include "frontend/games/pgntext.h"

namespace velmorant {

namespace {

constexpr size_t OFFSET_BLOCK = 1024;
constexpr size_t READ_PIECE = 8192;
// Some editors put the UTF-8 byte-order mark before the first game.
constexpr std::string_view BYTE_ORDER_MARK = "\xEF\xBB\xBF";

// Where the index stands in the file's text. Escape lines and ';' comments run to their line's end;
// a brace comment runs to the next '}' (comments do not nest); a tag value runs to its closing quote,
// so that a brace or bracket inside it is text.
enum class IndexState { TEXT, ESCAPE_LINE, LINE_COMMENT, BRACE_COMMENT, TAG_VALUE, TAG_VALUE_ESCAPE };

struct Indexer {
    IndexState state = IndexState::TEXT;
    bool lineEmpty = true;        // nothing but blanks so far on this line
    bool blankLineBefore = true;  // a blank line (or the file's start) since the last text
    bool inTagSection = false;    // the lines so far since the game began are its tag pairs
    bool onTagLine = false;       // this line began with a tag pair

    // Whether a game begins at this byte.
    bool read(char c) {
        switch (state) {
            case IndexState::ESCAPE_LINE:
                // An escape line is as if it were not there.
                if (c == '\n') {
                    state = IndexState::TEXT;
                    startLine();
                }
                return false;
            case IndexState::LINE_COMMENT:
                if (c != '\n') return false;
                state = IndexState::TEXT;
                break;
            case IndexState::BRACE_COMMENT:
                if (c == '}') state = IndexState::TEXT;
                return false;
            case IndexState::TAG_VALUE_ESCAPE:
                state = IndexState::TAG_VALUE;
                return false;
            case IndexState::TAG_VALUE:
                if (c == '\\') state = IndexState::TAG_VALUE_ESCAPE;
                if (c == '"') state = IndexState::TEXT;
                if (c != '\n') return false;
                // A value without its closing quote ends with its line.
                state = IndexState::TEXT;
                break;
            case IndexState::TEXT:
                break;
        }
        switch (c) {
            case '\n':
                if (lineEmpty) blankLineBefore = true;
                startLine();
                return false;
            case '\r':
            case ' ':
            case '\t':
                return false;
            case '%':
                if (lineEmpty) {
                    state = IndexState::ESCAPE_LINE;
                    return false;
                }
                break;
            case '[':
                if (lineEmpty) {
                    // Tag pairs follow each other line by line; a tag pair after anything else, or
                    // after a blank line, begins the next game.
                    const bool begins = !inTagSection || blankLineBefore;
                    inTagSection = true;
                    onTagLine = true;
                    lineEmpty = false;
                    blankLineBefore = false;
                    return begins;
                }
                break;
            case '"':
                if (onTagLine) state = IndexState::TAG_VALUE;
                break;
            case ';':
                state = IndexState::LINE_COMMENT;
                break;
            case '{':
                state = IndexState::BRACE_COMMENT;
                break;
            default:
                break;
        }
        if (!onTagLine) inTagSection = false;
        lineEmpty = false;
        blankLineBefore = false;
        return false;
    }

    void startLine() {
        lineEmpty = true;
        onTagLine = false;
    }
};

// Why the stream call just made failed: errno, which is cleared before each call whose failure is
// told, and an input-output error when the stream failed without saying why.
int causeOfFailure() {
    return errno != 0 ? errno : EIO;
}

// The next piece of the file, with errno cleared first for causeOfFailure.
size_t readPiece(std::FILE* file, char (&piece)[READ_PIECE]) {
    errno = 0;
    return std::fread(piece, 1, sizeof piece, file);
}

// A pipe, a terminal or a character device gives its text once and cannot go back to a game's
// offset, so its text is copied as it comes into a file without a name, which can, and which goes
// with the program however it ends.
int copyToSeekableFile(PgnFile& pgn) {
    errno = 0;
    std::unique_ptr<std::FILE, FileCloser> copy(std::tmpfile());
    if (!copy) {
        pgn.errorNumber = causeOfFailure();
        return -1;
    }
    char piece[READ_PIECE];
    for (size_t length; (length = readPiece(pgn.file.get(), piece)) > 0;) {
        errno = 0;
        if (std::fwrite(piece, 1, length, copy.get()) != length) {
            pgn.errorNumber = causeOfFailure();
            return -1;
        }
    }
    if (std::ferror(pgn.file.get())) {
        pgn.errorNumber = causeOfFailure();
        return -1;
    }
    errno = 0;
    if (std::fflush(copy.get()) != 0) {
        pgn.errorNumber = causeOfFailure();
        return -1;
    }
    pgn.file = std::move(copy);
    return 0;
}

}  // namespace

int openPgnFile(PgnFile& pgn, const char* fileName) {
    pgn.gameOffsets.clear();
    pgn.gameOffsets.reserve(OFFSET_BLOCK);
    pgn.gameCount = 0;
    pgn.fileName = fileName;
    pgn.errorNumber = 0;
    pgn.file.reset(std::fopen(fileName, "rb"));
    if (!pgn.file) {
        pgn.errorNumber = errno;
        return -1;
    }
    // A directory opens like a file but reads as nothing: it would pass for a file without games.
    struct stat status {};
    const bool known = fstat(fileno(pgn.file.get()), &status) == 0;
    if (known && S_ISDIR(status.st_mode)) {
        pgn.errorNumber = EISDIR;
        pgn.file.reset();
        return -1;
    }
    if (known && !S_ISREG(status.st_mode) && !S_ISBLK(status.st_mode) && copyToSeekableFile(pgn) != 0) {
        pgn.file.reset();
        return -1;
    }
    if (indexPgnFile(pgn) != 0) {
        pgn.file.reset();
        pgn.gameOffsets.clear();
        pgn.gameCount = 0;
        return -1;
    }
    return 0;
}

std::string describeOpenFailure(const PgnFile& pgn) {
    return "'" + pgn.fileName + "': " + std::strerror(pgn.errorNumber);
}

int indexPgnFile(PgnFile& pgn) {
    std::FILE* file = pgn.file.get();
    std::rewind(file);
    pgn.gameOffsets.clear();
    pgn.gameCount = 0;
    Indexer indexer;
    uint64_t offset = 0;
    char piece[READ_PIECE];
    for (size_t length; (length = readPiece(file, piece)) > 0;) {
        size_t i = 0;
        if (offset == 0 && std::string_view(piece, length).starts_with(BYTE_ORDER_MARK)) {
            i = BYTE_ORDER_MARK.size();
            offset = i;
        }
        for (; i < length; ++i, ++offset) {
            if (indexer.read(piece[i])) {
                pgn.gameOffsets.push_back(offset);
                ++pgn.gameCount;
            }
        }
    }
    pgn.gameOffsets.push_back(offset + 1);
    if (std::ferror(file)) {
        pgn.errorNumber = causeOfFailure();
        return -1;
    }
    return 0;
}

std::optional<std::string> readGameText(PgnFile& pgn, int64_t n) {
    if (n < 1 || n > pgn.gameCount || !pgn.file) return std::nullopt;
    const uint64_t start = pgn.gameOffsets[n - 1];
    const uint64_t end = pgn.gameOffsets[n] - 1;
    std::string text(end - start, '\0');
    std::clearerr(pgn.file.get());
    errno = 0;
    if (fseeko(pgn.file.get(), static_cast<off_t>(start), SEEK_SET) != 0) return std::nullopt;
    text.resize(std::fread(text.data(), 1, text.size(), pgn.file.get()));
    // A game cut short by a failed read would pass for a shorter game.
    if (std::ferror(pgn.file.get())) return std::nullopt;
    trimWhitespace(text);
    return text;
}

std::string describeGame(const PgnFile& pgn, int64_t n, const Game& game) {
    std::string text = "game " + std::to_string(n) + " of '" + pgn.fileName + "'";
    std::string tags;
    for (const GameTag tag : {TAG_WHITE, TAG_BLACK, TAG_EVENT, TAG_SITE, TAG_DATE, TAG_ROUND}) {
        if (game.tags[tag].empty()) continue;
        if (!tags.empty()) tags += ", ";
        tags += std::string(gameTagNames[tag]) + " \"" + game.tags[tag] + "\"";
    }
    if (!tags.empty()) text += " (" + tags + ")";
    return text;
}

std::unique_ptr<Game> loadGame(PgnFile& pgn, int64_t n) {
    if (n < 1 || n > pgn.gameCount || !pgn.file) return nullptr;
    const std::optional<std::string> text = readGameText(pgn, n);
    if (!text) {
        printError("### Game %" PRId64 " of '%s' could not be read: %s. It is skipped. ###\n", n,
                   pgn.fileName.c_str(), std::strerror(causeOfFailure()));
        return nullptr;
    }
    auto game = std::make_unique<Game>();
    resetGame(*game);
    const PgnReading reading = parseGame(*text, *game);
    const std::string name = describeGame(pgn, n, *game);
    for (const std::string& note : reading.notes)
        printError("### In %s, %s. ###\n", name.c_str(), note.c_str());
    switch (reading.fault) {
        case PgnFault::NONE:
            return game;
        case PgnFault::START_POSITION:
            printError("### Skipped %s: %s. ###\n", name.c_str(), reading.reason.c_str());
            return nullptr;
        case PgnFault::MOVE_TEXT:
            printError("### The move text of %s cannot be read %s. ###\n%s\n", name.c_str(),
                       reading.reason.c_str(), formatBoardDiagram(reading.position).c_str());
            haltProgram();
            std::exit(ILLEGAL_PGN_MOVE_STATUS);
    }
    return nullptr;
}
void closePgnFile(PgnFile& pgn) {
    pgn.gameOffsets.clear();
    pgn.gameOffsets.shrink_to_fit();
    pgn.gameCount = 0;
    pgn.file.reset();
}

}  // namespace velmorant
