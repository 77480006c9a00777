// The opening book as its files hold it: positions found by their keys through the slots and their
// overflow chains, each with its moves, counts and scores, read back here byte by byte without the
// builder's own readers.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "batchrun.h"
#include "board/fen.h"
#include "board/position.h"
#include "engineprocess.h"
#include "frontend/batch/book.h"
#include "renamefault.h"
#include "scratchdirectory.h"

namespace velmorant {
namespace {

using testing::BatchRun;
using testing::EngineProcess;
using testing::runBatch;
using testing::ScratchDirectory;
using testing::textOf;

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
// cannot be replaced after the index was. A book that not one game went into is no book: whatever
// kept every game out, it would replace the user's book with nothing.
TEST(Book, BatchRunThatCannotBuildTheBookKeepsThePreviousBook) {
    struct Case {
        std::string games;           // a file of gamesDirectory, or a path
        std::string text;            // what the file of gamesDirectory holds
        std::string directoryNamed;  // the book file that is a directory, if any
        std::string message;         // with the games file's path as "*"
    };
    const ScratchDirectory gamesDirectory;
    const std::string wentIn = "' went into the book: each was skipped or has no moves. ###";
    for (Case c : std::initializer_list<Case>{
             {VELMORANT_TEST_DATA "/book.pgn", "", BOOK_INDEX_FILE_NAME,
              "### Book file 'book.idx' could not be replaced. ###"},
             {VELMORANT_TEST_DATA "/book.pgn", "", BOOK_MOVE_FILE_NAME,
              "### Book file 'book.mov' could not be replaced. ###"},
             {"illegal.pgn", "[Event \"x\"]\n[Result \"1-0\"]\n\n1. e4 e5 2. Ke3 Nc6 1-0\n", "",
              "### The move text of game 1 of '*' (Event \"x\") cannot be read at move 2 (White to move): "
              "\"Ke3\" is not a legal move. ###"},
             {"empty.pgn", "", "", "### Book games file '*' holds no game. ###"},
             // Standard input at its end, as a pipe from a command that gave nothing.
             {"/dev/stdin", "", "", "### Book games file '*' holds no game. ###"},
             // The compressed file given for the games it holds.
             {"games.pgn.gz",
              std::string("\x1f\x8b\x08\x00\x00\x00\x00\x00\x02\xff\x8b\x76\x2d\x4b\xcd\x2b\x51\x50\xaa\x50"
                          "\x8a\xe5\x8a\x0e\x4a\x2d\x2e\xcd\x01\x72\x0c\x75\x0d\x80\x5c\x2e\x43\x3d\x85\x54"
                          "\x13\x85\x54\x53\x05\x23\x3d\x05\xbf\x34\x63\x05\xa0\x30\x17\x00\x69\xa1\xdc\xd9"
                          "\x30\x00\x00\x00",
                          64),
              "", "### Book games file '*' holds no game. ###"},
             {"notes.txt", "These are no games.\n1. e4 e5 2. Nf3 is how they begin.\n", "",
              "### Book games file '*' holds no game. ###"},
             {"unreadable.pgn",
              "[Event \"x\"]\n[SetUp \"1\"]\n[FEN \"8/8/8 w - - 0 1\"]\n[Result \"1-0\"]\n\n1. e4 1-0\n\n"
              "[Event \"y\"]\n[SetUp \"1\"]\n[FEN \"8/8/8/8/8/8/8/8 w - - 0 1\"]\n[Result \"1-0\"]\n\n1. Kb2 "
              "1-0\n",
              "", "### Not one of the 2 game(s) of book games file '*' could be read. ###"},
             {"unfinished.pgn",
              "[Event \"x\"]\n[Result \"*\"]\n\n1. e4 e5 *\n\n[Event \"y\"]\n[Result \"*\"]\n\n1. d4 *\n", "",
              "### Not one of the 2 game(s) of book games file '*" + wentIn},
             {"set up.pgn",
              "[Event \"x\"]\n[SetUp \"1\"]\n[FEN \"4k3/8/8/8/8/8/8/4K2R w K - 0 1\"]\n[Result \"1-0\"]\n\n"
              "1. O-O Kd7 1-0\n",
              "", "### Not one of the 1 game(s) of book games file '*" + wentIn},
             // Decided games, but without a move to count: tags alone, or a result alone.
             {"no moves.pgn", "[Event \"x\"]\n[Result \"1-0\"]\n\n[Event \"y\"]\n[Result \"0-1\"]\n\n0-1\n",
              "", "### Not one of the 2 game(s) of book games file '*" + wentIn},
             // Each kept out for its own reason.
             {"mixed.pgn",
              "[Event \"x\"]\n[SetUp \"1\"]\n[FEN \"8/8/8 w - - 0 1\"]\n[Result \"1-0\"]\n\n1. e4 1-0\n\n"
              "[Event \"y\"]\n[Result \"*\"]\n\n1. e4 *\n\n[Event \"z\"]\n[Result \"1/2-1/2\"]\n\n1/2-1/2\n",
              "", "### Not one of the 3 game(s) of book games file '*" + wentIn},
         }) {
        if (!c.games.starts_with("/")) {
            const std::filesystem::path games = gamesDirectory.path() / c.games;
            std::ofstream(games, std::ios::binary) << c.text;
            c.games = games.string();
        }
        if (const size_t star = c.message.find('*'); star != std::string::npos)
            c.message.replace(star, 1, c.games);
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
        EXPECT_NE(run.errors.find(c.message + "\n"), std::string::npos) << run.errors;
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

std::vector<std::string> entriesOf(const std::filesystem::path& directory) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

const std::string OLD_INDEX = "old index";
const std::string OLD_MOVES = "old moves";

void writeOldBook(const std::filesystem::path& directory) {
    std::ofstream(directory / BOOK_INDEX_FILE_NAME, std::ios::binary) << OLD_INDEX;
    std::ofstream(directory / BOOK_MOVE_FILE_NAME, std::ios::binary) << OLD_MOVES;
}

// Games that come through a pipe, as from a decompressor or standard input, cannot be read by seeking
// back to each one; they make the same book as the file they came from.
TEST(Book, GamesFromAPipeMakeTheBookOfTheirFile) {
    ScratchDirectory directory;
    writeOldBook(directory.path());
    EngineProcess engine(directory.path(), {"-d", "-t", "/dev/null", "-b", "/dev/stdin"});
    ASSERT_TRUE(engine.started());
    engine.send(textOf(VELMORANT_TEST_DATA "/book.pgn"));
    engine.closeInput();
    const std::vector<std::string> lines = engine.readToEnd();
    EXPECT_EQ(engine.waitForExit(), 0);
    EXPECT_EQ(engine.errorOutput(), "");
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Processing book game #6."), lines.end());
    EXPECT_EQ(readBook(directory.path(), BOOK_INDEX_FILE_NAME, BOOK_MOVE_FILE_NAME).size(), 10u);
}

// A user's interrupt, a hang-up or a shutdown in the middle of the build removes the new files and
// leaves the old book as it was. The games come from a named pipe that the test holds open: once the
// builder has opened it, its new files are there and it waits for the games.
TEST(Book, TerminationSignalDuringTheBuildLeavesTheOldBookAlone) {
    // SIGQUIT ends the program with a core dump, which is no part of this test.
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    for (const int number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
        ScratchDirectory directory;
        writeOldBook(directory.path());
        const std::filesystem::path games = directory.path() / "games.pgn";
        ASSERT_EQ(mkfifo(games.c_str(), 0600), 0);
        EngineProcess engine(directory.path(), {"-d", "-t", "/dev/null", "-b", "games.pgn"});
        ASSERT_TRUE(engine.started());
        int writer = -1;
        // A pipe's writer is refused until its reader has opened it.
        for (const auto limit = std::chrono::steady_clock::now() + testing::REPLY_LIMIT;
             writer < 0 && std::chrono::steady_clock::now() < limit;
             std::this_thread::sleep_for(std::chrono::milliseconds(5))) {
            writer = open(games.c_str(), O_WRONLY | O_NONBLOCK);
        }
        ASSERT_GE(writer, 0) << "the builder never opened its games";
        const std::string firstGame = "[Event \"x\"]\n[Result \"1-0\"]\n\n1. e4 e5 1-0\n\n[Event";
        EXPECT_EQ(write(writer, firstGame.data(), firstGame.size()), static_cast<ssize_t>(firstGame.size()));
        engine.sendSignal(number);
        engine.readToEnd();
        EXPECT_EQ(engine.waitForExit(), -1);
        EXPECT_EQ(engine.endingSignal(), number) << "the signal ends the program as it would have";
        close(writer);
        EXPECT_NE(
            engine.errorOutput().find(
                "### Interrupted. No book was built: 'book.idx' and 'book.mov' are left as they were. ###\n"),
            std::string::npos)
            << number;
        EXPECT_EQ(entriesOf(directory.path()),
                  (std::vector<std::string>{"book.idx", "book.mov", "games.pgn", "velmorant.log"}))
            << number;
        EXPECT_EQ(textOf(directory.path() / BOOK_INDEX_FILE_NAME), OLD_INDEX) << number;
        EXPECT_EQ(textOf(directory.path() / BOOK_MOVE_FILE_NAME), OLD_MOVES) << number;
    }
}

// The moments between the renames that put a new book in place, reached through the rename hook in
// a death test's child, which builds the book of the fixture in a folder that holds an old one.
struct RenameFault {
    int renameOnto;  // which rename onto the target, counted from 1
    const char* target;
    int signal;  // sent as that rename begins
    int error;   // or the rename fails with it
};

RenameFault renameFaults[2];
int renamesOnto[2];

int renameWithFaults(const char* /*from*/, const char* to) {
    int error = 0;
    for (int i = 0; i < 2; ++i) {
        const RenameFault& fault = renameFaults[i];
        if (fault.target == nullptr || std::strcmp(to, fault.target) != 0) continue;
        if (++renamesOnto[i] != fault.renameOnto) continue;
        if (fault.signal != 0) std::raise(fault.signal);
        if (fault.error != 0) error = fault.error;
    }
    return error;
}

[[noreturn]] void buildBookWithFaults(const std::filesystem::path& directory, RenameFault first,
                                      RenameFault second) {
    if (chdir(directory.c_str()) != 0) std::_Exit(2);
    renameFaults[0] = first;
    renameFaults[1] = second;
    testing::renameHook = renameWithFaults;
    std::_Exit(runBookBuilder(bookWriter, VELMORANT_TEST_DATA "/book.pgn") == 0 ? 0 : 1);
}

// A signal while the new files take the old ones' places waits until both are in place, so that the
// book is never left without an index, nor a new index beside the old moves.
TEST(Book, TerminationSignalWhileTheBookIsReplacedWaitsUntilItIsWhole) {
    for (const RenameFault& fault :
         {RenameFault{1, BOOK_INDEX_FILE_NAME, SIGTERM, 0}, RenameFault{1, BOOK_MOVE_FILE_NAME, SIGINT, 0}}) {
        ScratchDirectory directory;
        writeOldBook(directory.path());
        EXPECT_EXIT(buildBookWithFaults(directory.path(), fault, {}), ::testing::KilledBySignal(fault.signal),
                    "");
        EXPECT_EQ(entriesOf(directory.path()),
                  (std::vector<std::string>{"book.idx", "book.mov", "velmorant.log"}))
            << fault.target;
        EXPECT_EQ(readBook(directory.path(), BOOK_INDEX_FILE_NAME, BOOK_MOVE_FILE_NAME).size(), 10u)
            << "the new book whole: " << fault.target;
    }
}

// When a rename and the step back both fail, the message says what each name holds, and every part
// of both books is still there under a name it gives.
TEST(Book, BookHalfReplacedIsToldAsItStandsOnDisk) {
    struct Case {
        RenameFault first;
        RenameFault second;
        std::string message;  // with the kept files' names as "*"
        bool newIndexInPlace;
    };
    for (const Case& c : std::initializer_list<Case>{
             {{1, BOOK_MOVE_FILE_NAME, 0, EXDEV},
              {2, BOOK_INDEX_FILE_NAME, 0, EXDEV},
              "### No whole book was built: 'book.idx' is the new index, but 'book.mov' is as it was. The "
              "new moves are kept as '*', the previous index as '*'. ###",
              true},
             {{1, BOOK_INDEX_FILE_NAME, 0, EXDEV},
              {2, BOOK_INDEX_FILE_NAME, 0, EXDEV},
              "### No book was built, and the previous index could not be put back: it is kept as '*', and "
              "there is no 'book.idx'; 'book.mov' is as it was. ###",
              false},
         }) {
        ScratchDirectory directory;
        writeOldBook(directory.path());
        EXPECT_EXIT(buildBookWithFaults(directory.path(), c.first, c.second), ::testing::ExitedWithCode(1),
                    "");
        const std::string log = textOf(directory.path() / "velmorant.log");
        std::string keptIndex;
        std::string keptMoves;
        for (const std::string& name : entriesOf(directory.path())) {
            if (name.starts_with("book.idx.")) keptIndex = name;
            if (name.starts_with("book.mov.")) keptMoves = name;
        }
        std::string expected = c.message;
        for (const std::string& name :
             c.newIndexInPlace ? std::vector{keptMoves, keptIndex} : std::vector{keptIndex})
            expected.replace(expected.find('*'), 1, name);
        EXPECT_TRUE(log.ends_with(expected + "\n")) << log;
        ASSERT_FALSE(keptIndex.empty()) << log;
        EXPECT_EQ(textOf(directory.path() / keptIndex), OLD_INDEX);
        EXPECT_EQ(textOf(directory.path() / BOOK_MOVE_FILE_NAME), OLD_MOVES);
        if (c.newIndexInPlace) {
            EXPECT_EQ(readBook(directory.path(), BOOK_INDEX_FILE_NAME, keptMoves.c_str()).size(), 10u)
                << "the new book whole under the names the message gives";
        } else {
            EXPECT_FALSE(std::filesystem::exists(directory.path() / BOOK_INDEX_FILE_NAME));
            EXPECT_TRUE(keptMoves.empty()) << "the new moves are no use without their index";
        }
    }
}

}  // namespace
}  // namespace velmorant
