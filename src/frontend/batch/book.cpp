#include "frontend/batch/book.h"

#include <array>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string_view>
#include <utility>

#include "common/messages.h"
#include "frontend/batch/bookfiles.h"
#include "frontend/games/pgnfile.h"

namespace velmorant {

namespace {

using RecordBytes = std::array<unsigned char, BOOK_RECORD_BYTES>;

// The first read or write that fails is told once; later ones add nothing the user could act on.
int failBook(BookWriter& writer, const std::string& fileName, const char* what) {
    if (!writer.failed) printError("### Book file '%s' could not be %s. ###\n", fileName.c_str(), what);
    writer.failed = true;
    return -1;
}

void putLittleEndian(unsigned char* bytes, uint64_t value, int size) {
    for (int i = 0; i < size; ++i)
        bytes[i] = static_cast<unsigned char>(value >> (8 * i));
}

uint64_t getLittleEndian(const unsigned char* bytes, int size) {
    uint64_t value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = value << 8 | bytes[i];
    return value;
}

int readRecord(BookWriter& writer, std::FILE* file, const std::string& fileName, RecordBytes& bytes,
               int32_t offset) {
    if (writer.failed) return -1;
    if (file == nullptr || offset < 0 || std::fseek(file, offset, SEEK_SET) != 0 ||
        std::fread(bytes.data(), bytes.size(), 1, file) != 1) {
        return failBook(writer, fileName, "read");
    }
    return 0;
}

int writeRecord(BookWriter& writer, std::FILE* file, const std::string& fileName, const RecordBytes& bytes,
                int32_t offset) {
    if (writer.failed) return -1;
    if (file == nullptr || offset < 0 || std::fseek(file, offset, SEEK_SET) != 0 ||
        std::fwrite(bytes.data(), bytes.size(), 1, file) != 1) {
        return failBook(writer, fileName, "written");
    }
    return 0;
}

constexpr int32_t slotOffset(uint64_t key) {
    return static_cast<int32_t>(key % BOOK_INDEX_SLOTS) * BOOK_RECORD_BYTES;
}

int resultOfTag(std::string_view result) {
    if (result == "1-0") return BOOK_WHITE_WINS;
    if (result == "1/2-1/2") return BOOK_DRAW;
    if (result == "0-1") return BOOK_BLACK_WINS;
    return BOOK_NO_RESULT;
}

int closeBookFile(BookWriter& writer, std::unique_ptr<std::FILE, BookFileCloser>& file,
                  const std::string& fileName) {
    if (!file) return 0;
    // Buffered records reach the disk only now, so a full disk may show here first.
    if (std::fclose(file.release()) != 0) return failBook(writer, fileName, "written");
    return 0;
}

// Back to the old index, or to none when there was none.
void restoreIndex(BookFiles& files) {
    if (files.indexAside) {
        if (std::rename(files.keptIndex.text.data(), BOOK_INDEX_FILE_NAME) != 0) return;
        files.indexAside = false;
        files.newIndexInPlace = false;
    } else if (files.newIndexInPlace && std::remove(BOOK_INDEX_FILE_NAME) == 0) {
        files.newIndexInPlace = false;
    }
}

// The renames that put the new files in the old ones' places. They are not one step, so the old
// index is kept under a name of its own until the moves are in place too: a move file that cannot be
// replaced then leaves the old book whole. The record follows every step, for the message.
int putNewBookInPlace(BookWriter& writer, BookFiles& files) {
    std::unique_ptr<std::FILE, BookFileCloser> placeholder(
        createOwnedBeside(files.keptIndex, BOOK_INDEX_FILE_NAME));
    if (!placeholder) return failBook(writer, BOOK_INDEX_FILE_NAME, "replaced");
    placeholder.reset();
    if (std::rename(BOOK_INDEX_FILE_NAME, files.keptIndex.text.data()) == 0) {
        // The user's old index now, no longer the build's to remove.
        files.keptIndex.owned = false;
        files.indexAside = true;
    } else {
        const int error = errno;
        removeOwned(files.keptIndex);
        if (error != ENOENT) return failBook(writer, BOOK_INDEX_FILE_NAME, "replaced");
    }
    if (std::rename(files.newIndex.text.data(), BOOK_INDEX_FILE_NAME) != 0) {
        failBook(writer, BOOK_INDEX_FILE_NAME, "replaced");
        restoreIndex(files);
        return -1;
    }
    files.newIndex.owned = false;
    files.newIndexInPlace = true;
    if (std::rename(files.newMoves.text.data(), BOOK_MOVE_FILE_NAME) != 0) {
        failBook(writer, BOOK_MOVE_FILE_NAME, "replaced");
        restoreIndex(files);
        // A new index that stays in place keeps the moves it points into, for the user to put beside it.
        if (files.newIndexInPlace) files.newMoves.owned = false;
        return -1;
    }
    files.newMoves.owned = false;
    files.newMovesInPlace = true;
    if (files.indexAside && std::remove(files.keptIndex.text.data()) == 0) files.indexAside = false;
    return 0;
}

// Signals are held back from the first rename until both files are in place or the old ones back,
// and until what is left of the new book is removed: a signal then never meets a book half replaced.
int replaceBook(BookWriter& writer, BookFiles& files) {
    const HeldTerminationSignals held;
    const int status = putNewBookInPlace(writer, files);
    removeAllOwned(files);
    return status;
}

}  // namespace

int runBookBuilder(BookWriter& writer, const char* pgnFileName) {
    // The user's previous book stays until the new one is whole: the new files are written beside
    // it and renamed over it only at the end, and removed however the build fails, also when a game
    // whose moves cannot be read ends the program or a signal ends it.
    writer = BookWriter{};
    writer.indexFileName = BOOK_INDEX_FILE_NAME;
    writer.moveFileName = BOOK_MOVE_FILE_NAME;
    beginBookBuild();
    writer.indexFile.reset(createOwnedBeside(bookFiles.newIndex, BOOK_INDEX_FILE_NAME));
    int status = writer.indexFile ? 0 : failBook(writer, BOOK_INDEX_FILE_NAME, "created");
    if (status == 0) {
        writer.moveFile.reset(createOwnedBeside(bookFiles.newMoves, BOOK_MOVE_FILE_NAME));
        if (!writer.moveFile) status = failBook(writer, BOOK_MOVE_FILE_NAME, "created");
    }
    if (status == 0) status = initBookIndex(writer);
    if (status == 0) status = buildBookFromPgn(writer, pgnFileName);
    if (closeBookFiles(writer) != 0) status = -1;
    if (status == 0) status = replaceBook(writer, bookFiles);
    endBookBuild();
    return status;
}

int openBookFiles(BookWriter& writer, const std::string& indexFileName, const std::string& moveFileName) {
    writer = BookWriter{};
    writer.indexFileName = indexFileName;
    writer.moveFileName = moveFileName;
    writer.indexFile.reset(std::fopen(indexFileName.c_str(), "w+b"));
    if (!writer.indexFile) return failBook(writer, indexFileName, "created");
    writer.moveFile.reset(std::fopen(moveFileName.c_str(), "w+b"));
    if (!writer.moveFile) return failBook(writer, moveFileName, "created");
    return 0;
}

int initBookIndex(BookWriter& writer) {
    const BookIndexRecord freeSlot;
    for (int32_t slot = 0; slot < BOOK_INDEX_SLOTS; ++slot) {
        if (writeBookIndexRecord(writer, freeSlot, slot * BOOK_RECORD_BYTES) != 0) return -1;
    }
    writer.indexCount = BOOK_INDEX_SLOTS;
    writer.moveCount = 0;
    return 0;
}

int closeBookFiles(BookWriter& writer) {
    const int indexStatus = closeBookFile(writer, writer.indexFile, writer.indexFileName);
    const int moveStatus = closeBookFile(writer, writer.moveFile, writer.moveFileName);
    return indexStatus != 0 || moveStatus != 0 || writer.failed ? -1 : 0;
}

int buildBookFromPgn(BookWriter& writer, const char* pgnFileName) {
    PgnFile pgn;
    // A book built from no games at all would pass for a finished one.
    if (openPgnFile(pgn, pgnFileName) != 0) {
        printError("### Book games file %s. ###\n", describeOpenFailure(pgn).c_str());
        return -1;
    }
    logMessage("\nProcessing book file '%s' [%" PRId64 " game(s)]\n", pgnFileName, pgn.gameCount);
    int64_t gamesRead = 0;
    for (int64_t n = 1; n <= pgn.gameCount && !writer.failed; ++n) {
        const std::unique_ptr<Game> game = loadGame(pgn, n);
        if (!game) continue;
        ++gamesRead;
        logMessage("Processing book game #%" PRId64 ".\n", n);
        addGameToBook(writer, *game);
    }
    const int64_t gamesFound = pgn.gameCount;
    closePgnFile(pgn);
    if (writer.failed) return -1;
    // A game went into the book when it counted a move, and every move counted is a move record
    // or adds to one: a book without move records is the empty book, which would replace the
    // user's book with nothing, whatever kept every game out.
    if (writer.moveCount > 0) return 0;
    if (gamesFound == 0) {
        printError("### Book games file '%s' holds no game. ###\n", pgnFileName);
    } else if (gamesRead == 0) {
        printError("### Not one of the %" PRId64 " game(s) of book games file '%s' could be read. ###\n",
                   gamesFound, pgnFileName);
    } else {
        printError("### Not one of the %" PRId64
                   " game(s) of book games file '%s' went into the book: "
                   "each was skipped or has no moves. ###\n",
                   gamesFound, pgnFileName);
    }
    return -1;
}

void addGameToBook(BookWriter& writer, const Game& game) {
    const int result = resultOfTag(game.tags[TAG_RESULT]);
    if (result == BOOK_NO_RESULT || game.tags[TAG_SETUP] == "1") {
        printMessage("Skipping book game %s-%s.\n", game.tags[TAG_WHITE].c_str(),
                     game.tags[TAG_BLACK].c_str());
        return;
    }
    int ply = 0;
    for (const MoveNode* node = game.firstNode.get();
         node != nullptr && ply < BOOK_PLIES_PER_GAME && !writer.failed; node = node->next.get(), ++ply) {
        addBookMove(writer, node->position, getNodeMove(*node), result);
    }
}

void addBookMove(BookWriter& writer, const Position& before, Move move, int result) {
    const uint64_t key = before.hashValue;
    const auto bookMove = static_cast<uint16_t>(getMoveCode(move));
    const int32_t offset = findBookMoveRecord(writer, key, bookMove);
    if (writer.failed) return;
    BookMoveRecord record;
    if (offset == NO_BOOK_OFFSET) {
        record.move = bookMove;
        updateBookMoveStats(record, before.activeColor, result);
        addBookMoveRecord(writer, key, record);
        return;
    }
    if (readBookMoveRecord(writer, record, offset) != 0) return;
    updateBookMoveStats(record, before.activeColor, result);
    writeBookMoveRecord(writer, record, offset);
}

void updateBookMoveStats(BookMoveRecord& record, Color mover, int result) {
    if (record.count < std::numeric_limits<uint16_t>::max()) ++record.count;
    int change = 0;
    if (result == BOOK_WHITE_WINS) change = mover == WHITE ? 1 : -1;
    if (result == BOOK_BLACK_WINS) change = mover == BLACK ? 1 : -1;
    if ((change > 0 && record.score < std::numeric_limits<int16_t>::max()) ||
        (change < 0 && record.score > std::numeric_limits<int16_t>::min())) {
        record.score = static_cast<int16_t>(record.score + change);
    }
}

int32_t findBookIndexRecord(BookWriter& writer, uint64_t key) {
    int32_t offset = slotOffset(key);
    BookIndexRecord record;
    while (offset != NO_BOOK_OFFSET) {
        if (readBookIndexRecord(writer, record, offset) != 0) return NO_BOOK_OFFSET;
        // A free slot holds key 0 too; it is no position's record.
        if (record.key == key) return record.firstMove != NO_BOOK_OFFSET ? offset : NO_BOOK_OFFSET;
        offset = record.next;
    }
    return NO_BOOK_OFFSET;
}

int32_t findBookMoveRecord(BookWriter& writer, uint64_t key, uint16_t move) {
    const int32_t indexOffset = findBookIndexRecord(writer, key);
    if (indexOffset == NO_BOOK_OFFSET) return NO_BOOK_OFFSET;
    BookIndexRecord position;
    if (readBookIndexRecord(writer, position, indexOffset) != 0) return NO_BOOK_OFFSET;
    BookMoveRecord record;
    for (int32_t offset = position.firstMove; offset != NO_BOOK_OFFSET; offset = record.next) {
        if (readBookMoveRecord(writer, record, offset) != 0) return NO_BOOK_OFFSET;
        if (record.move == move) return offset;
    }
    return NO_BOOK_OFFSET;
}

void insertBookIndexRecord(BookWriter& writer, const BookIndexRecord& record) {
    const int32_t slot = slotOffset(record.key);
    BookIndexRecord last;
    if (readBookIndexRecord(writer, last, slot) != 0) return;
    if (last.firstMove == NO_BOOK_OFFSET) {
        writeBookIndexRecord(writer, record, slot);
        return;
    }
    if (writer.indexCount >= MAX_BOOK_RECORDS) {
        failBook(writer, writer.indexFileName, "extended beyond 2 GiB");
        return;
    }
    const int32_t overflow = writer.indexCount * BOOK_RECORD_BYTES;
    ++writer.indexCount;
    if (writeBookIndexRecord(writer, record, overflow) != 0) return;
    int32_t lastOffset = slot;
    while (last.next != NO_BOOK_OFFSET) {
        lastOffset = last.next;
        if (readBookIndexRecord(writer, last, lastOffset) != 0) return;
    }
    last.next = overflow;
    writeBookIndexRecord(writer, last, lastOffset);
}

void addBookMoveRecord(BookWriter& writer, uint64_t key, const BookMoveRecord& record) {
    if (writer.moveCount >= MAX_BOOK_RECORDS) {
        failBook(writer, writer.moveFileName, "extended beyond 2 GiB");
        return;
    }
    const int32_t offset = writer.moveCount * BOOK_RECORD_BYTES;
    ++writer.moveCount;
    const int32_t indexOffset = findBookIndexRecord(writer, key);
    if (writeBookMoveRecord(writer, record, offset) != 0) return;
    if (indexOffset == NO_BOOK_OFFSET) {
        BookIndexRecord position;
        position.key = key;
        position.firstMove = offset;
        insertBookIndexRecord(writer, position);
        return;
    }
    BookIndexRecord position;
    if (readBookIndexRecord(writer, position, indexOffset) != 0) return;
    int32_t lastOffset = position.firstMove;
    BookMoveRecord last;
    if (readBookMoveRecord(writer, last, lastOffset) != 0) return;
    while (last.next != NO_BOOK_OFFSET) {
        lastOffset = last.next;
        if (readBookMoveRecord(writer, last, lastOffset) != 0) return;
    }
    last.next = offset;
    writeBookMoveRecord(writer, last, lastOffset);
}

int readBookIndexRecord(BookWriter& writer, BookIndexRecord& record, int32_t offset) {
    RecordBytes bytes;
    if (readRecord(writer, writer.indexFile.get(), writer.indexFileName, bytes, offset) != 0) return -1;
    record.key = getLittleEndian(&bytes[0], 8);
    record.next = static_cast<int32_t>(getLittleEndian(&bytes[8], 4));
    record.firstMove = static_cast<int32_t>(getLittleEndian(&bytes[12], 4));
    return 0;
}

int writeBookIndexRecord(BookWriter& writer, const BookIndexRecord& record, int32_t offset) {
    RecordBytes bytes{};
    putLittleEndian(&bytes[0], record.key, 8);
    putLittleEndian(&bytes[8], static_cast<uint32_t>(record.next), 4);
    putLittleEndian(&bytes[12], static_cast<uint32_t>(record.firstMove), 4);
    return writeRecord(writer, writer.indexFile.get(), writer.indexFileName, bytes, offset);
}

int readBookMoveRecord(BookWriter& writer, BookMoveRecord& record, int32_t offset) {
    RecordBytes bytes;
    if (readRecord(writer, writer.moveFile.get(), writer.moveFileName, bytes, offset) != 0) return -1;
    record.move = static_cast<uint16_t>(getLittleEndian(&bytes[0], 2));
    record.count = static_cast<uint16_t>(getLittleEndian(&bytes[2], 2));
    record.score = static_cast<int16_t>(getLittleEndian(&bytes[4], 2));
    record.next = static_cast<int32_t>(getLittleEndian(&bytes[12], 4));
    return 0;
}

int writeBookMoveRecord(BookWriter& writer, const BookMoveRecord& record, int32_t offset) {
    RecordBytes bytes{};
    putLittleEndian(&bytes[0], record.move, 2);
    putLittleEndian(&bytes[2], record.count, 2);
    putLittleEndian(&bytes[4], static_cast<uint16_t>(record.score), 2);
    putLittleEndian(&bytes[12], static_cast<uint32_t>(record.next), 4);
    return writeRecord(writer, writer.moveFile.get(), writer.moveFileName, bytes, offset);
}

}  // namespace velmorant
