// PGN files: games found by the blank line before their tags, read into move trees with comments,
// glyphs and variations, and written back so that reading them again gives the same game.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <string>

#include "board/fen.h"
#include "frontend/games/game.h"
#include "frontend/games/pgnfile.h"
#include "frontend/games/pgntext.h"
#include "frontend/uci/movetext.h"
#include "scratchdirectory.h"

namespace velmorant {
namespace {

using testing::ScratchDirectory;

const std::string FIXTURE = std::string(VELMORANT_TEST_DATA) + "/games.pgn";

std::string uciMove(const MoveNode* node) {
    return node ? formatMoveUci(getNodeMove(*node)) : "none";
}

// The main line from the node on, in coordinates.
std::string lineOf(const MoveNode* node) {
    std::string text;
    for (; node; node = node->next.get()) {
        if (!text.empty()) text += ' ';
        text += uciMove(node);
    }
    return text;
}

const MoveNode* ply(const Game& game, int n) {
    const MoveNode* node = game.firstNode.get();
    for (int i = 1; i < n && node; ++i)
        node = node->next.get();
    return node;
}

struct PgnFileOf {
    explicit PgnFileOf(const std::string& text) {
        const std::string name = (directory.path() / "games.pgn").string();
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
    for (const Case& c : std::initializer_list<Case>{
             {"[Event \"1\"]\n[White \"a\"]\n\n1. e4 *\n\n[Event \"2\"]\n\n1. d4 *\n", 2},
             {"[Event \"1\"]\n\n1. e4 *\n\n\n\n[Event \"2\"]\n\n*", 2},
             {"[Event \"1\"]\r\n[White \"a\"]\r\n\r\n1. e4 *\r\n\r\n[Event \"2\"]\r\n\r\n*\r\n", 2},
             {"[Event \"1\"]\n\n1. e4 {a comment\n\n[Event \"not a game\"]} *\n\n[Event \"2\"]\n\n*", 2},
             {"[Event \"1\"]\n\n1. e4 {nested {\n\n[Event \"not a game\"]} still} *\n\n[Event \"2\"]\n\n*",
              2},
             {"[Event \"1\"]\n\n1. e4 [Event \"not after a blank line\"]\n", 1},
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
    EXPECT_EQ(readGameText(file.pgn, 1), "[Event \"1\"]\r\n\r\n1. e4 *");
    EXPECT_EQ(readGameText(file.pgn, 2), "[Event \"2\"]\r\n\r\n1. d4 d5 *");
    // In any order, any number of times.
    const std::unique_ptr<Game> second = loadGame(file.pgn, 2);
    ASSERT_TRUE(second);
    EXPECT_EQ(lineOf(second->firstNode.get()), "d2d4 d7d5");
    EXPECT_EQ(lineOf(loadGame(file.pgn, 1)->firstNode.get()), "e2e4");
    for (const int64_t n : {int64_t{0}, int64_t{3}, int64_t{-1}}) {
        EXPECT_FALSE(readGameText(file.pgn, n)) << n;
        EXPECT_FALSE(loadGame(file.pgn, n)) << n;
    }
    closePgnFile(file.pgn);
    EXPECT_EQ(file.pgn.gameCount, 0);
    EXPECT_FALSE(loadGame(file.pgn, 1));

    PgnFile missing;
    EXPECT_EQ(openPgnFile(missing, "no such file.pgn"), -1);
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
    EXPECT_EQ(ply(*game, 9)->position.moveNumber, 5);
    EXPECT_EQ(ply(*game, 10)->position.moveNumber, 5);

    // Two variations replace 2. Nf3; the first holds one of its own that replaces 2... Nf6.
    const MoveNode* nf3 = ply(*game, 3);
    const MoveNode* bc4 = nf3->alternative.get();
    ASSERT_TRUE(bc4);
    EXPECT_EQ(lineOf(bc4), "f1c4 g8f6 d2d3");
    EXPECT_EQ(bc4->previous, ply(*game, 2));
    EXPECT_EQ(lineOf(bc4->alternative.get()), "f2f4 e5f4");
    EXPECT_EQ(bc4->alternative->previous, ply(*game, 2));
    const MoveNode* bc5 = bc4->next->alternative.get();
    ASSERT_TRUE(bc5);
    EXPECT_EQ(lineOf(bc5), "f8c5 d1h5");
    EXPECT_EQ(bc5->previous, bc4);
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
        end = std::min(moves.find('\n', start), moves.size());
        EXPECT_LE(end - start, 79u) << moves.substr(start, end - start);
    }
    std::replace(moves.begin(), moves.end(), '\n', ' ');
    EXPECT_EQ(
        moves,
        "1. e4 e5 {the open game} 2. Nf3 $1 (2. Bc4 (2. f4 exf4) 2... Nf6 (2... Bc5 3. Qh5) 3. d3) 2... Nc6 "
        "3. Bb5 a6 $2 $13 4. Ba4 Nf6 5. O-O Be7 1-0");

    for (const int64_t n : {1, 2}) {
        const std::unique_ptr<Game> original = loadGame(pgn, n);
        const std::string written = formatGamePgn(*original);
        Game reread;
        parseGame(written, reread);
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
    EXPECT_EQ(parsePgnTag(text, "Event"), longValue.substr(0, 255));
    EXPECT_EQ(parsePgnTag(text, "Site"), "100%s %n");
    EXPECT_EQ(parsePgnTag(text, "Round"), "") << "a value without quotes";
    EXPECT_EQ(parsePgnTag(text, "White"), "");
    EXPECT_EQ(parsePgnTag("[WhiteElo \"2100\"]\n[White \"Alpha\"]", "White"), "Alpha");

    Game game;
    game.tags[TAG_EVENT] = "100% sure";
    game.tags[TAG_RESULT] = "1-0";
    EXPECT_EQ(formatPgnTags(game), "[Event \"100% sure\"]\n[Result \"1-0\"]\n");
    EXPECT_EQ(formatGamePgn(game), "[Event \"100% sure\"]\n[Result \"1-0\"]\n\n1-0");
}

TEST(PgnText, MoveTextEdgesFollowTheReadingRules) {
    Position start;
    auto variation = std::make_unique<Variation>();
    Game initial;
    ASSERT_EQ(prepareSearchPosition(*variation, initial), 0);
    start = variation->position;
    struct Case {
        const char* text;
        const char* line;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"$1 {before} 1. e4 e5", "e2e4 e7e5"},
             {"( 1. e4 ) 1... e5", "e2e4"},  // no move to replace: '(' is skipped, ')' ends the line
             {"1.e4 e5 2.Nf3 Nc6 1/2-1/2", "e2e4 e7e5 g1f3 b8c6"},
             {"1. e4{best} (1. d4) e5", "e2e4 e7e5"},
             {"1. e4(1. d4 d5)e5", "e2e4 e7e5"},
             {"1. e4 0-0 e5", "e2e4 e7e5"},  // castling with zeros is no move
             {"1. e4 e5 {unclosed", "e2e4 e7e5"},
         }) {
        const std::unique_ptr<MoveNode> first = parseMoveText(c.text, start);
        EXPECT_EQ(lineOf(first.get()), c.line) << c.text;
    }
    const std::unique_ptr<MoveNode> commented = parseMoveText("1. e4{best} (1. d4) e5", start);
    EXPECT_EQ(commented->comment, "best");
    EXPECT_EQ(uciMove(commented->alternative.get()), "d2d4");

    Game noBlankLine;
    parseGame("[Event \"x\"]\n1. e4 *", noBlankLine);
    EXPECT_EQ(noBlankLine.tags[TAG_EVENT], "x");
    EXPECT_TRUE(noBlankLine.moveText.empty());
    EXPECT_FALSE(noBlankLine.firstNode);

    Game unreadableStart;
    parseGame("[SetUp \"1\"]\n[FEN \"8/8/8 w - - 0 1\"]\n\n1. e4 *", unreadableStart);
    EXPECT_EQ(unreadableStart.moveText, "1. e4 *");
    EXPECT_FALSE(unreadableStart.firstNode) << "moves of a start position that is not there";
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
        nested += " (1. d4";
        siblings += " (1. d4)";
    }
    nested += std::string(5000, ')') + " e5";
    siblings += " e5";
    for (const std::string& text : {nested, siblings}) {
        std::unique_ptr<MoveNode> first = parseMoveText(text, start);
        ASSERT_TRUE(first);
        int depth = 0;
        for (const MoveNode* node = first->alternative.get(); node; node = node->alternative.get())
            ++depth;
        EXPECT_EQ(depth, PGN_VARIATION_DEPTH_LIMIT);
        EXPECT_EQ(lineOf(first.get()), "e2e4 e7e5");
        EXPECT_FALSE(formatMoveText(first.get(), "*").empty());
    }
}

}  // namespace
}  // namespace velmorant
