// The opening book as its files hold it: positions found by their keys through the slots and their
// overflow chains, each with its moves, counts and scores, read back here byte by byte without the
// builder's own readers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "batchrun.h"
#include "board/fen.h"
#include "board/position.h"
#include "frontend/batch/book.h"
#include "scratchdirectory.h"

namespace velmorant {
namespace {

using testing::BatchRun;
using testing::runBatch;
using testing::ScratchDirectory;

std::vector<unsigned char> fileBytes(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

uint64_t littleEndian(const std::vector<unsigned char>& bytes, size_t at, int size) {
    uint64_t value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = value << 8 | bytes.at(at + i);
    return value;
}

struct BookEntry {
    uint16_t move;
    uint16_t count;
    int16_t score;
    bool operator==(const BookEntry&) const = default;
};

std::ostream& operator<<(std::ostream& out, const BookEntry& entry) {
    return out << '{' << entry.move << ", " << entry.count << ", " << entry.score << '}';
}

// Every position of the book with its moves in list order. Checks on the way what any reader relies
// on: offsets on record boundaries inside their file, each key in its own slot's chain, free slots
// empty, reserved bytes zero.
std::map<uint64_t, std::vector<BookEntry>> readBook(const std::filesystem::path& directory,
                                                    const char* indexName = "index",
                                                    const char* moveName = "moves") {
    const std::vector<unsigned char> index = fileBytes(directory / indexName);
    const std::vector<unsigned char> moves = fileBytes(directory / moveName);
    std::map<uint64_t, std::vector<BookEntry>> book;
    EXPECT_EQ(index.size() % BOOK_RECORD_BYTES, 0u);
    EXPECT_EQ(moves.size() % BOOK_RECORD_BYTES, 0u);
    EXPECT_GE(index.size(), size_t{BOOK_INDEX_SLOTS} * BOOK_RECORD_BYTES);
    const auto validOffset = [](int64_t offset, size_t fileSize) {
        return offset >= 0 && offset % BOOK_RECORD_BYTES == 0 && static_cast<size_t>(offset) < fileSize;
    };
    for (int32_t slot = 0; slot < BOOK_INDEX_SLOTS; ++slot) {
        int64_t offset = int64_t{slot} * BOOK_RECORD_BYTES;
        if (static_cast<int32_t>(littleEndian(index, offset + 12, 4)) == NO_BOOK_OFFSET) {
            EXPECT_EQ(littleEndian(index, offset, 8), 0u) << "free slot " << slot;
            EXPECT_EQ(static_cast<int32_t>(littleEndian(index, offset + 8, 4)), NO_BOOK_OFFSET);
            continue;
        }
        while (offset != NO_BOOK_OFFSET) {
            if (!validOffset(offset, index.size())) {
                ADD_FAILURE() << "index offset " << offset;
                return book;
            }
            const uint64_t key = littleEndian(index, offset, 8);
            EXPECT_EQ(key % BOOK_INDEX_SLOTS, static_cast<uint64_t>(slot)) << "key " << key;
            EXPECT_FALSE(book.contains(key)) << "key " << key << " indexed twice";
            std::vector<BookEntry>& entries = book[key];
            for (int64_t move = static_cast<int32_t>(littleEndian(index, offset + 12, 4));
                 move != NO_BOOK_OFFSET; move = static_cast<int32_t>(littleEndian(moves, move + 12, 4))) {
                if (!validOffset(move, moves.size()) || entries.size() > moves.size()) {
                    ADD_FAILURE() << "move offset " << move;
                    return book;
                }
                entries.push_back({static_cast<uint16_t>(littleEndian(moves, move, 2)),
                                   static_cast<uint16_t>(littleEndian(moves, move + 2, 2)),
                                   static_cast<int16_t>(littleEndian(moves, move + 4, 2))});
                EXPECT_EQ(littleEndian(moves, move + 6, 6), 0u) << "reserved bytes";
            }
            offset = static_cast<int32_t>(littleEndian(index, offset + 8, 4));
        }
    }
    return book;
}

Position positionOf(std::string_view fen) {
    Position position{};
    EXPECT_EQ(readFen(fen, position), 0) << fen;
    initializePosition(position);
    return position;
}

uint16_t bookMove(Square from, Square to, Piece promotion = NO_PIECE) {
    return static_cast<uint16_t>(makeMoveCode(from, to, promotion));
}

int openScratchBook(BookWriter& writer, const ScratchDirectory& directory) {
    return openBookFiles(writer, (directory.path() / "index").string(),
                         (directory.path() / "moves").string());
}

TEST(Book, FreshBookHasOnlyFreeSlotsAndNoMoves) {
    ScratchDirectory directory;
    BookWriter writer;
    ASSERT_EQ(openScratchBook(writer, directory), 0);
    ASSERT_EQ(initBookIndex(writer), 0);
    EXPECT_EQ(writer.indexCount, BOOK_INDEX_SLOTS);
    EXPECT_EQ(writer.moveCount, 0);
    ASSERT_EQ(closeBookFiles(writer), 0);
    EXPECT_EQ(std::filesystem::file_size(directory.path() / "index"), 160112u);
    EXPECT_EQ(std::filesystem::file_size(directory.path() / "moves"), 0u);
    EXPECT_TRUE(readBook(directory.path()).empty());
}

// Each position of the fixture's counted games with its moves in the order they first came: games
// one and two share their first three positions, the third is a draw, the fourth (no result) and the
// fifth (set up) are skipped, and the sixth repeats four positions up to its 50th ply, which is
// where the book stops.
TEST(Book, BuildsTheBookOfAPgnFile) {
    struct Expected {
        const char* fen;
        std::vector<BookEntry> moves;
    };
    const Expected expected[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
         {{bookMove(E2, E4), 2, 0}, {bookMove(D2, D4), 1, 0}, {bookMove(G1, F3), 13, 13}}},
        {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", {{bookMove(E7, E5), 2, 0}}},
        {"rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e6 0 2", {{bookMove(G1, F3), 2, 0}}},
        {"rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 1 2",
         {{bookMove(B8, C6), 1, -1}, {bookMove(G8, F6), 1, 1}}},
        {"r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3", {{bookMove(F1, B5), 1, 1}}},
        {"r1bqkbnr/pppp1ppp/2n5/1B2p3/4P3/5N2/PPPP1PPP/RNBQK2R b KQkq - 3 3", {{bookMove(A7, A6), 1, -1}}},
        {"rnbqkbnr/pppppppp/8/8/3P4/8/PPP1PPPP/RNBQKBNR b KQkq d3 0 1", {{bookMove(D7, D5), 1, 0}}},
        {"rnbqkbnr/pppppppp/8/8/8/5N2/PPPPPPPP/RNBQKB1R b KQkq - 1 1", {{bookMove(G8, F6), 13, -13}}},
        {"rnbqkb1r/pppppppp/5n2/8/8/5N2/PPPPPPPP/RNBQKB1R w KQkq - 2 2", {{bookMove(F3, G1), 12, 12}}},
        {"rnbqkb1r/pppppppp/5n2/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 3 2", {{bookMove(F6, G8), 12, -12}}},
    };
    ScratchDirectory directory;
    BookWriter writer;
    ASSERT_EQ(openScratchBook(writer, directory), 0);
    ASSERT_EQ(initBookIndex(writer), 0);
    EXPECT_EQ(buildBookFromPgn(writer, VELMORANT_TEST_DATA "/book.pgn"), 0);
    ASSERT_EQ(closeBookFiles(writer), 0);

    const auto book = readBook(directory.path());
    EXPECT_EQ(book.size(), std::size(expected));
    for (const Expected& position : expected) {
        const uint64_t key = positionOf(position.fen).hashValue;
        ASSERT_TRUE(book.contains(key)) << position.fen;
        EXPECT_EQ(book.at(key), position.moves) << position.fen;
    }
}

TEST(Book, MissingPgnFileFailsTheBuild) {
    ScratchDirectory directory;
    BookWriter writer;
    ASSERT_EQ(openScratchBook(writer, directory), 0);
    ASSERT_EQ(initBookIndex(writer), 0);
    EXPECT_EQ(buildBookFromPgn(writer, (directory.path() / "no such games.pgn").c_str()), -1);
    EXPECT_EQ(closeBookFiles(writer), 0) << "the empty book itself was written";
}

// Keys that share a slot are chained through overflow records in the order they came; the key 0 is a
// position like any other once it has a move, never mistaken for a free slot before.
TEST(Book, PositionsSharingASlotAreChained) {
    ScratchDirectory directory;
    BookWriter writer;
    ASSERT_EQ(openScratchBook(writer, directory), 0);
    ASSERT_EQ(initBookIndex(writer), 0);
    Position position = positionOf(INITIAL_POSITION_FEN);
    const uint64_t keys[] = {5, 5 + BOOK_INDEX_SLOTS, 5 + 2 * uint64_t{BOOK_INDEX_SLOTS}, 0,
                             BOOK_INDEX_SLOTS};
    for (const uint64_t key : keys) {
        position.hashValue = key;
        EXPECT_EQ(findBookMoveRecord(writer, key, bookMove(E2, E4)), NO_BOOK_OFFSET) << key;
        addBookMove(writer, position, makeMoveCode(E2, E4, NO_PIECE), BOOK_WHITE_WINS);
        addBookMove(writer, position, makeMoveCode(D2, D4, NO_PIECE), BOOK_BLACK_WINS);
        addBookMove(writer, position, makeMoveCode(E2, E4, NO_PIECE), BOOK_WHITE_WINS);
        EXPECT_NE(findBookMoveRecord(writer, key, bookMove(D2, D4)), NO_BOOK_OFFSET) << key;
    }
    EXPECT_EQ(findBookIndexRecord(writer, 5 + BOOK_INDEX_SLOTS), BOOK_INDEX_SLOTS * BOOK_RECORD_BYTES);
    EXPECT_EQ(findBookIndexRecord(writer, 0), 0);
    EXPECT_EQ(findBookIndexRecord(writer, 1), NO_BOOK_OFFSET);
    EXPECT_EQ(writer.indexCount, BOOK_INDEX_SLOTS + 3);
    EXPECT_EQ(writer.moveCount, 10);
    ASSERT_EQ(closeBookFiles(writer), 0);

    const auto book = readBook(directory.path());
    ASSERT_EQ(book.size(), std::size(keys));
    for (const uint64_t key : keys) {
        ASSERT_TRUE(book.contains(key)) << key;
        EXPECT_EQ(book.at(key), (std::vector<BookEntry>{{bookMove(E2, E4), 2, 2}, {bookMove(D2, D4), 1, -1}}))
            << key;
    }
}

TEST(Book, CountAndScoreFollowTheResultAndStopAtTheirLimits) {
    struct Case {
        uint16_t count;
        int16_t score;
        Color mover;
        int result;
        uint16_t countAfter;
        int16_t scoreAfter;
    };
    for (const Case& c : std::initializer_list<Case>{
             {0, 0, WHITE, BOOK_WHITE_WINS, 1, 1},
             {0, 0, BLACK, BOOK_WHITE_WINS, 1, -1},
             {3, -2, BLACK, BOOK_BLACK_WINS, 4, -1},
             {3, 2, WHITE, BOOK_BLACK_WINS, 4, 1},
             {3, 2, BLACK, BOOK_DRAW, 4, 2},
             // A wrapped count would read as a move never played, a wrapped score as the worst move.
             {65535, 32767, WHITE, BOOK_WHITE_WINS, 65535, 32767},
             {65535, -32768, WHITE, BOOK_BLACK_WINS, 65535, -32768},
             {65535, 32767, BLACK, BOOK_WHITE_WINS, 65535, 32766},
         }) {
        BookMoveRecord record;
        record.count = c.count;
        record.score = c.score;
        updateBookMoveStats(record, c.mover, c.result);
        EXPECT_EQ(record.count, c.countAfter) << c.count << ' ' << c.score;
        EXPECT_EQ(record.score, c.scoreAfter) << c.count << ' ' << c.score;
    }
}

// A book that cannot be written is a failure the caller sees, never a crash and never a file whose
// offsets point past what was written.
TEST(Book, FilesThatCannotBeWrittenFailTheBuild) {
    ScratchDirectory directory;
    const std::string missing = (directory.path() / "no such directory" / "index").string();
    const std::string good = (directory.path() / "moves").string();
    BookWriter writer;
    EXPECT_EQ(openBookFiles(writer, missing, good), -1);
    EXPECT_EQ(initBookIndex(writer), -1);
    EXPECT_EQ(closeBookFiles(writer), -1);
    EXPECT_EQ(openBookFiles(writer, good, missing), -1);
    EXPECT_EQ(closeBookFiles(writer), -1);

    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no device that is always full";
    // The index is larger than any write buffer, so its slots already fail.
    ASSERT_EQ(openBookFiles(writer, "/dev/full", good), 0);
    EXPECT_EQ(initBookIndex(writer), -1);
    EXPECT_TRUE(writer.failed);
    EXPECT_EQ(closeBookFiles(writer), -1);
    // A move record may wait in the buffer until the file is closed.
    ASSERT_EQ(openBookFiles(writer, (directory.path() / "index").string(), "/dev/full"), 0);
    ASSERT_EQ(initBookIndex(writer), 0);
    addBookMove(writer, positionOf(INITIAL_POSITION_FEN), makeMoveCode(E2, E4, NO_PIECE), BOOK_DRAW);
    EXPECT_EQ(closeBookFiles(writer), -1);
}

// Offsets are 32-bit: a file that would need a larger one is refused before anything is written.
TEST(Book, FullMoveFileRefusesFurtherMoves) {
    ScratchDirectory directory;
    BookWriter writer;
    ASSERT_EQ(openScratchBook(writer, directory), 0);
    ASSERT_EQ(initBookIndex(writer), 0);
    writer.moveCount = MAX_BOOK_RECORDS;
    addBookMove(writer, positionOf(INITIAL_POSITION_FEN), makeMoveCode(E2, E4, NO_PIECE), BOOK_DRAW);
    EXPECT_TRUE(writer.failed);
    EXPECT_EQ(closeBookFiles(writer), -1);
    EXPECT_EQ(std::filesystem::file_size(directory.path() / "moves"), 0u);
    EXPECT_TRUE(readBook(directory.path()).empty());
}

// As a user builds a book: a batch run (here the module self tests) with "-b", the two files in the
// working directory.
TEST(Book, BatchRunWritesTheBookFiles) {
    ScratchDirectory directory;
    std::filesystem::copy_file(VELMORANT_TEST_DATA "/moduletest.pgn", directory.path() / "moduletest.pgn");
    const std::string games = VELMORANT_TEST_DATA "/book.pgn";
    const BatchRun run = runBatch(directory.path(), {"-m", "-b", games});
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(run.hasLine("Processing book file '" + games + "' [6 game(s)]"));
    EXPECT_TRUE(run.hasLine("Processing book game #6."));
    // Tags are printed as they stand, whatever they hold.
    EXPECT_TRUE(run.hasLine("Skipping book game 100% unfinished %s%n-Game."));
    EXPECT_TRUE(run.hasLine("Skipping book game Set-Up."));
    EXPECT_EQ(run.lines.back(), "Main thread terminated.");
    EXPECT_NE(run.log.find("Processing book game #6.\n"), std::string::npos)
        << "progress goes to the log too";
    EXPECT_EQ(run.log.find("Skipping"), std::string::npos)
        << "skipped games are told on standard output only";
    EXPECT_EQ(readBook(directory.path(), BOOK_INDEX_FILE_NAME, BOOK_MOVE_FILE_NAME).size(), 10u);
}

// Games as exporters and hands write them all reach the book: a byte-order mark, an escape line,
// games without blank lines, ';' comments, castling with zeros, "e.p.". A game that cannot be played
// from its tags is skipped, and a null move ends its game, each with a message that names the game.
TEST(Book, GamesAsExportersWriteThemAreReadAndSkippedOnesTold) {
    ScratchDirectory directory;
    std::filesystem::copy_file(VELMORANT_TEST_DATA "/moduletest.pgn", directory.path() / "moduletest.pgn");
    const std::string games = VELMORANT_TEST_DATA "/exporters.pgn";
    const BatchRun run = runBatch(directory.path(), {"-m", "-b", games});
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(run.hasLine("Processing book file '" + games + "' [5 game(s)]"));
    const std::string tags = "Event \"Exporters\")";
    EXPECT_EQ(run.errors,
              "### Skipped game 3 of '" + games + "' (White \"Unreadable\", Black \"FEN\", " + tags +
                  ": its FEN tag \"8/8/8 w - - 0 1\" is no position to play from. ###\n"
                  "### Skipped game 4 of '" +
                  games + "' (White \"SetUp 0\", Black \"with a FEN\", " + tags +
                  ": its FEN tag \"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1\" comes without SetUp \"1\". ###\n"
                  "### In game 5 of '" +
                  games + "' (White \"Null\", Black \"Move\", " + tags +
                  ", at move 2 (White to move): the null move \"--\" and the rest of the game are left out. "
                  "###\n");
    const auto book = readBook(directory.path(), BOOK_INDEX_FILE_NAME, BOOK_MOVE_FILE_NAME);
    // Ten positions of the first game, four more of the second, one of the fifth.
    EXPECT_EQ(book.size(), 15u);
    const uint64_t castled =
        positionOf("r1bqk2r/pppp1ppp/2n2n2/2b1p3/2B1P3/5N2/PPPP1PPP/RNBQ1RK1 w kq - 6 5").hashValue;
    ASSERT_TRUE(book.contains(castled)) << "the position after castling with zeros";
    EXPECT_EQ(book.at(castled), (std::vector<BookEntry>{{bookMove(D2, D3), 1, 1}}));
}

// The match runner's games go into the book as they are written: every game, every ply up to the
// book's limit, and no message.
TEST(Book, MatchRunnerGamesAreReadBackByTheBookBuilder) {
    ScratchDirectory directory;
    std::filesystem::copy_file(VELMORANT_TEST_DATA "/moduletest.pgn", directory.path() / "moduletest.pgn");
    const std::string games = VELMORANT_TEST_DATA "/match.pgn";
    const BatchRun run = runBatch(directory.path(), {"-m", "-b", games});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.errors, "");
    EXPECT_TRUE(run.hasLine("Processing book file '" + games + "' [6 game(s)]"));
    EXPECT_EQ(std::count_if(run.lines.begin(), run.lines.end(),
                            [](const std::string& line) { return line.starts_with("Skipping"); }),
              0);
    const auto book = readBook(directory.path(), BOOK_INDEX_FILE_NAME, BOOK_MOVE_FILE_NAME);
    int plies = 0;
    for (const auto& [key, moves] : book) {
        for (const BookEntry& entry : moves)
            plies += entry.count;
    }
    // Six decided games: five of more than 50 plies (castling, promotion with check and an en passant
    // capture among them) and one mate in 45.
    EXPECT_EQ(plies, 5 * BOOK_PLIES_PER_GAME + 45);
}

// A book that cannot be built whole leaves the previous one as it was: the new files replace the old
// ones only once they are complete, and nothing of the attempt is left behind, also when a game
// whose moves cannot be read ends the program in the middle of the build, or when the move file
// cannot be replaced after the index was.
TEST(Book, BatchRunThatCannotBuildTheBookKeepsThePreviousBook) {
    struct Case {
        std::string games;
        std::string directoryNamed;  // the book file that is a directory, if any
        std::string message;
    };
    const ScratchDirectory gamesDirectory;
    const std::string illegalGames = (gamesDirectory.path() / "illegal.pgn").string();
    std::ofstream(illegalGames) << "[Event \"x\"]\n[Result \"1-0\"]\n\n1. e4 e5 2. Ke3 Nc6 1-0\n";
    const std::string directoryGames = VELMORANT_TEST_DATA;
    for (const Case& c : std::initializer_list<Case>{
             {"no such games.pgn", "",
              "### Book games file 'no such games.pgn': No such file or directory. ###"},
             {directoryGames, "", "### Book games file '" + directoryGames + "': Is a directory. ###"},
             {VELMORANT_TEST_DATA "/book.pgn", BOOK_INDEX_FILE_NAME,
              "### Book file 'book.idx' could not be replaced. ###"},
             {VELMORANT_TEST_DATA "/book.pgn", BOOK_MOVE_FILE_NAME,
              "### Book file 'book.mov' could not be replaced. ###"},
             {illegalGames, "",
              "### The move text of game 1 of '" + illegalGames +
                  "' (Event \"x\") cannot be read at move 2 (White to move): \"Ke3\" is not a legal move. "
                  "###"},
         }) {
        ScratchDirectory directory;
        std::filesystem::copy_file(VELMORANT_TEST_DATA "/moduletest.pgn",
                                   directory.path() / "moduletest.pgn");
        const std::string oldIndex = "old index";
        const std::string oldMoves = "old";
        for (const auto& [name, bytes] :
             {std::pair{BOOK_INDEX_FILE_NAME, oldIndex}, {BOOK_MOVE_FILE_NAME, oldMoves}}) {
            if (c.directoryNamed == name) {
                std::filesystem::create_directory(directory.path() / name);
            } else {
                std::ofstream(directory.path() / name, std::ios::binary) << bytes;
            }
        }
        const BatchRun run = runBatch(directory.path(), {"-m", "-b", c.games});
        EXPECT_EQ(run.status, 255) << c.message;
        const std::string kept =
            "### No book was built: 'book.idx' and 'book.mov' are left as they were. ###\n";
        EXPECT_TRUE(run.errors.starts_with(c.message + "\n")) << run.errors;
        EXPECT_TRUE(run.errors.ends_with(kept)) << run.errors;
        EXPECT_NE(run.log.find(c.message + "\n"), std::string::npos) << "the log tells it too";
        EXPECT_TRUE(run.log.ends_with(kept)) << run.log;
        for (const auto& [name, bytes] :
             {std::pair{BOOK_INDEX_FILE_NAME, oldIndex}, {BOOK_MOVE_FILE_NAME, oldMoves}}) {
            if (c.directoryNamed == name) {
                EXPECT_TRUE(std::filesystem::is_directory(directory.path() / name)) << c.message;
            } else {
                const std::vector<unsigned char> file = fileBytes(directory.path() / name);
                EXPECT_TRUE(std::string(file.begin(), file.end()) == bytes) << name << ": " << c.message;
            }
        }
        const auto entries = std::distance(std::filesystem::directory_iterator(directory.path()),
                                           std::filesystem::directory_iterator());
        EXPECT_EQ(entries, 4) << "moduletest.pgn, the log and the two book files, nothing half written: "
                              << c.message;
    }
}

TEST(Book, NewBookReplacesTheOldOneWhole) {
    ScratchDirectory directory;
    std::filesystem::copy_file(VELMORANT_TEST_DATA "/moduletest.pgn", directory.path() / "moduletest.pgn");
    std::ofstream(directory.path() / BOOK_INDEX_FILE_NAME, std::ios::binary) << "old index";
    std::ofstream(directory.path() / BOOK_MOVE_FILE_NAME, std::ios::binary) << std::string(100000, 'x');
    const BatchRun run = runBatch(directory.path(), {"-m", "-b", VELMORANT_TEST_DATA "/book.pgn"});
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(readBook(directory.path(), BOOK_INDEX_FILE_NAME, BOOK_MOVE_FILE_NAME).size(), 10u);
    // The old book file was made here as any file of the user is.
    EXPECT_EQ(std::filesystem::status(directory.path() / BOOK_INDEX_FILE_NAME).permissions(),
              std::filesystem::status(directory.path() / "velmorant.log").permissions())
        << "as readable as any file the user makes";
    const auto entries = std::distance(std::filesystem::directory_iterator(directory.path()),
                                       std::filesystem::directory_iterator());
    EXPECT_EQ(entries, 4);
}

}  // namespace
}  // namespace velmorant
