// PGN files: games found by the blank line before their tags, read into move trees with comments,
// glyphs and variations, and written back so that reading them again gives the same game.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <string>
#include <thread>

#include "board/fen.h"
#include "frontend/games/game.h"
#include "frontend/games/pgnfile.h"
#include "frontend/games/pgntext.h"
#include "frontend/uci/movetext.h"
#include "scratchdirectory.h"
#include "search/preparation.h"

namespace velmorant {
namespace {

using testing::ScratchDirectory;

// Checks the PGN reader and writer by feeding them small texts and comparing what comes out with
// literals. Some tests write the text to a scratch file and open it, which covers counting games
// and loading them by number; others pass it straight to parseMoveText, parseGame or the tag
// functions. Trees are compared through lineOf, which flattens a line to coordinate moves, while
// variations are reached through the alternative of the move they replace. Written text is also
// read again, so reader and writer check each other. FIXTURE names the two-game file that the
// tests of whole games share.
const std::string FIXTURE = std::string(VELMORANT_TEST_DATA) + "/games.pgn";

// A null node gives "none", so a move missing from the tree shows up as a failed comparison
// instead of a crash.
std::string uciMove(const MoveNode* node) {
    return node ? formatMoveUci(getNodeMove(*node)) : "none";
}

// The main line from the node on, in coordinates.
std::string lineOf(const MoveNode* node) {
    std::string text;
    // Only next is followed, so variations do not appear in the text. A null start gives an empty
    // string, which is what the tables expect where no move was read.
    for (; node; node = node->next.get()) {
        if (!text.empty()) text += ' ';
        text += uciMove(node);
    }
    return text;
}

// Plies count from 1: in a game that White begins, ply 3 is White's second move and ply 10 Black's
// fifth. A line shorter than n gives null.
const MoveNode* ply(const Game& game, int n) {
    const MoveNode* node = game.firstNode.get();
    for (int i = 1; i < n && node; ++i)
        node = node->next.get();
    return node;
}

// The Variation is built on the heap and its position returned by value, so nothing points into it
// once it is freed. A failed setup is recorded by EXPECT, since ASSERT can only be used in
// functions returning void.
Position positionOf(const std::string& fen) {
    auto variation = std::make_unique<Variation>();
    EXPECT_EQ(setupVariationFromFen(*variation, fen), 0) << fen;
    return variation->position;
}

// Puts a text on disk and opens it as a PGN file. The directory is declared before pgn, so it
// exists when the constructor writes into it and is destroyed after pgn. The status is kept in
// opened for the test to assert, as a constructor cannot use ASSERT.
struct PgnFileOf {
    explicit PgnFileOf(const std::string& text) {
        const std::string name = (directory.path() / "games.pgn").string();
        // The stream is a temporary that is flushed and closed at the end of this statement, so
        // the open below finds the whole text. Binary mode keeps "\r\n" as written.
        std::ofstream(name, std::ios::binary) << text;
        opened = openPgnFile(pgn, name.c_str());
    }
    ScratchDirectory directory;
    PgnFile pgn;
    int opened;
};

TEST(PgnFile, GamesBeginAtATagAfterABlankLineOutsideComments) {
    struct Case {
        const char* text;
        int64_t games;
    };
    // The rows with braces differ in where the brace stands. Inside a comment a tag line starts no
    // game, but a "{" after ";" or within a tag's value opens no comment; if it did, the second
    // game would be swallowed and the count would be 1. A line of spaces and tabs counts as blank,
    // and an empty file opens without error and holds no games.
    for (const Case& c : std::initializer_list<Case>{
             {"[Event \"1\"]\n[White \"a\"]\n\n1. e4 *\n\n[Event \"2\"]\n\n1. d4 *\n", 2},
             {"[Event \"1\"]\n\n1. e4 *\n\n\n\n[Event \"2\"]\n\n*", 2},
             {"[Event \"1\"]\r\n[White \"a\"]\r\n\r\n1. e4 *\r\n\r\n[Event \"2\"]\r\n\r\n*\r\n", 2},
             {"[Event \"1\"]\n\n1. e4 {a comment\n\n[Event \"not a game\"]} *\n\n[Event \"2\"]\n\n*", 2},
             {"[Event \"1\"]\n\n1. e4 {nested {\n\n[Event \"not a game\"]} still} *\n\n[Event \"2\"]\n\n*",
              2},
             {"[Event \"1\"]\n\n1. e4 [Event \"not at the start of a line\"]\n", 1},
             // Games that follow each other without a blank line, as some programs write them.
             {"[Event \"1\"]\n1. e4 *\n[Event \"2\"]\n[Site \"x\"]\n1. d4 *\n[Event \"3\"]\n*", 3},
             {"\xEF\xBB\xBF[Event \"1\"]\n\n*\n\n[Event \"2\"]\n\n*", 2},
             {"% written by hand\n[Event \"1\"]\n% a note\n[Site \"x\"]\n\n*", 1},
             {"[Event \"1\"]\n\n1. e4 ; no comment opens here {\n\n[Event \"2\"]\n\n*", 2},
             {"[Event \"{1\"]\n\n*\n\n[Event \"2\"]\n\n*", 2},
             {"[Event \"1\"]\n  \t \n[Event \"2\"]\n\n*", 2},
             {"", 0},
         }) {
        PgnFileOf file(c.text);
        ASSERT_EQ(file.opened, 0);
        EXPECT_EQ(file.pgn.gameCount, c.games) << c.text;
    }
}

TEST(PgnFile, GamesAreReadByNumber) {
    PgnFileOf file("[Event \"1\"]\r\n\r\n1. e4 *\r\n\r\n[Event \"2\"]\r\n\r\n1. d4 d5 *\r\n");
    ASSERT_EQ(file.pgn.gameCount, 2);
    // The text runs from the game's first tag to its last character: line ends inside it are kept,
    // the blank line after it is not.
    EXPECT_EQ(readGameText(file.pgn, 1), "[Event \"1\"]\r\n\r\n1. e4 *");
    EXPECT_EQ(readGameText(file.pgn, 2), "[Event \"2\"]\r\n\r\n1. d4 d5 *");
    // In any order, any number of times.
    const std::unique_ptr<Game> second = loadGame(file.pgn, 2);
    ASSERT_TRUE(second);
    EXPECT_EQ(lineOf(second->firstNode.get()), "d2d4 d7d5");
    // The loaded game is a temporary that lives until the end of the full expression, so the raw
    // node pointer is still valid while lineOf walks it.
    EXPECT_EQ(lineOf(loadGame(file.pgn, 1)->firstNode.get()), "e2e4");
    // Game numbers run from 1 to gameCount, here 2; the values just outside that range and a
    // negative one load nothing.
    for (const int64_t n : {int64_t{0}, int64_t{3}, int64_t{-1}}) {
        EXPECT_FALSE(readGameText(file.pgn, n)) << n;
        EXPECT_FALSE(loadGame(file.pgn, n)) << n;
    }
    // Closing sets the count to zero, and number 1, which loaded before, now gives no game.
    closePgnFile(file.pgn);
    EXPECT_EQ(file.pgn.gameCount, 0);
    EXPECT_FALSE(loadGame(file.pgn, 1));

    PgnFile missing;
    EXPECT_EQ(openPgnFile(missing, "no such file.pgn"), -1);
}

// A pipe cannot go back to a game's offset, yet its games are read as a regular file's: in any order,
// as often as asked, also when its text is larger than what the pipe holds at once.
TEST(PgnFile, GamesOfAPipeAreReadAsThoseOfARegularFile) {
    std::string text;
    // At 31 characters plus the digits of its number per game, the text comes to 103,893 bytes,
    // more than the 64 KiB a Linux pipe holds by default.
    constexpr int GAMES = 3000;
    for (int n = 1; n <= GAMES; ++n)
        text += "[Event \"" + std::to_string(n) + "\"]\n\n1. e4 e5 2. Nf3 *\n\n";
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    // The writer needs its own thread: once the pipe is full, write blocks until someone reads,
    // and the reading happens in openPgnFile on the main thread.
    std::thread writer([&] {
        for (size_t written = 0; written < text.size();) {
            // write may take only part of what it is offered, so the loop goes on from the count
            // it returned.
            const ssize_t count = write(ends[1], text.data() + written, text.size() - written);
            if (count <= 0) break;
            written += static_cast<size_t>(count);
        }
        // The reader sees the end of the file only when the write end is closed; without this it
        // would wait for more text forever.
        close(ends[1]);
    });
    PgnFile pgn;
    // The path names the pipe's read end, so the pipe goes through the same open by name as a
    // regular file.
    const std::string name = "/dev/fd/" + std::to_string(ends[0]);
    const int status = openPgnFile(pgn, name.c_str());
    // The join comes before the read end is closed, as a write to a pipe without a reader raises
    // SIGPIPE. It also comes before the first ASSERT after the thread starts, since returning with
    // a joinable thread would terminate the program.
    writer.join();
    // This descriptor is gone before any game is loaded, so the loads below cannot depend on it.
    close(ends[0]);
    ASSERT_EQ(status, 0) << describeOpenFailure(pgn);
    EXPECT_EQ(pgn.gameCount, GAMES);
    // Last, first, one in the middle, then the last again: this needs going back as well as
    // reading a game twice.
    for (const int64_t n : {int64_t{GAMES}, int64_t{1}, int64_t{1234}, int64_t{GAMES}}) {
        const std::unique_ptr<Game> game = loadGame(pgn, n);
        ASSERT_TRUE(game) << n;
        EXPECT_EQ(game->tags[TAG_EVENT], std::to_string(n));
        EXPECT_EQ(lineOf(game->firstNode.get()), "e2e4 e7e5 g1f3") << n;
    }
    closePgnFile(pgn);
}

TEST(PgnText, GameIsReadWithTagsCommentsGlyphsAndVariations) {
    PgnFile pgn;
    ASSERT_EQ(openPgnFile(pgn, FIXTURE.c_str()), 0);
    ASSERT_EQ(pgn.gameCount, 2);
    const std::unique_ptr<Game> game = loadGame(pgn, 1);
    ASSERT_TRUE(game);
    EXPECT_EQ(game->tags[TAG_WHITE], "Alpha, A.") << "the WhiteElo tag before it is another tag";
    EXPECT_EQ(game->tags[TAG_WHITE_ELO], "2100");
    EXPECT_EQ(game->tags[TAG_RESULT], "1-0");
    EXPECT_TRUE(game->tags[TAG_FEN].empty());
    EXPECT_EQ(lineOf(game->firstNode.get()), "e2e4 e7e5 g1f3 b8c6 f1b5 a7a6 b5a4 g8f6 e1g1 f8e7");
    EXPECT_TRUE(game->firstNode->comment.empty()) << "a comment before the first move is dropped";
    EXPECT_EQ(ply(*game, 2)->comment, "the open game");
    EXPECT_EQ(ply(*game, 3)->nag, "$1");
    EXPECT_EQ(ply(*game, 6)->nag, "$2 $13");
    // A node's position is the board before its move. Ply 9 is White's fifth move and ply 10
    // Black's fifth, so both show move number 5; after Black's move it would be 6.
    EXPECT_EQ(ply(*game, 9)->position.moveNumber, 5);
    EXPECT_EQ(ply(*game, 10)->position.moveNumber, 5);

    // Two variations replace 2. Nf3; the first holds one of its own that replaces 2... Nf6.
    const MoveNode* nf3 = ply(*game, 3);
    // Variations hang on the move they replace, not on the one before it. The second variation
    // hangs on the first move of the first one, so the replacements of one move form a chain
    // through alternative.
    const MoveNode* bc4 = nf3->alternative.get();
    ASSERT_TRUE(bc4);
    EXPECT_EQ(lineOf(bc4), "f1c4 g8f6 d2d3");
    // The first move of a variation points back to the move before the one it replaces, as both
    // are played from the same position.
    EXPECT_EQ(bc4->previous, ply(*game, 2));
    EXPECT_EQ(lineOf(bc4->alternative.get()), "f2f4 e5f4");
    EXPECT_EQ(bc4->alternative->previous, ply(*game, 2));
    // The inner variation replaces Black's reply within the outer one, so its previous is bc4 and
    // not a move of the main line.
    const MoveNode* bc5 = bc4->next->alternative.get();
    ASSERT_TRUE(bc5);
    EXPECT_EQ(lineOf(bc5), "f8c5 d1h5");
    EXPECT_EQ(bc5->previous, bc4);
    // Taken before Qh5 is played: Bc4 and Bc5 are two half-moves without a capture or pawn move,
    // hence clock 2, and White is about to make move 3.
    EXPECT_EQ(writeFen(bc5->next->position),
              "rnbqk1nr/pppp1ppp/8/2b1p3/2B1P3/8/PPPP1PPP/RNBQK1NR w KQkq - 2 3");

    const std::unique_ptr<Game> setUp = loadGame(pgn, 2);
    ASSERT_TRUE(setUp);
    EXPECT_EQ(writeFen(setUp->firstNode->position), "4k3/P7/8/8/8/8/8/4K3 w - - 0 1");
    EXPECT_EQ(lineOf(setUp->firstNode.get()), "a7a8q e8d7 a8b7");
}

TEST(PgnText, GameIsWrittenAsItWasReadAndReadBackTheSame) {
    PgnFile pgn;
    ASSERT_EQ(openPgnFile(pgn, FIXTURE.c_str()), 0);
    const std::unique_ptr<Game> game = loadGame(pgn, 1);
    ASSERT_TRUE(game);
    std::string moves = formatMoveText(game->firstNode.get(), game->tags[TAG_RESULT]);
    for (size_t start = 0, end; start < moves.size(); start = end + 1) {
        // The last line has no newline after it, so find returns npos and min turns that into the
        // end of the text.
        end = std::min(moves.find('\n', start), moves.size());
        EXPECT_LE(end - start, 79u) << moves.substr(start, end - start);
    }
    // Line breaks become spaces, so the comparison below does not depend on where the writer
    // wrapped.
    std::replace(moves.begin(), moves.end(), '\n', ' ');
    // After a variation Black's move gets its number again, as in "2... Nc6", while "e5" right
    // after "1. e4" has none.
    EXPECT_EQ(
        moves,
        "1. e4 e5 {the open game} 2. Nf3 $1 (2. Bc4 (2. f4 exf4) 2... Nf6 (2... Bc5 3. Qh5) 3. d3) 2... Nc6 "
        "3. Bb5 a6 $2 $13 4. Ba4 Nf6 5. O-O Be7 1-0");

    for (const int64_t n : {1, 2}) {
        const std::unique_ptr<Game> original = loadGame(pgn, n);
        const std::string written = formatGamePgn(*original);
        Game reread;
        parseGame(written, reread);
        // Comparing the two written texts covers moves, comments, glyphs and variations at once,
        // without walking both trees.
        EXPECT_EQ(formatGamePgn(reread), written);
        EXPECT_EQ(reread.tags, original->tags);
    }
    const std::unique_ptr<Game> setUp = loadGame(pgn, 2);
    EXPECT_EQ(formatGamePgn(*setUp),
              "[Event \"Second\"]\n[White \"Gamma\"]\n[Black \"Delta\"]\n[Result \"*\"]\n[SetUp \"1\"]\n"
              "[FEN \"4k3/P7/8/8/8/8/8/4K3 w - - 0 1\"]\n\n1. a8=Q+ Kd7 2. Qb7+ *");
}

TEST(PgnText, TagsAreReadWholeAndWrittenAsPlainText) {
    const std::string longValue(300, 'x');
    const std::string text = "[Event \"" + longValue + "\"]\n[Site \"100%s %n\"]\n[Round 3]\n";
    // A value is cut to 255 characters: of the 300 here, the last 45 are dropped.
    EXPECT_EQ(parsePgnTag(text, "Event"), longValue.substr(0, 255));
    // Percent signs must come through unchanged, both here and in the writing below, so tag text
    // must never serve as a format string.
    EXPECT_EQ(parsePgnTag(text, "Site"), "100%s %n");
    EXPECT_EQ(parsePgnTag(text, "Round"), "") << "a value without quotes";
    // An absent tag gives the same empty string as one without quotes, so a caller cannot tell the
    // two apart.
    EXPECT_EQ(parsePgnTag(text, "White"), "");
    // The name has to match as a whole; a mere prefix match would return 2100 from WhiteElo.
    EXPECT_EQ(parsePgnTag("[WhiteElo \"2100\"]\n[White \"Alpha\"]", "White"), "Alpha");

    Game game;
    game.tags[TAG_EVENT] = "100% sure";
    game.tags[TAG_RESULT] = "1-0";
    EXPECT_EQ(formatPgnTags(game), "[Event \"100% sure\"]\n[Result \"1-0\"]\n");
    // Without moves, the move text is the result alone, still set off from the tags by a blank
    // line. Tags that are empty are left out.
    EXPECT_EQ(formatGamePgn(game), "[Event \"100% sure\"]\n[Result \"1-0\"]\n\n1-0");
}

// A Game without tags or moves stands for the usual starting position, which spares the tests a
// FEN text.
Position initialPosition() {
    auto variation = std::make_unique<Variation>();
    Game initial;
    EXPECT_EQ(prepareSearchPosition(*variation, initial), 0);
    return variation->position;
}

// What PGN files write around their moves is read over: move numbers, comments of both kinds,
// escape lines, glyphs, annotation marks, results, castling with zeros, "e.p.", promotion without
// '='. A null move ends its line, with a note.
TEST(PgnText, MoveTextIsReadOverWhatSurroundsTheMoves) {
    const Position start = initialPosition();
    struct Case {
        const char* text;
        const char* line;
        size_t notes;
    };
    // Moves need no spaces around them: in "1. e4(1. d4 d5)e5$1" the parentheses and the glyph end
    // the move before them. A null move inside a variation cuts only that variation, so the main
    // line still reaches e5, and in neither row is it a fault.
    for (const Case& c : std::initializer_list<Case>{
             {"$1 {before} 1. e4 e5", "e2e4 e7e5", 0},
             {"1.e4 e5 2.Nf3 Nc6 1/2-1/2", "e2e4 e7e5 g1f3 b8c6", 0},
             {"1. e4{best} (1. d4) e5", "e2e4 e7e5", 0},
             {"1. e4(1. d4 d5)e5$1", "e2e4 e7e5", 0},
             {"1. e4 ; the king's pawn (not a variation\n1... e5 *", "e2e4 e7e5", 0},
             {"1. e4\n% an escape line ( {\n1... e5", "e2e4 e7e5", 0},
             {"1. e4 ! e5 !? 2. Nf3+!? Nc6", "e2e4 e7e5 g1f3 b8c6", 0},
             {"1. e4 Nf6 2. e5 d5 3. exd6 e.p. e6 4. d4", "e2e4 g8f6 e4e5 d7d5 e5d6 e7e6 d2d4", 0},
             {"1. e4 Nf6 2. e5 d5 3. exd6e.p.", "e2e4 g8f6 e4e5 d7d5 e5d6", 0},
             {"1. e4 e5 2. Nf3 Nf6 3. Bc4 Bc5 4. 0-0 0-0", "e2e4 e7e5 g1f3 g8f6 f1c4 f8c5 e1g1 e8g8", 0},
             {"1. e4 e5 2. -- Nf6 3. d4", "e2e4 e7e5", 1},
             {"1. e4 (1. d4 -- 2. c4) e5", "e2e4 e7e5", 1},
         }) {
        PgnReading reading;
        const std::unique_ptr<MoveNode> first = parseMoveText(c.text, start, reading);
        EXPECT_EQ(reading.fault, PgnFault::NONE) << c.text << ": " << reading.reason;
        EXPECT_EQ(lineOf(first.get()), c.line) << c.text;
        EXPECT_EQ(reading.notes.size(), c.notes) << c.text;
    }
    PgnReading reading;
    // The brace comment belongs to e4 although a variation follows, and the ";" comment to e5, up
    // to the end of its line.
    const std::unique_ptr<MoveNode> commented =
        parseMoveText("1. e4{best} (1. d4) e5 ; fine\n", start, reading);
    EXPECT_EQ(commented->comment, "best");
    EXPECT_EQ(commented->next->comment, "fine");
    EXPECT_EQ(uciMove(commented->alternative.get()), "d2d4");

    // With the pawn gone from a7, the new queen checks the king on a1 along the open file. Only
    // the last spelling carries "+", so a missing check mark is no reason to refuse a move.
    const Position promotion = positionOf("8/P7/8/8/8/8/8/k6K w - - 0 1");
    for (const char* text : {"1. a8=Q", "1. a8Q", "1. a8Q+"}) {
        const std::unique_ptr<MoveNode> first = parseMoveText(text, promotion, reading);
        EXPECT_EQ(lineOf(first.get()), "a7a8q") << text;
    }
}

// Move text that cannot be read on is refused where it stops, with the move it stopped at: no
// guess at what a writer meant, and no line lost to a parenthesis.
TEST(PgnText, MoveTextThatCannotBeReadIsRefusedWhereItStops) {
    const Position start = initialPosition();
    struct Case {
        const char* text;
        const char* reason;
    };
    // The rows keep apart text that is not SAN, such as a promotion to a king, and well-formed
    // moves that cannot be played. In the row with Nd2, the knights on b1 and f3 can both go
    // there, so the move is refused and neither is picked.
    for (const Case& c : std::initializer_list<Case>{
             {"1. e4 e5 2. nf3", "at move 2 (White to move): \"nf3\" is not a move in SAN"},
             {"1. Nc3 e5 2. Nf3 d5 3. Ne6", "at move 3 (White to move): \"Ne6\" is not a legal move"},
             {"1. d4 d5 2. Nf3 Nf6 3. Nd2", "\"Nd2\" does not say which of its pieces moves"},
             {"1. e5", "\"e5\" is not a legal move"},
             {"1. e4 e5 2. e8=K", "\"e8=K\" is not a move in SAN"},
             {"(1. d4) 1. e4 e5", "at move 1 (White to move): a variation \"(\" stands before the move"},
             {"1. e4 e5 ) 2. Nf3", "a \")\" closes no variation"},
             {"1. e4 (1. d4 d5 2. c4 e5", "a variation \"(\" is never closed"},
             {"1. e4 e5 {unclosed", "a comment \"{\" is never closed"},
             {"1. e4 } e5", "a \"}\" closes no comment"},
             {"1. e4 $ e5", "a glyph \"$\" has no number"},
             {"1. e4 e5 2. Kg1", "\"Kg1\" is not a legal move"},
             {"1. e4 e5 2. Ox", "\"Ox\" is not a move in SAN"},
         }) {
        PgnReading reading;
        parseMoveText(c.text, start, reading);
        EXPECT_EQ(reading.fault, PgnFault::MOVE_TEXT) << c.text;
        // The expected text is only a part of the reason, so a row may leave out the move number
        // that precedes it.
        EXPECT_NE(reading.reason.find(c.reason), std::string::npos) << c.text << ": " << reading.reason;
    }
    PgnReading reading;
    // Qxf7 is mate, so Ke7 is refused and the position stays the one after the capture: clock back
    // to 0, Black to move, and still move 4 because Black has not completed it.
    parseMoveText("1. e4 e5 2. Qh5 Nc6 3. Bc4 Nf6 4. Qxf7# 4... Ke7", start, reading);
    EXPECT_EQ(writeFen(reading.position),
              "r1bqkb1r/pppp1Qpp/2n2n2/4p3/2B1P3/8/PPPP1PPP/RNB1K1NR b KQkq - 0 4")
        << "the board where the reading stopped";
}

// The tag section runs up to the move text, with or without a blank line between them; SetUp and
// FEN must agree on where the game starts.
TEST(PgnText, TagSectionAndStartPosition) {
    struct Case {
        const char* text;
        PgnFault fault;
        const char* line;
    };
    // A FEN needs SetUp "1" beside it, and SetUp "1" needs a FEN. SetUp "0" is accepted only with
    // the FEN of the usual starting position, since the two then agree.
    for (const Case& c : std::initializer_list<Case>{
             {"[Event \"x\"]\n1. e4 *", PgnFault::NONE, "e2e4"},
             {"[Event \"x\"]\n   \n1. e4 *", PgnFault::NONE, "e2e4"},
             {"[Event \"x\"]\n% escaped\n[Site \"y\"]\n1. e4 *", PgnFault::NONE, "e2e4"},
             {"[SetUp \"1\"]\n[FEN \"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1\"]\n\n1. e4 *", PgnFault::NONE, "e2e4"},
             {"[SetUp \"0\"]\n[FEN \"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1\"]\n\n1. e4 *",
              PgnFault::NONE, "e2e4"},
             {"[SetUp \"0\"]\n[FEN \"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1\"]\n\n1. e4 *", PgnFault::START_POSITION,
              ""},
             {"[FEN \"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1\"]\n\n1. e4 *", PgnFault::START_POSITION, ""},
             {"[SetUp \"yes\"]\n[FEN \"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1\"]\n\n1. e4 *",
              PgnFault::START_POSITION, ""},
             {"[SetUp \"1\"]\n\n1. e4 *", PgnFault::START_POSITION, ""},
             {"[SetUp \"1\"]\n[FEN \"8/8/8 w - - 0 1\"]\n\n1. e4 *", PgnFault::START_POSITION, ""},
             // A FEN tag without its counters, or with the half-move clock alone, starts the game.
             {"[SetUp \"1\"]\n[FEN \"4k3/8/8/8/8/8/4P3/4K3 w - -\"]\n\n1. e4 *", PgnFault::NONE, "e2e4"},
             {"[SetUp \"1\"]\n[FEN \"4k3/8/8/8/8/8/4P3/4K3 w - - 3\"]\n\n1. e4 *", PgnFault::NONE, "e2e4"},
             {"[SetUp \"1\"]\n[FEN \"4k3/8/8/8/8/8/4P3/4K3 w - e4\"]\n\n1. e4 *", PgnFault::START_POSITION,
              ""},
         }) {
        Game game;
        const PgnReading reading = parseGame(c.text, game);
        EXPECT_EQ(reading.fault, c.fault) << c.text << ": " << reading.reason;
        EXPECT_EQ(lineOf(game.firstNode.get()), *c.line ? c.line : "") << c.text;
        // The move text is kept even when the start position is refused and no move is read, so
        // the end of the tag section is found either way.
        EXPECT_EQ(game.moveText, "1. e4 *") << c.text;
    }
    Game game;
    parseGame("[White \"A \\\"the\\\" \\\\ B\"]\n[White \"second\"]\n\n*", game);
    EXPECT_EQ(game.tags[TAG_WHITE], "A \"the\" \\ B") << "escapes undone, the first of two kept";
    const std::string written = formatPgnTags(game);
    // The "*" in the move text did not fill in a Result tag, so White is the only tag written.
    EXPECT_EQ(written, "[White \"A \\\"the\\\" \\\\ B\"]\n");
    EXPECT_EQ(parsePgnTag(written, "White"), game.tags[TAG_WHITE]);
}

// A file nesting variations thousands deep, or hanging thousands of them on one move, must not
// exhaust the stack of the reader, the writer or the release of the tree.
TEST(PgnText, VariationsBeyondTheDepthLimitAreSkipped) {
    auto variation = std::make_unique<Variation>();
    Game initial;
    ASSERT_EQ(prepareSearchPosition(*variation, initial), 0);
    const Position start = variation->position;
    std::string nested = "1. e4";
    std::string siblings = "1. e4";
    for (int i = 0; i < 5000; ++i) {
        // Each d4 here replaces the one around it, while in the other text all of them replace e4.
        // Both shapes give one long chain through alternative, so the same count below measures
        // either.
        nested += " (1. d4";
        siblings += " (1. d4)";
    }
    // All 5000 parentheses are closed before e5, so the reader must keep matching them in the part
    // it skips, or e5 would not end up on the main line.
    nested += std::string(5000, ')') + " e5";
    siblings += " e5";
    for (const std::string& text : {nested, siblings}) {
        PgnReading reading;
        std::unique_ptr<MoveNode> first = parseMoveText(text, start, reading);
        EXPECT_EQ(reading.fault, PgnFault::NONE) << reading.reason;
        EXPECT_FALSE(reading.notes.empty()) << "what is left out is told";
        ASSERT_TRUE(first);
        int depth = 0;
        for (const MoveNode* node = first->alternative.get(); node; node = node->alternative.get())
            ++depth;
        // Exactly the limit is kept: fewer would mean that variations within it were lost too.
        EXPECT_EQ(depth, PGN_VARIATION_DEPTH_LIMIT);
        EXPECT_EQ(lineOf(first.get()), "e2e4 e7e5");
        // The writer has to get through the deepest tree the reader can hand it; the tree is
        // released when first goes out of scope at the end of the round.
        EXPECT_FALSE(formatMoveText(first.get(), "*").empty());
    }
}

}  // namespace
}  // namespace velmorant
