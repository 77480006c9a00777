// The runner's side of the UCI conversation with one player or with the referee: start-up with its
// options, the new-game handshake, one timed move, and the referee's legal moves of a position.
// Every line sent and received by a player can go to the traffic log, so a fault can be replayed.
#pragma once

#include <chrono>
#include <cstdio>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "process.h"

namespace velmorant::match {

// How to start a player: its command line and the "setoption" pairs sent after "uciok".
struct EngineSetup {
    std::string commandLine;
    std::vector<std::pair<std::string, std::string>> options;  // name, value
};

// The traffic log shared by all games; every line is written whole under the lock.
struct TrafficLog {
    std::FILE* file = nullptr;
    std::mutex lock;
    SteadyClock::time_point start = SteadyClock::now();
};

struct Engine {
    const EngineSetup* setup = nullptr;
    ChildProcess process;
    std::string name;  // from "id name", else the command line
    bool running = false;
    TrafficLog* log = nullptr;
    int round = 0;         // the game being played, for the log
    std::string label;     // "engine1", "engine2", "referee"
    std::string lastSent;  // the last command sent, for fault reports
};

// Writes a line to the engine (logged); false when it can no longer read.
bool send(Engine& engine, const std::string& line);

// Reads the engine's next line before the deadline (logged).
ReadStatus receive(Engine& engine, std::string& line, SteadyClock::time_point deadline);

// Starts the engine if it is not running: "uci" up to "uciok", its options, "isready" up to
// "readyok". On failure it is ended and error says why.
bool startEngine(Engine& engine, std::string& error);

// "ucinewgame", then "isready" up to "readyok", skipping whatever an earlier search left behind.
bool prepareNewGame(Engine& engine, std::string& error);

// "quit", then ends the process.
void quitEngine(Engine& engine);

// Why an engine that stopped answering is gone: how its process left, or that it hung.
std::string describeLoss(Engine& engine, ReadStatus status);

// One move asked of a player: what it answered and how long it took, measured by the runner from
// sending "go" to reading "bestmove".
struct MoveAnswer {
    ReadStatus status = ReadStatus::Line;  // Line: bestmove read; Timeout; Closed
    std::string move;                      // the word after "bestmove", empty if none
    int64_t elapsed = 0;                   // microseconds
};

// Sends the position and "go", and waits for "bestmove" until the deadline.
MoveAnswer askMove(Engine& engine, const std::string& positionCommand, const std::string& goCommand,
                   std::chrono::microseconds allowed);

// After a loss on time the engine may still be thinking: "stop" and a short wait for its
// "bestmove" keep it in step for the next game; false when it does not answer, and then it is ended.
bool recoverAfterOverrun(Engine& engine);

// What the referee says of a position: every legal move in coordinate notation, its FEN and whether
// the side to move is in check.
struct RefereeAnswer {
    std::vector<std::string> legalMoves;
    std::string fen;
    bool inCheck = false;
};

// Asks the referee about the position after the moves from the starting position: "position",
// "go perft 1" (a "move: 1" line per legal move, then "Nodes searched: N") and "d" (its "Fen:" and
// "Checkers:" lines). False, with a reason, when the referee fails or its answer does not add up.
bool askReferee(Engine& referee, const std::string& positionCommand, RefereeAnswer& answer,
                std::string& error);

// "position startpos" with the moves, as sent to players and referee alike.
std::string positionCommand(const std::vector<std::string>& moves);

}  // namespace velmorant::match
