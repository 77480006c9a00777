// A new game's work (the cleared table, the search memory brought in) is done once, while the
// interface waits for "readyok", not on the next move's clock; a new game ordered while a search runs
// belongs to the next search; and the next search finds the tables exactly as when that search did
// the work itself.
#include <sys/mman.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "board/variation.h"
#include "common/options.h"
#include "engineprocess.h"
#include "evaluation/evaluate.h"
#include "evaluation/kingsafety.h"
#include "evaluation/pawns.h"
#include "frontend/uci/uciloop.h"
#include "scratchdirectory.h"
#include "search/hashtable.h"
#include "search/threads.h"

namespace velmorant {
namespace {

using testing::EngineProcess;
using testing::expectCleanQuit;
using testing::ScratchDirectory;

// The command loop run in this process on the given lines; what it answered.
std::string runCommands(const std::string& commands) {
    std::istringstream input(commands);
    std::streambuf* const standardInput = std::cin.rdbuf(input.rdbuf());
    std::cin.clear();
    ::testing::internal::CaptureStdout();
    runUciLoop();
    std::cin.rdbuf(standardInput);
    return ::testing::internal::GetCapturedStdout();
}

TEST(NewGame, TableIsClearedBeforeReadyOk) {
    constexpr uint64_t KEY = 0x2468ace013579bdf;
    struct Case {
        const char* commands;
        bool cleared;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"ucinewgame\nisready\n", true},
             {"ucinewgame\n", true},
             // A shorter move list is a new game too.
             {"position startpos moves e2e4 e7e5 g1f3\nposition startpos moves e2e4\nisready\n", true},
             // The same game goes on with what its searches have learnt.
             {"isready\n", false},
             {"position startpos moves e2e4\nisready\n", false},
         }) {
        runCommands("position startpos moves e2e4\n");
        newGameFlag = false;
        storeTranspositionEntry(sharedHashtable, KEY, 50, 10, NO_MOVE, BOUND_EXACT);
        const std::string replies = runCommands(c.commands);
        EXPECT_EQ(sharedHashtable.clean.load(), c.cleared)
            << c.commands << "the next search has nothing left to clear";
        EXPECT_EQ(!probeHashtable(sharedHashtable, KEY).has_value(), c.cleared) << c.commands;
        const bool asked = std::string(c.commands).find("isready") != std::string::npos;
        EXPECT_EQ(replies, asked ? "readyok\n" : "") << c.commands;
    }
    newGameFlag = false;
    resetHashtable(sharedHashtable);
}

// A game ended with "stop" has its last search answer first: "isready" waits for the stopped
// search, within moments, and the new game's clear is done before "readyok", not on the first move's
// clock. A search that runs on is not waited for, as "readyok" comes at once during a search.
TEST(NewGame, StoppedSearchEndsBeforeTheNewGamesReadyOk) {
    const std::string game = "position startpos moves e2e4 e7e5\n";
    for (const char* ending : {"go ponder wtime 60000 btime 60000\nstop\n", "go infinite\nstop\n",
                               "go wtime 60000 btime 60000\nstop\n"}) {
        newGameFlag = false;
        const std::string replies = runCommands(game + ending + "ucinewgame\nisready\n");
        EXPECT_TRUE(sharedHashtable.clean.load()) << ending << "the clear was left to the next search";
        const size_t answer = replies.find("bestmove");
        ASSERT_NE(answer, std::string::npos) << ending;
        EXPECT_LT(answer, replies.find("readyok")) << ending << replies;
    }
    const std::string running = runCommands(game + "go infinite\nisready\nstop\n");
    EXPECT_LT(running.find("readyok"), running.find("bestmove")) << running;
    newGameFlag = false;
    resetHashtable(sharedHashtable);
}

// A clear happens once: what nothing has written since its last clear is not cleared again, neither
// by the "position" that starts the game nor by its first search. A word stored past the table's
// record of writes witnesses any clear; the search itself writes far from it.
TEST(NewGame, ClearedTableIsNotClearedAgain) {
    constexpr uint64_t WITNESS = 0x5eed5eed5eed5eed;
    struct Case {
        const char* before;  // leaves the table clean
        const char* game;    // a new game and its first search
    };
    for (const Case& c : std::initializer_list<Case>{
             {"ucinewgame\nisready\n", "position startpos moves e2e4\ngo depth 1\n"},
             {"ucinewgame\nisready\n", "ucinewgame\nisready\nposition startpos moves e2e4\ngo depth 1\n"},
             // At start-up the table is clean since its sizing.
             {"setoption name Hash value 8\nisready\n", "position startpos moves d2d4\ngo depth 1\n"},
         }) {
        runCommands("position startpos moves e2e4 e7e5 g1f3 b8c6\ngo depth 2\n");
        runCommands(c.before);
        ASSERT_TRUE(sharedHashtable.clean.load()) << c.before;
        HashEntry& witness = sharedHashtable.entries[sharedHashtable.entryCount - 1];
        witness.checkWord = WITNESS;
        runCommands(c.game);
        EXPECT_EQ(witness.checkWord, WITNESS) << c.before << c.game << "the clean table was cleared again";
        witness.checkWord = 0;
    }
    runCommands("setoption name Hash value 16\n");
    newGameFlag = false;
}

// How many pages of the memory the system holds for this process.
size_t residentPages(const void* memory, size_t bytes) {
    const auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    const uintptr_t start = reinterpret_cast<uintptr_t>(memory) & ~(page - 1);
    const uintptr_t end = reinterpret_cast<uintptr_t>(memory) + bytes;
    std::vector<unsigned char> pages((end - start + page - 1) / page);
    if (mincore(reinterpret_cast<void*>(start), end - start, pages.data()) != 0) return 0;
    size_t resident = 0;
    for (const unsigned char flags : pages)
        resident += flags & 1;
    return resident;
}

struct SlotMemory {
    size_t resident = 0;
    size_t pages = 0;
};

// The caches of a thread slot, as its search reads and writes them.
SlotMemory slotCacheMemory(int slot) {
    Variation v{};
    attachSlotTables(v, slot);
    const auto page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    SlotMemory memory;
    for (const auto& [table, bytes] : std::initializer_list<std::pair<const void*, size_t>>{
             {v.pawnHash, sizeof(PawnHashEntry) * PAWN_HASH_ENTRIES},
             {v.kingSafetyHash, sizeof(KingSafetyHashEntry) * KING_SAFETY_HASH_ENTRIES},
             {v.evaluationHash, sizeof(EvaluationHashEntry) * EVALUATION_HASH_ENTRIES},
         }) {
        memory.resident += residentPages(table, bytes);
        memory.pages += (bytes + page - 1) / page;
    }
    return memory;
}

// The first search of the process would otherwise have the system give its caches page by page,
// on its own clock. Only the slots the next search uses are brought in.
TEST(NewGame, FirstSearchMemoryIsInPlaceBeforeReadyOk) {
    runCommands("setoption name Number Of Threads value 2\nisready\n");
    for (const int slot : {0, 1}) {
        const SlotMemory memory = slotCacheMemory(slot);
        EXPECT_EQ(memory.resident, memory.pages) << "slot " << slot;
    }
    EXPECT_EQ(slotCacheMemory(MAXIMUM_SEARCH_THREADS - 1).resident, 0u) << "a slot no search asks for";
    runCommands("setoption name Number Of Threads value 1\n");
}

// A mate search evaluates nothing and leaves the caches of its slots as it found them: "isready"
// after it still brings them in, and keeps what they hold.
TEST(NewGame, MemoryAfterAMateSearchIsInPlaceBeforeReadyOk) {
    int slot = 0;
    while (slot < MAXIMUM_SEARCH_THREADS && slotCacheMemory(slot).resident != 0)
        ++slot;
    if (slot == MAXIMUM_SEARCH_THREADS) GTEST_SKIP() << "every slot's memory is in place already";
    const std::string threads = "setoption name Number Of Threads value " + std::to_string(slot + 1) + "\n";
    runCommands(threads + "position fen 6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1\ngo mate 1\n");
    ASSERT_EQ(slotCacheMemory(slot).resident, 0u) << "slot " << slot;
    Variation v{};
    attachSlotTables(v, slot);
    constexpr uint64_t KEY = 0x13579bdf2468ace0;
    v.pawnHash[0].key = KEY;
    runCommands("isready\n");
    const SlotMemory memory = slotCacheMemory(slot);
    EXPECT_EQ(memory.resident, memory.pages) << "slot " << slot;
    EXPECT_EQ(v.pawnHash[0].key, KEY) << "what the cache held is kept";
    v.pawnHash[0].key = 0;
    runCommands("setoption name Number Of Threads value 1\n");
}

// The nodes of each search of a conversation that the given "go" line started, one thread. Each
// entry is sent in one write, as an interface sends what it has to say at once; its "bestmove"
// lines are awaited before the next.
std::vector<std::string> nodeCounts(const std::vector<std::string>& writes, const std::string& search) {
    ScratchDirectory directory;
    EngineProcess engine(directory.path());
    EXPECT_TRUE(engine.started());
    std::vector<std::string> counts;
    for (const std::string& write : writes) {
        engine.send(write);
        std::istringstream commands(write);
        for (std::string command; std::getline(commands, command);) {
            if (!command.starts_with("go")) continue;
            const std::vector<std::string> lines = engine.readUntil("bestmove");
            EXPECT_FALSE(lines.empty()) << command;
            if (lines.empty()) return counts;
            if (command != search) continue;
            // The final "info" line comes right before the "bestmove".
            const std::string info = lines.size() > 1 ? lines[lines.size() - 2] : "";
            const std::string word = " nodes ";
            const size_t at = info.find(word);
            EXPECT_NE(at, std::string::npos) << info;
            if (at == std::string::npos) return counts;
            const size_t start = at + word.size();
            counts.push_back(info.substr(start, info.find(' ', start) - start));
        }
    }
    expectCleanQuit(engine);
    return counts;
}

// Whether the table is cleared before "readyok" or inside the search, the search counts the same
// nodes: a fresh process's first search, a new game after other searches, and a new game whose mate
// search filled the table again before its first best-move search.
TEST(NewGame, SearchesCountTheNodesOfAFreshStart) {
    // A mate in three for black, whose mate search leaves entries that the search of depth 8 would
    // use.
    const std::string position =
        "position fen r1b1kb1r/pppp1ppp/5q2/4n3/3KP3/2N3PN/PPP4P/R1BQ1B1R b kq - 0 1";
    const std::string search = "go depth 8";
    const std::string newTable = "setoption name Hash value 8";
    const std::vector<std::string> fresh = nodeCounts({position, search}, search);
    const std::vector<std::string> freshNewTable = nodeCounts({newTable, position, search}, search);
    ASSERT_EQ(fresh.size(), 1u);
    ASSERT_EQ(freshNewTable.size(), 1u);
    // One process, one search after each of these beginnings.
    const std::vector<std::vector<std::string>> beginnings{
        // The search memory brought in before the first search.
        {"isready", position},
        // The table cleared ahead.
        {"ucinewgame", "isready", position},
        // The table filled again by a mate search before the game's first search.
        {"ucinewgame", "isready", position, "go mate 3"},
        // The same, with the clearing still owed when "isready" comes.
        {"ucinewgame", position, "go mate 3", "isready"},
        // A new table after the clearing.
        {"ucinewgame", "isready", newTable, position},
    };
    std::vector<std::string> conversation;
    for (const std::vector<std::string>& beginning : beginnings) {
        conversation.insert(conversation.end(), beginning.begin(), beginning.end());
        conversation.push_back(search);
    }
    EXPECT_EQ(nodeCounts(conversation, search),
              (std::vector<std::string>{fresh[0], fresh[0], fresh[0], fresh[0], freshNewTable[0]}));
}

// A "ucinewgame" read while a search runs, starts or ends belongs to the next search: whatever the
// timing, that search begins on a cleared table and counts a fresh process's nodes. Each ending of
// the last game is sent in one write, so that the old search is still starting or ending when the
// new game comes.
TEST(NewGame, NewGameDuringASearchBelongsToTheNextSearch) {
    const std::string position =
        "position fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";
    const std::string search = "go depth 7";
    const std::vector<std::string> fresh = nodeCounts({position, search}, search);
    ASSERT_EQ(fresh.size(), 1u);
    const std::string game = "position startpos moves e2e4 e7e5\n";
    const std::vector<std::string> endings{
        // An interface that ends a game while pondering.
        game + "go ponder wtime 60000 btime 60000\nstop\nucinewgame\nisready",
        game + "go ponder wtime 60000 btime 60000\nucinewgame\nisready\nponderhit",
        // The new game comes while the last search ends by itself.
        game + "go depth 1\nisready\nucinewgame\nisready",
        // The new game's "go" stops the last search.
        game + "go infinite\nucinewgame\n" + position + "\n" + search,
        // A mate search between the two.
        game + "go depth 3\nucinewgame\ngo mate 2\nisready",
    };
    std::vector<std::string> conversation;
    for (const std::string& ending : endings) {
        conversation.push_back(ending);
        if (!ending.ends_with(search)) conversation.push_back(position + "\n" + search);
    }
    EXPECT_EQ(nodeCounts(conversation, search), std::vector<std::string>(endings.size(), fresh[0]));
}

}  // namespace
}  // namespace velmorant
