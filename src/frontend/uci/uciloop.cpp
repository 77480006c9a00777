#include "frontend/uci/uciloop.h"

#include <array>
#include <iostream>
#include <mutex>
#include <string>
#include <string_view>

#include "common/messages.h"
#include "common/text.h"
#include "frontend/uci/answerhold.h"
#include "frontend/uci/optioncommands.h"
#include "frontend/uci/positioncommand.h"
#include "frontend/uci/searchcontrol.h"
#include "frontend/uci/ucistate.h"
#include "search/threads.h"

namespace velmorant {

namespace {

std::mutex ioMutex;

// The command word ends at white space, except inside braces.
std::string_view getCommandWord(std::string_view line) {
    bool inBraces = false;
    size_t end = 0;
    for (; end < line.size(); ++end) {
        const char c = line[end];
        if (c == '{') inBraces = true;
        if (c == '}') inBraces = false;
        if (!inBraces && isWhitespace(c)) break;
    }
    return line.substr(0, end);
}

enum class LoopStep { CONTINUE, QUIT };

LoopStep handleUci(std::string_view) {
    sendUciReply();
    return LoopStep::CONTINUE;
}

// The interface sends "isready" after "ucinewgame" and the options so that the engine can do its
// slow work before the clock runs: clearing the table for a new game and bringing the search's memory
// in are done here, not in the next search. A game ended with "stop" has its last search end first,
// within moments. A search that runs on keeps its table, as "readyok" may not wait for it, and the
// work then falls to the next search's start.
void prepareSearchWhileIdle() {
    waitForStoppedSearch();
    if (!isSearchInProgress()) prepareSearchMemory();
}

LoopStep handleIsReady(std::string_view) {
    prepareSearchWhileIdle();
    sendToGui("readyok");
    return LoopStep::CONTINUE;
}

// The next best-move search starts with an empty table and empty caches; a running search is not
// touched.
LoopStep handleUciNewGame(std::string_view) {
    newGameFlag = true;
    rootVariation.previousMoveValue = 0;
    prepareSearchWhileIdle();
    return LoopStep::CONTINUE;
}

LoopStep handleSetOptionCommand(std::string_view line) {
    handleSetOption(line);
    return LoopStep::CONTINUE;
}

LoopStep handlePosition(std::string_view line) {
    handlePositionCommand(line);
    return LoopStep::CONTINUE;
}

LoopStep handleStop(std::string_view) {
    handleStopCommand();
    return LoopStep::CONTINUE;
}

LoopStep handlePonderHit(std::string_view) {
    handlePonderHitCommand();
    return LoopStep::CONTINUE;
}

LoopStep handleGo(std::string_view line) {
    handleGoCommand(line);
    return LoopStep::CONTINUE;
}

LoopStep handleQuit(std::string_view) {
    return LoopStep::QUIT;
}

struct UciCommand {
    const char* word;
    LoopStep (*handle)(std::string_view line);
};

const std::array<UciCommand, 9> uciCommands{{
    {"uci", handleUci},
    {"isready", handleIsReady},
    {"ucinewgame", handleUciNewGame},
    {"setoption", handleSetOptionCommand},
    {"position", handlePosition},
    {"stop", handleStop},
    {"ponderhit", handlePonderHit},
    {"go", handleGo},
    {"quit", handleQuit},
}};

LoopStep handleCommandLine(std::string_view line) {
    const std::string_view word = getCommandWord(line);
    for (const UciCommand& command : uciCommands) {
        if (word == command.word) return command.handle(line);
    }
    return LoopStep::CONTINUE;
}

}  // namespace

void lockIoMutex() {
    ioMutex.lock();
}

void unlockIoMutex() {
    ioMutex.unlock();
}

void runUciLoop() {
    // Lines are read whole, however long: a piece of an over-long line must never run as a command.
    std::string line;
    bool quit = false;
    while (!quit && std::getline(std::cin, line)) {
        trimWhitespace(line);
        lockIoMutex();
        quit = handleCommandLine(line) == LoopStep::QUIT;
        unlockIoMutex();
    }
    // The program ends only once no thread still runs on the memory it is about to release.
    lockIoMutex();
    if (quit) {
        abortForQuit();
    } else {
        finishAtEndOfInput();
    }
    unlockIoMutex();
}

}  // namespace velmorant
