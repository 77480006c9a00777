/*
 * Plays one game between two UCI engines and returns its record. For every position the referee
 * supplies the legal moves, the FEN and the check state; from these the loop adds the check sign
 * to the previous move, tests for an ending, and then takes the next move from the opening or from
 * the player on its clock. The number of moves in the record decides whose turn it is. A player's
 * failure forfeits the game, while a failure of the referee or the opening gives the result "*".
 */
#include "game.h"

#include <algorithm>
#include <ctime>

#include "notation.h"
#include "openings.h"

namespace velmorant::match {

namespace {

// These values index the clocks and names and equal the number of moves played modulo 2, so White
// must stay 0 and Black 1.
constexpr int WHITE_SIDE = 0;
constexpr int BLACK_SIDE = 1;
constexpr const char* SIDE_NAMES[2] = {"White", "Black"};

std::string today() {
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    gmtime_r(&now, &parts);
    char text[16];
    std::strftime(text, sizeof text, "%Y.%m.%d", &parts);
    return text;
}

std::vector<std::string> splitMoves(std::string_view moves) {
    std::vector<std::string> list;
    size_t start = 0;
    while (start < moves.size()) {
        // After the last word find returns npos, which min cuts to the length; repeated spaces
        // give empty pieces that are skipped.
        const size_t end = std::min(moves.find(' ', start), moves.size());
        if (end > start) list.emplace_back(moves.substr(start, end - start));
        start = end + 1;
    }
    return list;
}

std::string millisecondsText(int64_t microseconds) {
    return std::to_string(microseconds / 1000) + " ms";
}

// The game ends with a result from white's point of view.
void finish(GameRecord& record, Ending ending, int winner, std::string detail) {
    record.ending = ending;
    const std::string_view result = ending == Ending::RunnerFault ? "*"
                                    : winner == WHITE_SIDE        ? "1-0"
                                    : winner == BLACK_SIDE        ? "0-1"
                                                                  : "1/2-1/2";
    record.result = std::string(result);
    record.detail = std::move(detail);
}

// 0 for engine 1, 1 for engine 2.
int engineOf(const GameRecord& record, int side) {
    // With engine 1 as Black, side 0 gives 1 and side 1 gives 0.
    return (side == WHITE_SIDE) == record.engine1White ? 0 : 1;
}

// The side to move forfeits; its engine is named in the tallies.
void forfeit(GameRecord& record, Ending ending, int side, std::string detail, const std::string& fen,
             const std::string& lastCommand) {
    finish(record, ending, 1 - side, std::string(SIDE_NAMES[side]) + " " + detail);
    record.faultyEngine = engineOf(record, side);
    record.lastFen = fen;
    record.lastCommand = lastCommand;
}

bool isListed(const RefereeAnswer& position, const std::string& move) {
    return std::find(position.legalMoves.begin(), position.legalMoves.end(), move) !=
           position.legalMoves.end();
}

std::string goCommand(const GameClock clocks[2]) {
    const auto ms = [](int64_t microseconds) {
        // Division drops the fraction, so 1999 microseconds are sent as 1 and a clock below zero
        // as 0.
        return std::to_string(std::max<int64_t>(microseconds, 0) / 1000);
    };
    return "go wtime " + ms(clocks[WHITE_SIDE].remaining) + " btime " + ms(clocks[BLACK_SIDE].remaining) +
           " winc " + ms(clocks[WHITE_SIDE].increment) + " binc " + ms(clocks[BLACK_SIDE].increment);
}

// A game over by the rules of chess: the side that just moved has mated, or it is a draw.
void finishByRule(GameRecord& record, Ending ending) {
    // After one move the size is 1 and (1 + 1) % 2 is 0, so White, who made it, is the mover.
    const int mover = static_cast<int>(record.moves.size() + 1) % 2;
    switch (ending) {
        case Ending::Checkmate:
            finish(record, ending, mover, std::string(SIDE_NAMES[mover]) + " mates");
            break;
        case Ending::Stalemate:
            finish(record, ending, NO_ENGINE, "stalemate");
            break;
        case Ending::FiftyMoves:
            finish(record, ending, NO_ENGINE, "draw by the fifty-move rule");
            break;
        case Ending::Repetition:
            finish(record, ending, NO_ENGINE, "draw by threefold repetition");
            break;
        default:
            finish(record, ending, NO_ENGINE, "draw by insufficient material");
            break;
    }
}

// Asks the player to move on its clock. Returns false when it forfeited instead: it crashed, it
// overran its time, or its move is not among the referee's legal moves.
bool takePlayerMove(GameRecord& record, Engine& engine, GameClock clocks[2], const RefereeAnswer& position,
                    const std::string& command, const MatchSettings& settings, std::string& move) {
    const int side = static_cast<int>(record.moves.size() % 2);
    // Read before chargeMove gets the clock, because the messages and the least time left below
    // need the time the move began with.
    const int64_t left = clocks[side].remaining;
    const MoveAnswer answer =
        askMove(engine, command, goCommand(clocks), std::chrono::microseconds(left + settings.tolerance));
    // Copied now, since "quit" or "stop" below would replace it.
    const std::string lastCommand = engine.lastSent;
    if (answer.status == ReadStatus::Closed) {
        const std::string how = describeLoss(engine, answer.status);
        quitEngine(engine);
        forfeit(record, Ending::Crash, side, "crashed: " + how, position.fen, lastCommand);
        return false;
    }
    // With 500 ms left and a tolerance of 50 ms the wait lasts 550 ms. An answer can arrive within
    // it and still be refused by chargeMove; after a timeout the clock is not charged at all.
    if (answer.status == ReadStatus::Timeout ||
        !chargeMove(clocks[side], answer.elapsed, settings.tolerance)) {
        const bool answered = answer.status == ReadStatus::Line;
        std::string detail = answered
                                 ? "lost on time: took " + millisecondsText(answer.elapsed)
                                 : "lost on time: no bestmove within " + millisecondsText(answer.elapsed);
        detail += " with " + millisecondsText(left) + " left";
        if (!answered && !recoverAfterOverrun(engine)) detail += ", and did not answer \"stop\"";
        forfeit(record, Ending::TimeForfeit, side, detail, position.fen, lastCommand);
        return false;
    }
    int64_t& leastLeft = record.leastTimeLeft[engineOf(record, side)];
    leastLeft = std::min(leastLeft, left - answer.elapsed);
    // A bare "bestmove" leaves the move empty, which is in no legal list and so loses as an
    // illegal move.
    if (!isListed(position, answer.move)) {
        forfeit(record, Ending::IllegalMove, side, "played an illegal move: \"" + answer.move + "\"",
                position.fen, lastCommand);
        return false;
    }
    move = answer.move;
    return true;
}

}  // namespace

// Stops at the first program that fails and leaves those already started running; quitSlot can
// then end them, as quitEngine skips any that are not running.
bool startSlot(GameSlot& slot, std::string& error) {
    const std::pair<Engine*, const char*> programs[] = {
        {&slot.players[0], "engine 1"}, {&slot.players[1], "engine 2"}, {&slot.referee, "the referee"}};
    for (const auto& [engine, role] : programs) {
        std::string reason;
        if (!startEngine(*engine, reason)) {
            error = std::string(role) + " (" + engine->setup->commandLine + ") did not start: " + reason;
            return false;
        }
    }
    return true;
}

void quitSlot(GameSlot& slot) {
    for (Engine& engine : slot.players)
        quitEngine(engine);
    quitEngine(slot.referee);
}

GameRecord playGame(GameSlot& slot, const MatchSettings& settings, int round) {
    GameRecord record;
    record.round = round;
    // Rounds count from 1 and go in pairs: 1 and 2 play opening 0 with colours changed, 3 and 4
    // opening 1, and after the last opening the first returns.
    record.opening = static_cast<size_t>((round - 1) / 2) % openings.size();
    record.engine1White = (round - 1) % 2 == 0;
    record.date = today();
    Engine* sides[2] = {&slot.players[record.engine1White ? 0 : 1],
                        &slot.players[record.engine1White ? 1 : 0]};
    // Set before the handshake, so that its log lines carry this game's number.
    for (Engine& engine : slot.players)
        engine.round = round;
    slot.referee.round = round;

    // A player that cannot start or cannot take a new game forfeits before the first move.
    std::string error;
    int failedSide = NO_ENGINE;
    for (const int side : {WHITE_SIDE, BLACK_SIDE}) {
        // startEngine does nothing for a running player but relaunches one that an earlier game
        // lost.
        if (!startEngine(*sides[side], error) || !prepareNewGame(*sides[side], error)) {
            failedSide = side;
            break;
        }
    }
    record.names[WHITE_SIDE] = sides[WHITE_SIDE]->name;
    record.names[BLACK_SIDE] = sides[BLACK_SIDE]->name;
    if (failedSide != NO_ENGINE) {
        forfeit(record, Ending::Crash, failedSide, "failed before the game: " + error, "startpos",
                sides[failedSide]->lastSent);
        return record;
    }
    if (!startEngine(slot.referee, error)) {
        finish(record, Ending::RunnerFault, NO_ENGINE, "referee did not start: " + error);
        return record;
    }

    const std::vector<std::string> bookMoves = splitMoves(openings[record.opening].moves);
    record.openingPlies = bookMoves.size();
    // Opening moves bypass takePlayerMove, so both clocks are still full at the first move a
    // player chooses.
    GameClock clocks[2] = {{settings.baseTime, settings.increment}, {settings.baseTime, settings.increment}};
    std::vector<std::string> keys;
    RefereeAnswer position;
    for (;;) {
        const std::string command = positionCommand(record.moves);
        if (!askReferee(slot.referee, command, position, error)) {
            // Ending the referee makes the next game start a fresh one instead of reading
            // leftovers of this question.
            quitEngine(slot.referee);
            finish(record, Ending::RunnerFault, NO_ENGINE, error);
            return record;
        }
        // The answer for the position after a move gives that move its check or mate sign.
        if (!record.sanMoves.empty())
            record.sanMoves.back() += checkSign(position.inCheck, position.legalMoves.size());
        // Added before findEnding, so the current position is counted among its own repetitions;
        // the starting position is in the list too.
        keys.push_back(repetitionKey(position.fen));
        if (const auto ending =
                findEnding(position.legalMoves.size(), position.inCheck, position.fen, keys)) {
            finishByRule(record, *ending);
            return record;
        }
        std::string move;
        if (record.moves.size() < bookMoves.size()) {
            move = bookMoves[record.moves.size()];
            if (!isListed(position, move)) {
                finish(record, Ending::RunnerFault, NO_ENGINE, "opening move " + move + " is not legal");
                return record;
            }
        } else if (!takePlayerMove(record, *sides[record.moves.size() % 2], clocks, position, command,
                                   settings, move)) {
            return record;
        }
        // The notation needs the position before the move, so it is made while position still
        // holds it; the check sign follows once the referee has seen the new position.
        record.sanMoves.push_back(sanOfMove(position.fen, position.legalMoves, move));
        record.moves.push_back(move);
    }
}

}  // namespace velmorant::match
