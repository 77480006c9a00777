// One game between the two players: the opening's moves, then each side's moves on its own clock,
// every position put to the referee, until mate, a draw by rule, or a forfeit (time, illegal move,
// crash). The record holds what the PGN and the tallies need.
#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "engine.h"
#include "rules.h"

namespace velmorant::match {

struct MatchSettings {
    EngineSetup engines[2];
    std::string refereeCommand = "stockfish";
    int64_t baseTime = 0;     // microseconds on each clock at the start
    int64_t increment = 0;    // microseconds added after each move
    int64_t tolerance = 0;    // microseconds a side may overrun its clock before it loses
    std::string timeControl;  // as given, for the PGN
    int games = 0;
};

// What one thread of the match owns: both players and a referee, kept running from game to game
// and started again after they fail.
struct GameSlot {
    Engine players[2];  // engine 1, engine 2
    Engine referee;
};

// Starts the slot's players and referee before its first game. A program that does not start and
// answer there has never been a player: the match cannot be played, which is not a game lost. On
// failure error names the program, its command line and the reason; the others are left running.
bool startSlot(GameSlot& slot, std::string& error);

// "quit" to each of the slot's programs that runs, and their end.
void quitSlot(GameSlot& slot);

inline constexpr int NO_ENGINE = -1;
inline constexpr int64_t NO_MOVE_MADE = std::numeric_limits<int64_t>::max();

struct GameRecord {
    int round = 0;
    size_t opening = 0;
    bool engine1White = true;
    std::string date;                   // "YYYY.MM.DD"
    std::string names[2];               // white, black
    std::vector<std::string> moves;     // in UCI coordinates, as the engines play them
    std::vector<std::string> sanMoves;  // the same in SAN, for the PGN
    size_t openingPlies = 0;
    Ending ending = Ending::RunnerFault;
    std::string result = "*";
    std::string detail;            // what happened, in a few words
    int faultyEngine = NO_ENGINE;  // 0 or 1 for engine 1 or 2, when one forfeited
    std::string lastFen;           // the position a forfeit happened in
    std::string lastCommand;       // the command the forfeiting engine failed to answer
    // How close each engine came to its flag: the least time it had left as it moved, before the
    // increment, in microseconds (below zero when within the tolerance).
    int64_t leastTimeLeft[2] = {NO_MOVE_MADE, NO_MOVE_MADE};
};

// The round numbers run from 1; odd rounds give engine 1 white, and each opening is played twice in
// a row, once for each colour.
GameRecord playGame(GameSlot& slot, const MatchSettings& settings, int round);

}  // namespace velmorant::match
