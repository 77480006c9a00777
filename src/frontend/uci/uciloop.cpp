#include "frontend/uci/uciloop.h"

#include <array>
#include <iostream>
#include <mutex>
#include <string>
#include <string_view>

#include "common/messages.h"
#include "common/text.h"
#include "frontend/uci/options.h"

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

LoopStep handleIsReady(std::string_view) {
    sendToGui("readyok");
    return LoopStep::CONTINUE;
}

LoopStep handleSetOptionCommand(std::string_view line) {
    handleSetOption(line);
    return LoopStep::CONTINUE;
}

LoopStep handleQuit(std::string_view) {
    return LoopStep::QUIT;
}

struct UciCommand {
    const char* word;
    LoopStep (*handle)(std::string_view line);
};

const std::array<UciCommand, 4> uciCommands{{
    {"uci", handleUci},
    {"isready", handleIsReady},
    {"setoption", handleSetOptionCommand},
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
    while (std::getline(std::cin, line)) {
        trimWhitespace(line);
        lockIoMutex();
        const LoopStep step = handleCommandLine(line);
        unlockIoMutex();
        if (step == LoopStep::QUIT) return;
    }
}

}  // namespace velmorant
