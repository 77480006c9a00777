/*
 * Talks UCI with child processes by writing command lines and reading the answers against a
 * deadline. send and receive carry all the traffic, so logging and the last command kept for fault
 * reports are handled in one place. A player goes through startEngine, then prepareNewGame before
 * a game, then askMove for each move; the referee needs startEngine and then answers askReferee.
 * When start-up or the new-game handshake fails, the engine is ended here, and a later startEngine
 * launches it again.
 */
#include "engine.h"

#include <charconv>

namespace velmorant::match {

namespace {

// An engine sets up its tables at "uci" and "isready"; a large hash or many threads take a while.
constexpr auto HANDSHAKE_TIMEOUT = std::chrono::seconds(30);
// The referee answers each question at once; a long silence means it has failed.
constexpr auto REFEREE_TIMEOUT = std::chrono::seconds(10);
// A search told to stop should answer within a blink.
constexpr auto STOP_GRACE = std::chrono::milliseconds(2000);
constexpr auto QUIT_GRACE = std::chrono::milliseconds(1000);
constexpr auto EXIT_WAIT = std::chrono::milliseconds(500);

bool startsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

void logLine(Engine& engine, char direction, const std::string& line) {
    // The referee's answers are long and always the same; a player's every line counts.
    if (engine.log == nullptr || engine.log->file == nullptr || engine.label == "referee") return;
    const double seconds = std::chrono::duration<double>(SteadyClock::now() - engine.log->start).count();
    const std::lock_guard guard(engine.log->lock);
    std::fprintf(engine.log->file, "%10.3f game %d %s %c %s\n", seconds, engine.round, engine.label.c_str(),
                 direction, line.c_str());
}

// Reads lines until one starts with the word, skipping the rest (info lines, a stale "bestmove").
bool waitFor(Engine& engine, std::string_view word, std::string& line, SteadyClock::time_point deadline,
             ReadStatus& status) {
    // The deadline covers the whole wait, so an engine that keeps printing info lines cannot
    // extend it.
    for (;;) {
        status = receive(engine, line, deadline);
        if (status != ReadStatus::Line) return false;
        // The added space keeps a longer word with the same beginning from matching.
        if (line == word || startsWith(line, std::string(word) + ' ')) return true;
    }
}

// The word after "bestmove": the move, or nothing if the line is bare.
std::string bestMoveOf(std::string_view line) {
    // "bestmove e2e4 ponder e7e5" gives "e2e4"; without a further space find returns npos and the
    // rest of the line is taken.
    std::string_view rest = line.substr(std::string_view("bestmove").size());
    const size_t start = rest.find_first_not_of(' ');
    if (start == std::string_view::npos) return {};
    rest = rest.substr(start);
    return std::string(rest.substr(0, rest.find(' ')));
}

}  // namespace

bool send(Engine& engine, const std::string& line) {
    logLine(engine, '>', line);
    // Set before the write, so that a report on a failed write names the command that failed.
    engine.lastSent = line;
    return writeLine(engine.process, line);
}

ReadStatus receive(Engine& engine, std::string& line, SteadyClock::time_point deadline) {
    const ReadStatus status = readLine(engine.process, line, deadline);
    if (status == ReadStatus::Line) logLine(engine, '<', line);
    return status;
}

// Must be called before quitEngine, whose "quit" replaces lastSent and which ends the process
// asked about here.
std::string describeLoss(Engine& engine, ReadStatus status) {
    if (status == ReadStatus::Timeout) return "no answer to \"" + engine.lastSent + "\"";
    return describeExit(engine.process, EXIT_WAIT) + " after \"" + engine.lastSent + "\"";
}

bool startEngine(Engine& engine, std::string& error) {
    // A running engine is kept, so this can be called before each game and launches only one that
    // was ended.
    if (engine.running) return true;
    engine.name = engine.setup->commandLine;
    if (!startProcess(engine.process, splitCommandLine(engine.setup->commandLine), error)) return false;
    engine.running = true;
    const auto deadline = SteadyClock::now() + HANDSHAKE_TIMEOUT;
    std::string line;
    // Stays Line when a send fails, and describeLoss then reports the process's exit rather than a
    // missing answer.
    ReadStatus status = ReadStatus::Line;
    bool ok = send(engine, "uci");
    while (ok) {
        status = receive(engine, line, deadline);
        if (status != ReadStatus::Line) {
            ok = false;
        } else if (startsWith(line, "id name ")) {
            engine.name = line.substr(std::string_view("id name ").size());
        } else if (line == "uciok") {
            break;
        }
    }
    // After a failure ok stays false and the short-circuit sends no more options.
    for (const auto& [name, value] : engine.setup->options) {
        ok = ok && send(engine, "setoption name " + name + " value " + value);
    }
    ok = ok && send(engine, "isready") && waitFor(engine, "readyok", line, deadline, status);
    if (!ok) {
        error = describeLoss(engine, status);
        quitEngine(engine);
    }
    return ok;
}

bool prepareNewGame(Engine& engine, std::string& error) {
    std::string line;
    ReadStatus status = ReadStatus::Line;
    const bool ok = send(engine, "ucinewgame") && send(engine, "isready") &&
                    waitFor(engine, "readyok", line, SteadyClock::now() + HANDSHAKE_TIMEOUT, status);
    if (!ok) {
        error = describeLoss(engine, status);
        quitEngine(engine);
    }
    return ok;
}

void quitEngine(Engine& engine) {
    // Makes a second call do nothing, as when a failed handshake has already ended the engine.
    if (!engine.running) return;
    send(engine, "quit");
    endProcess(engine.process, QUIT_GRACE);
    engine.running = false;
}

MoveAnswer askMove(Engine& engine, const std::string& positionCommand, const std::string& goCommand,
                   std::chrono::microseconds allowed) {
    MoveAnswer answer;
    if (!send(engine, positionCommand)) {
        answer.status = ReadStatus::Closed;
        return answer;
    }
    // The clock runs from the moment "go" is written, as an interface's does.
    const auto start = SteadyClock::now();
    if (!send(engine, goCommand)) {
        answer.status = ReadStatus::Closed;
        return answer;
    }
    std::string line;
    waitFor(engine, "bestmove", line, start + allowed, answer.status);
    // Measured after a timeout too, since the forfeit text states how long the wait was.
    answer.elapsed =
        std::chrono::duration_cast<std::chrono::microseconds>(SteadyClock::now() - start).count();
    if (answer.status == ReadStatus::Line) answer.move = bestMoveOf(line);
    return answer;
}

bool recoverAfterOverrun(Engine& engine) {
    std::string line;
    ReadStatus status = ReadStatus::Line;
    // A "bestmove" that arrived after the move's deadline but before "stop" also satisfies this
    // wait.
    if (send(engine, "stop") && waitFor(engine, "bestmove", line, SteadyClock::now() + STOP_GRACE, status)) {
        return true;
    }
    quitEngine(engine);
    return false;
}

// A referee that fails is left for the caller to end; this only reports why.
bool askReferee(Engine& referee, const std::string& positionCommand, RefereeAnswer& answer,
                std::string& error) {
    answer = RefereeAnswer{};
    const auto deadline = SteadyClock::now() + REFEREE_TIMEOUT;
    std::string line;
    ReadStatus status = ReadStatus::Line;
    // One question at a time: the count must be complete before the board is shown.
    if (!send(referee, positionCommand) || !send(referee, "go perft 1")) {
        error = "referee " + describeLoss(referee, ReadStatus::Closed);
        return false;
    }
    // Below zero means no count yet; 0 is a valid count, given by mate and stalemate.
    long long counted = -1;
    while (counted < 0) {
        status = receive(referee, line, deadline);
        if (status != ReadStatus::Line) {
            error = "referee " + describeLoss(referee, status);
            return false;
        }
        // "e2e4: 1" has its colon at 4 and "e7e8q: 1" at 5, so lines with the colon elsewhere are
        // not taken as moves.
        const size_t colon = line.find(": ");
        if (startsWith(line, "Nodes searched: ")) {
            const std::string_view number = std::string_view(line).substr(16);
            std::from_chars(number.data(), number.data() + number.size(), counted);
        } else if (colon != std::string::npos && line.substr(colon) == ": 1" && colon >= 4 && colon <= 5) {
            answer.legalMoves.push_back(line.substr(0, colon));
        }
    }
    // A move line lost or misread would make a legal move look illegal and cost a player the game,
    // so both numbers must agree.
    if (static_cast<size_t>(counted) != answer.legalMoves.size()) {
        error = "referee listed " + std::to_string(answer.legalMoves.size()) + " moves but counted " +
                std::to_string(counted);
        return false;
    }
    if (!send(referee, "d")) {
        error = "referee " + describeLoss(referee, ReadStatus::Closed);
        return false;
    }
    for (;;) {
        status = receive(referee, line, deadline);
        if (status != ReadStatus::Line) {
            error = "referee " + describeLoss(referee, status);
            return false;
        }
        if (startsWith(line, "Fen: ")) {
            answer.fen = line.substr(5);
        } else if (startsWith(line, "Checkers:")) {
            // Position 9 is just past "Checkers:"; anything but spaces after it means check. The
            // loop ends at this line, so "Fen:" has to come before it.
            answer.inCheck = line.find_first_not_of(' ', 9) != std::string::npos;
            break;
        }
    }
    if (answer.fen.empty()) {
        error = "referee showed no FEN";
        return false;
    }
    return true;
}

std::string positionCommand(const std::vector<std::string>& moves) {
    std::string command = "position startpos";
    if (!moves.empty()) command += " moves";
    for (const std::string& move : moves) {
        command += ' ';
        command += move;
    }
    return command;
}

}  // namespace velmorant::match
