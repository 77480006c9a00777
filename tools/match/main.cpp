// match: plays games between two UCI engines at a given clock, from the built-in openings with
// colours alternating, several at once; an independent referee engine lists the legal moves of
// every position. Prints a line per game and a summary, and adds the games to a PGN file. Exits
// with 0 when every game was played and kept, 1 when a program did not start, the referee left
// games unfinished or an output could not be written, 2 for bad arguments.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "game.h"
#include "openings.h"
#include "pgn.h"

namespace {

using namespace velmorant::match;

// Arguments are parsed into one settings object, the output files are opened, and then every
// slot's programs are started before any thread runs. Each slot gets a thread, and the threads
// draw round numbers from a shared atomic counter until the games run out. A game is played
// without a lock. Its result is then counted, printed and written to the games file under one
// mutex, so the games stand in the order they finish, not by round. Failures after the start are
// gathered rather than ending the program at once, so the summary still appears and the outputs
// are still closed before the exit status is chosen.
constexpr std::string_view USAGE =
    "usage: match --engine1 COMMAND --engine2 COMMAND [options]\n"
    "  --option1 NAME=VALUE   sent to engine 1 as \"setoption\" (repeatable); --option2 likewise\n"
    "  --games N              games to play (default 2); openings repeat after "
    "twice their number\n"
    "  --tc BASE+INC          clock in seconds, for example 10+0.1 (default)\n"
    "  --tolerance MS         how far a side may overrun its clock before it loses (default 50)\n"
    "  --concurrency N        games played at once (default 1)\n"
    "  --referee COMMAND      the engine that lists the legal moves (default stockfish)\n"
    "  --pgn FILE             add the games there as PGN, after the games it holds\n"
    "  --log FILE             write every line sent to and read from the players there\n"
    "                         (emptied first; not the file of --pgn)\n";

constexpr double MICROSECONDS_PER_SECOND = 1e6;
constexpr double MICROSECONDS_PER_MILLISECOND = 1e3;

// The settings go on to every game; the other three fields are used only in this file. An empty
// path means that output was not asked for.
struct Arguments {
    MatchSettings settings;
    int concurrency = 1;
    std::string pgnPath;
    std::string logPath;
};

// The scale turns the given unit into microseconds: "0.1" with 1e6 gives 100000, "50" with 1e3
// gives 50000. The number is left untouched on failure.
bool parseSeconds(std::string_view text, int64_t& microseconds, double scale) {
    const std::string copy(text);
    char* end = nullptr;
    errno = 0;
    const double value = std::strtod(copy.c_str(), &end);
    // The whole text must be a number, so "10s" fails. The negated comparison also turns away NaN,
    // for which every comparison is false. The upper bound keeps the product at 1e13 or less, well
    // inside 64 bits.
    if (copy.empty() || *end != '\0' || errno != 0 || !(value >= 0) || value > 1e7) return false;
    microseconds = std::llround(value * scale);
    return true;
}

// A number too large for a long comes back from strtol as LONG_MAX, so the upper bound refuses it
// too, and the cast to int cannot lose anything.
bool parsePositive(std::string_view text, int& number) {
    const std::string copy(text);
    char* end = nullptr;
    const long value = std::strtol(copy.c_str(), &end, 10);
    if (copy.empty() || *end != '\0' || value < 1 || value > 1000000) return false;
    number = static_cast<int>(value);
    return true;
}

// "10+0.1" gives a base of 10000000 and an increment of 100000 microseconds. Without a plus the
// whole text is the base and the increment stays zero; "10+" is refused because the part after the
// plus is empty. The base must be above zero, the increment need not be.
bool parseTimeControl(std::string_view text, MatchSettings& settings) {
    const size_t plus = text.find('+');
    settings.timeControl = std::string(text);
    settings.increment = 0;
    return parseSeconds(text.substr(0, plus), settings.baseTime, MICROSECONDS_PER_SECOND) &&
           settings.baseTime > 0 &&
           (plus == std::string_view::npos ||
            parseSeconds(text.substr(plus + 1), settings.increment, MICROSECONDS_PER_SECOND));
}

bool parseOption(std::string_view text, EngineSetup& engine) {
    // The split is at the first equals sign, so the value may hold more of them or be empty; only
    // the name must not be empty.
    const size_t equals = text.find('=');
    if (equals == std::string_view::npos || equals == 0) return false;
    engine.options.emplace_back(text.substr(0, equals), text.substr(equals + 1));
    return true;
}

bool parseArguments(int argc, char** argv, Arguments& arguments) {
    MatchSettings& settings = arguments.settings;
    // The defaults are set before the loop so that arguments overwrite them. A repeated argument
    // replaces its earlier value, except for the engine options, which add up.
    settings.games = 2;
    settings.tolerance = 50'000;
    if (!parseTimeControl("10+0.1", settings)) return false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view name = argv[i];
        if (i + 1 >= argc) {
            std::fprintf(stderr, "match: %s needs a value\n", argv[i]);
            return false;
        }
        // Every argument takes a value, so the loop moves on by two. From here argv[i] is the
        // value and argv[i - 1] its name, as the messages below rely on.
        const std::string_view value = argv[++i];
        bool ok = true;
        if (name == "--engine1") {
            settings.engines[0].commandLine = value;
        } else if (name == "--engine2") {
            settings.engines[1].commandLine = value;
        } else if (name == "--option1") {
            ok = parseOption(value, settings.engines[0]);
        } else if (name == "--option2") {
            ok = parseOption(value, settings.engines[1]);
        } else if (name == "--games") {
            ok = parsePositive(value, settings.games);
        } else if (name == "--tc") {
            ok = parseTimeControl(value, settings);
        } else if (name == "--tolerance") {
            ok = parseSeconds(value, settings.tolerance, MICROSECONDS_PER_MILLISECOND);
        } else if (name == "--concurrency") {
            ok = parsePositive(value, arguments.concurrency);
        } else if (name == "--referee") {
            settings.refereeCommand = value;
        } else if (name == "--pgn") {
            arguments.pgnPath = value;
        } else if (name == "--log") {
            arguments.logPath = value;
        } else {
            std::fprintf(stderr, "match: unknown argument %s\n", argv[i - 1]);
            return false;
        }
        if (!ok) {
            std::fprintf(stderr, "match: bad value for %s: %s\n", argv[i - 1], argv[i]);
            return false;
        }
    }
    if (settings.engines[0].commandLine.empty() || settings.engines[1].commandLine.empty()) {
        std::fprintf(stderr, "match: both --engine1 and --engine2 are needed\n");
        return false;
    }
    return true;
}

// Engine 1's results and both engines' faults.
struct Tally {
    int wins = 0;
    int draws = 0;
    int losses = 0;
    int unfinished = 0;
    int timeForfeits[2] = {};
    int illegalMoves[2] = {};
    int crashes[2] = {};
    int64_t leastTimeLeft[2] = {NO_MOVE_MADE, NO_MOVE_MADE};
    std::string names[2];
};

// Translates a record kept by colour into results kept by engine. The caller must hold the report
// lock, since all threads share the tally.
void count(Tally& tally, const GameRecord& record) {
    // Names are stored white first. When engine 1 has black, its name is at index 1 and engine 2's
    // at 0.
    const int engine1Side = record.engine1White ? 0 : 1;
    tally.names[0] = record.names[engine1Side];
    tally.names[1] = record.names[1 - engine1Side];
    if (record.result == "1/2-1/2") {
        ++tally.draws;
    } else if (record.result == "*") {
        // Such a game counts for neither engine and stays out of the score.
        ++tally.unfinished;
    } else if ((record.result == "1-0") == record.engine1White) {
        ++tally.wins;
    } else {
        ++tally.losses;
    }
    for (int engine = 0; engine < 2; ++engine) {
        // An engine that made no move carries the largest 64-bit value, so the minimum ignores it.
        tally.leastTimeLeft[engine] = std::min(tally.leastTimeLeft[engine], record.leastTimeLeft[engine]);
    }
    if (record.faultyEngine == NO_ENGINE) return;
    if (record.ending == Ending::TimeForfeit) ++tally.timeForfeits[record.faultyEngine];
    if (record.ending == Ending::IllegalMove) ++tally.illegalMoves[record.faultyEngine];
    if (record.ending == Ending::Crash) ++tally.crashes[record.faultyEngine];
}

void printGame(const GameRecord& record, int games) {
    std::printf("Game %d/%d: %s - %s  %s  %s  (%s, %zu plies)\n", record.round, games,
                record.names[0].c_str(), record.names[1].c_str(), record.result.c_str(),
                record.detail.c_str(), std::string(openings[record.opening].name).c_str(),
                record.moves.size());
    if (record.faultyEngine != NO_ENGINE) {
        std::printf("  engine %d at FEN %s\n  after: %s\n  then: %s\n", record.faultyEngine + 1,
                    record.lastFen.c_str(), positionCommand(record.moves).c_str(),
                    record.lastCommand.c_str());
    }
    // Output to a pipe or file is buffered in blocks; flushing shows each game as soon as it ends.
    std::fflush(stdout);
}

void printSummary(const Tally& tally) {
    const int played = tally.wins + tally.draws + tally.losses;
    // A draw is half a point: 3 wins, 4 draws and 1 loss give 5 of 8, or 62.5%. The test avoids
    // dividing by zero when no game was finished.
    const double score = played > 0 ? 100.0 * (tally.wins + 0.5 * tally.draws) / played : 0.0;
    std::printf("\nEngine 1 (%s) against engine 2 (%s):\n", tally.names[0].c_str(), tally.names[1].c_str());
    std::printf("  %d wins, %d draws, %d losses in %d games, score %.1f%%\n", tally.wins, tally.draws,
                tally.losses, played, score);
    std::printf("  forfeits on time: engine 1 %d, engine 2 %d\n", tally.timeForfeits[0],
                tally.timeForfeits[1]);
    std::printf("  illegal moves:    engine 1 %d, engine 2 %d\n", tally.illegalMoves[0],
                tally.illegalMoves[1]);
    std::printf("  crashes:          engine 1 %d, engine 2 %d\n", tally.crashes[0], tally.crashes[1]);
    const auto leastLeft = [](int64_t microseconds) {
        // The division drops the fraction towards zero, so an overrun of 300 microseconds shows as
        // 0 ms and one of 1500 as -1 ms.
        return microseconds == NO_MOVE_MADE ? std::string("-") : std::to_string(microseconds / 1000) + " ms";
    };
    std::printf("  least time left after a move, before the increment: engine 1 %s, engine 2 %s\n",
                leastLeft(tally.leastTimeLeft[0]).c_str(), leastLeft(tally.leastTimeLeft[1]).c_str());
    if (tally.unfinished > 0)
        std::printf("  games left unfinished by a referee fault: %d\n", tally.unfinished);
}

// The two files the match writes, opened before any program starts. The games file keeps the games
// it holds; the log is emptied, but only once it is known not to be the games file under another
// name (a link, "./x"), which it would empty. Returns the exit status of a failure, or 0.
int openOutputs(const Arguments& arguments, int& pgn, TrafficLog& log) {
    // The games file is opened first and created if need be, so that the log's file can be
    // compared with it even when neither existed before.
    if (!arguments.pgnPath.empty() && (pgn = openGamesFile(arguments.pgnPath)) < 0) {
        std::perror(("match: " + arguments.pgnPath).c_str());
        return 1;
    }
    if (arguments.logPath.empty()) return 0;
    // Append mode leaves existing contents alone at this point, which opening with "w" would not.
    // The "e" closes the file in programs started later.
    if ((log.file = std::fopen(arguments.logPath.c_str(), "ae")) == nullptr) {
        std::perror(("match: " + arguments.logPath).c_str());
        return 1;
    }
    struct stat logStatus {};
    struct stat pgnStatus {};
    if (fstat(fileno(log.file), &logStatus) != 0) {
        std::perror(("match: " + arguments.logPath).c_str());
        return 1;
    }
    // Device and inode together identify a file whatever path led to it.
    if (pgn >= 0 && fstat(pgn, &pgnStatus) == 0 && pgnStatus.st_dev == logStatus.st_dev &&
        pgnStatus.st_ino == logStatus.st_ino) {
        std::fprintf(stderr, "match: --pgn %s and --log %s name the same file\n", arguments.pgnPath.c_str(),
                     arguments.logPath.c_str());
        return 2;
    }
    // Only a regular file can be emptied; a terminal or pipe given as the log is used as it is.
    if (S_ISREG(logStatus.st_mode) && ftruncate(fileno(log.file), 0) != 0) {
        std::perror(("match: " + arguments.logPath).c_str());
        return 1;
    }
    return 0;
}

// Whether a file the match wrote holds all it was given; says why not.
bool closeOutput(std::FILE* file, const std::string& path) {
    if (file == nullptr) return true;
    // The error flag has to be read before fclose, after which the stream must not be touched.
    // fclose itself writes out what is still buffered, so a full disk may show only there.
    const bool written = std::ferror(file) == 0;
    errno = 0;
    const bool closed = std::fclose(file) == 0;
    if (closed && written) return true;
    // The reason of a failed write is known only when the last one failed.
    std::fprintf(stderr, "match: cannot write %s%s%s\n", path.c_str(), closed ? "" : ": ",
                 closed ? "" : std::strerror(errno));
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    Arguments arguments;
    if (!parseArguments(argc, argv, arguments)) {
        std::fputs(USAGE.data(), stderr);
        return 2;
    }
    // A player that dies makes writes to its pipe fail; that is a crash to record, not the runner's end.
    signal(SIGPIPE, SIG_IGN);

    int pgn = -1;
    TrafficLog log;
    if (const int status = openOutputs(arguments, pgn, log); status != 0) return status;

    const MatchSettings& settings = arguments.settings;
    // The slots keep pointers to this setup, to the settings and to the log, so all three are
    // declared before them and outlive them.
    EngineSetup referee{settings.refereeCommand, {}};
    // More slots than games would start programs with nothing to play: a concurrency of 8 for 2
    // games makes 2 slots.
    std::vector<GameSlot> slots(static_cast<size_t>(std::min(arguments.concurrency, settings.games)));
    for (GameSlot& slot : slots) {
        for (int i = 0; i < 2; ++i) {
            slot.players[i].setup = &settings.engines[i];
            slot.players[i].name = settings.engines[i].commandLine;
            slot.players[i].log = &log;
            slot.players[i].label = i == 0 ? "engine1" : "engine2";
        }
        slot.referee.setup = &referee;
        slot.referee.label = "referee";
    }
    const auto quitSlots = [&slots]() {
        for (GameSlot& slot : slots)
            quitSlot(slot);
    };
    // Every program of every slot answers before the first game, or no game is played: one that
    // never started is no player to score a forfeit against, and a missing referee judges nothing.
    for (GameSlot& slot : slots) {
        std::string error;
        if (!startSlot(slot, error)) {
            std::fprintf(stderr, "match: %s\n", error.c_str());
            quitSlots();
            closeOutput(log.file, arguments.logPath);
            return 1;
        }
    }
    // Done only after every program has started, so a match that fails to start adds no text to
    // the games file.
    if (pgn >= 0 && !separateFromEarlierGames(pgn)) {
        std::perror(("match: " + arguments.pgnPath).c_str());
        quitSlots();
        return 1;
    }

    std::atomic<int> nextRound{1};
    std::mutex reportLock;
    Tally tally;
    bool pgnFailed = false;
    const auto playSlot = [&](GameSlot& slot) {
        // Each increment hands a round to exactly one thread. A thread that draws a number above
        // the last round stops.
        for (int round = nextRound++; round <= settings.games; round = nextRound++) {
            const GameRecord record = playGame(slot, settings, round);
            const std::lock_guard guard(reportLock);
            count(tally, record);
            printGame(record, settings.games);
            // Games that cannot be kept are not played: the match ends after those already begun.
            if (pgn >= 0 && !pgnFailed && !addToGamesFile(pgn, formatPgn(record, settings))) {
                std::fprintf(stderr, "match: cannot write %s: %s\n", arguments.pgnPath.c_str(),
                             std::strerror(errno));
                pgnFailed = true;
                // Later draws all exceed the last round. Games still being played are counted and
                // printed when they end, but no longer written.
                nextRound = settings.games + 1;
            }
        }
        // Each thread ends its own programs once it has no more rounds, while other slots may
        // still be playing.
        quitSlot(slot);
    };
    std::vector<std::thread> threads;
    threads.reserve(slots.size());
    for (GameSlot& slot : slots)
        threads.emplace_back(playSlot, std::ref(slot));
    // After the joins no other thread touches the tally or the failure flag, so they are read
    // below without the lock.
    for (std::thread& thread : threads)
        thread.join();

    printSummary(tally);
    bool failed = pgnFailed;
    if (tally.unfinished > 0) {
        std::fprintf(stderr, "match: %d of %d games left unfinished by a referee fault\n", tally.unfinished,
                     settings.games);
        failed = true;
    }
    // Some file systems report a failed write only on closing. After an earlier failure the
    // message has already been printed.
    if (pgn >= 0 && close(pgn) != 0 && !pgnFailed) {
        std::fprintf(stderr, "match: cannot write %s: %s\n", arguments.pgnPath.c_str(), std::strerror(errno));
        failed = true;
    }
    // The call stands before the "or" so that the log is closed even when something has already
    // failed.
    failed = !closeOutput(log.file, arguments.logPath) || failed;
    // The summary is the match's result: a summary cut short (a full disk) is no success either.
    failed = !closeOutput(stdout, "standard output") || failed;
    return failed ? 1 : 0;
}
