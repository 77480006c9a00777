// The opening-book builder: for the first 50 plies of every decided or drawn game of a PGN file, each
// position's moves with how often they were played and a score from the results.
//
// The book is two files of 16-byte little-endian records. The index file is a hash table of positions:
// 10007 slots, the slot of a key at (key mod 10007) × 16, with overflow records chained after them.
// The move file holds each position's moves as a linked list. Offsets are bytes, −1 for none. Every
// lookup reads the files themselves, and a record is written before anything points to it, so the
// files are consistent after every move added. The program writes the book; it never plays from it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "board/position.h"
#include "board/types.h"
#include "frontend/games/game.h"

namespace velmorant {

inline constexpr const char* BOOK_INDEX_FILE_NAME = "book.idx";
inline constexpr const char* BOOK_MOVE_FILE_NAME = "book.mov";

inline constexpr int32_t BOOK_RECORD_BYTES = 16;
inline constexpr int32_t BOOK_INDEX_SLOTS = 10007;
inline constexpr int32_t NO_BOOK_OFFSET = -1;
// Offsets are signed 32-bit, so each file stays below 2 GiB: one record fewer than that would hold.
inline constexpr int32_t MAX_BOOK_RECORDS = INT32_MAX / BOOK_RECORD_BYTES;
// Only the opening is worth a book.
inline constexpr int BOOK_PLIES_PER_GAME = 50;

// Result codes of a game for the book; any other Result tag keeps the game out.
enum BookResult : int { BOOK_NO_RESULT = 0, BOOK_WHITE_WINS = 1, BOOK_DRAW = 2, BOOK_BLACK_WINS = 3 };

struct BookIndexRecord {
    uint64_t key = 0;                    // the position's hashValue
    int32_t next = NO_BOOK_OFFSET;       // the next index record of the slot's chain
    int32_t firstMove = NO_BOOK_OFFSET;  // NO_BOOK_OFFSET while the record is unused
};

struct BookMoveRecord {
    uint16_t move = 0;   // from, to and promotion: the low 16 bits of the move word
    uint16_t count = 0;  // times played in this position
    int16_t score = 0;   // +1 for each game the mover won, −1 for each he lost
    // Six reserved bytes, written as zeros, lie between score and next.
    int32_t next = NO_BOOK_OFFSET;  // the position's next move
};

struct BookFileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

struct BookWriter {
    std::unique_ptr<std::FILE, BookFileCloser> indexFile;
    std::unique_ptr<std::FILE, BookFileCloser> moveFile;
    int32_t indexCount = 0;  // records in the index file, the slots included
    int32_t moveCount = 0;   // records in the move file
    std::string indexFileName;
    std::string moveFileName;
    // Set by the first read or write that fails; nothing is written after it, so what the files hold
    // stays consistent, and the build stops.
    bool failed = false;
};

inline BookWriter bookWriter;

// The "-b" step: the two files in the working directory written anew from the games, through new
// files beside them that replace them only once the whole book is written, so that a failure leaves
// the previous book as it was. 0, or −1 when the book could not be built (told already).
int runBookBuilder(BookWriter& writer, const char* pgnFileName);

// Creates both files empty for reading and writing: 0, or −1 with a message when one cannot be.
int openBookFiles(BookWriter& writer, const std::string& indexFileName, const std::string& moveFileName);
// Writes the 10007 free slots; the move file stays empty. 0, or −1 after a message.
int initBookIndex(BookWriter& writer);
// Adds the games of the PGN file: 0, or −1 after a message when the PGN file cannot be opened, when
// not one game went into the book (the file holds none, none could be read, or each was skipped or
// has no moves), or when a book file cannot be written.
int buildBookFromPgn(BookWriter& writer, const char* pgnFileName);
// Closes the files that are open: 0, or −1 when the book could not be written whole (told already).
int closeBookFiles(BookWriter& writer);

// Adds the first 50 plies of the game, or tells that it is skipped: a game without a result, or one
// that does not start from the initial position.
void addGameToBook(BookWriter& writer, const Game& game);
// Counts one occurrence of the move in the position, played in a game of the given result.
void addBookMove(BookWriter& writer, const Position& before, Move move, int result);
// Counts one game for the record's move, played by the side given. Count and score stop at the ends
// of their ranges rather than wrap round to a wrong figure.
void updateBookMoveStats(BookMoveRecord& record, Color mover, int result);

// The offset of the position's index record, or NO_BOOK_OFFSET.
int32_t findBookIndexRecord(BookWriter& writer, uint64_t key);
// The offset of the record of that move (its low 16 bits) in that position, or NO_BOOK_OFFSET.
int32_t findBookMoveRecord(BookWriter& writer, uint64_t key, uint16_t move);
// Stores a new position in its slot or, when the slot is taken, in an overflow record chained to it.
void insertBookIndexRecord(BookWriter& writer, const BookIndexRecord& record);
// Appends a move record and links it to its position, which gets an index record if it has none.
void addBookMoveRecord(BookWriter& writer, uint64_t key, const BookMoveRecord& record);

// One record at a byte offset from the start of its file: 0, or −1 (and the writer failed).
int readBookIndexRecord(BookWriter& writer, BookIndexRecord& record, int32_t offset);
int writeBookIndexRecord(BookWriter& writer, const BookIndexRecord& record, int32_t offset);
int readBookMoveRecord(BookWriter& writer, BookMoveRecord& record, int32_t offset);
int writeBookMoveRecord(BookWriter& writer, const BookMoveRecord& record, int32_t offset);

}  // namespace velmorant
