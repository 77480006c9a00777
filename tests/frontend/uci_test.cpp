// The UCI conversation as a chess interface has it: the engine started as a child process and spoken
// to through its standard input and output.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engineprocess.h"
#include "scratchdirectory.h"

namespace velmorant {
namespace {

using testing::EngineProcess;
using testing::ScratchDirectory;

const std::vector<std::string> UCI_REPLY{
    "id name Velmorant 1.4.0 (rev 402) Linux QV",
    "id author Halvardine",
    "option name Hash type spin default 16 min 8 max 4096",
    "option name NalimovPath type string default <empty>",
    "option name NalimovCache type spin default 4 min 1 max 64",
    "option name Ponder type check default true",
    "option name Number Of Threads type spin default 1 min 1 max 8",
    "option name Value Pawn Opening type spin default 88 min 79 max 96",
    "option name Value Pawn Endgame type spin default 112 min 100 max 123",
    "option name Value Knight Opening type spin default 353 min 317 max 388",
    "option name Value Knight Endgame type spin default 352 min 316 max 387",
    "option name Value Bishop Opening type spin default 329 min 296 max 361",
    "option name Value Bishop Endgame type spin default 352 min 316 max 387",
    "option name Value Rook Opening type spin default 528 min 475 max 580",
    "option name Value Rook Endgame type spin default 560 min 504 max 616",
    "option name Value Queen Opening type spin default 1078 min 970 max 1185",
    "option name Value Queen Endgame type spin default 1120 min 1008 max 1232",
    "option name Value Bishop pair Opening type spin default 52 min 46 max 57",
    "option name Value Bishop pair Endgame type spin default 67 min 60 max 73",
    "option name Threat Limit type spin default 20 min 1 max 600",
    "uciok",
};

// The reply is read by interfaces word for word; the log of the previous run is gone.
TEST(UciConversation, UciReplyThenReadyOkAndAnEmptyLog) {
    ScratchDirectory directory;
    std::ofstream(directory.path() / "velmorant.log") << "a message of an earlier run\n";
    EngineProcess engine(directory.path());
    ASSERT_TRUE(engine.started());
    engine.send("uci");
    engine.send("isready");
    engine.send("quit");
    std::vector<std::string> expected = UCI_REPLY;
    expected.push_back("readyok");
    EXPECT_EQ(engine.readToEnd(), expected);
    EXPECT_EQ(engine.waitForExit(), 0);
    EXPECT_TRUE(std::filesystem::exists(directory.path() / "velmorant.log"));
    EXPECT_EQ(std::filesystem::file_size(directory.path() / "velmorant.log"), 0u);
}

// Option changes never show in the advertised lines, which carry the compiled defaults.
TEST(UciConversation, UciReplyKeepsTheDefaultsAfterSetOption) {
    ScratchDirectory directory;
    EngineProcess engine(directory.path());
    engine.send("setoption name Threat Limit value 1000");
    engine.send("setoption name Number Of Threads value 4");
    engine.send("uci");
    EXPECT_EQ(engine.readUntil("uciok"), UCI_REPLY);
}

// The end of input ends the engine normally, as when an interface closes the pipe; unknown words and
// empty lines get no reply.
TEST(UciConversation, EndOfInputEndsCleanlyAndUnknownCommandsAreSilent) {
    ScratchDirectory directory;
    EngineProcess engine(directory.path());
    engine.send("");
    engine.send("   ");
    engine.send("xyzzy isready");
    engine.send("isreadyx");
    engine.send("  isready  ");
    engine.closeInput();
    EXPECT_EQ(engine.readToEnd(), std::vector<std::string>{"readyok"});
    EXPECT_EQ(engine.waitForExit(), 0);
}

// A line far longer than any command is one unknown line: its tail must never run as a command.
TEST(UciConversation, OverlongLineIsNeverRunInPieces) {
    ScratchDirectory directory;
    EngineProcess engine(directory.path());
    for (const size_t length : {8191u, 8190u, 8192u, 100000u}) {
        engine.send(std::string(length, 'x') + "isready");
        engine.send(std::string(length, ' ') + "x" + std::string(length, ' ') + "uci");
    }
    engine.send("isready");
    engine.closeInput();
    EXPECT_EQ(engine.readToEnd(), std::vector<std::string>{"readyok"});
    EXPECT_EQ(engine.waitForExit(), 0);
}

// An engine message that the log cannot take is told on standard error: on standard output it
// would corrupt the next reply.
TEST(UciConversation, UnwritableLogStaysOffTheProtocol) {
    ScratchDirectory directory;
    std::filesystem::create_directory(directory.path() / "velmorant.log");
    EngineProcess engine(directory.path());
    engine.send("setoption name NalimovPath value " + (directory.path() / "no tables").string());
    engine.send("isready");
    engine.closeInput();
    EXPECT_EQ(engine.readToEnd(), std::vector<std::string>{"readyok"});
    EXPECT_EQ(engine.waitForExit(), 0);
    EXPECT_EQ(engine.errorOutput(), "Could not open file 'velmorant.log'.\n");
}

}  // namespace
}  // namespace velmorant
