#!/usr/bin/env python3
"""The stream fuzzer: drives the engine binary the way a chess interface does, with "go", "stop",
"ponderhit", "setoption", "position" and "isready" at random moments, and referees what comes back:
exactly one "bestmove" for each "go" and one "readyok" for each "isready", every best move, ponder
move and principal variation legal in the position of its search, a clean exit after "quit" and
nothing on standard error. A conversation ends with "stop" and "isready" and waits for every
answer; one run of the engine holds several, until one fails, and a failed run is written whole,
with the time of each line, to the failure directory.

    streamfuzz.py ENGINE [--conversations N] [--per-engine K] [--jobs J] [--seed S] [--ponder SHARE]
                         [--failures DIR]
"""

import argparse
import concurrent.futures
import os
import queue
import random
import re
import subprocess
import sys
import tempfile
import threading
import time

from referee import INITIAL_FEN, Position

# A search that was asked to stop must answer within this, even under the sanitizers.
ANSWER_TIMEOUT_S = 60
SANITIZER_OPTIONS = {
    "ASAN_OPTIONS": "halt_on_error=1:detect_leaks=1:allocator_may_return_null=1",
    "UBSAN_OPTIONS": "halt_on_error=1:print_stacktrace=1",
}

# Positions with something to think about: castling both ways, en passant, promotions, mates in
# one and stalemates, and bare kings.
FENS = [
    INITIAL_FEN,
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
    "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
    "8/8/1R5p/q5pk/PR3pP1/7P/8/7K b - g3 0 1",
    "6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1",
    "7k/5Q2/6K1/8/8/8/8/8 b - - 0 1",
    "7k/8/6QK/8/8/8/8/8 b - - 0 1",
    "8/P7/8/8/8/8/7p/K6k w - - 0 1",
    "4k3/8/8/8/8/8/8/4K3 w - - 0 1",
    "8/8/8/8/8/k7/8/K7 w - - 99 80",
    "4k3/4p3/8/8/8/8/4P3/4K3 w - - 0 1",
    # A mate on the hundredth half-move, which ends the game before the fifty-move claim.
    "4k3/8/4K3/8/8/8/8/7R w - - 100 80",
    # A stop in the first iteration must still answer a sound move: here not the queen's loss.
    "rnb1kbnr/pppp1ppp/8/4p3/3qP3/2N5/PPPP1PPP/R1BQKBNR b KQkq - 0 3",
    # So many captures that the first iteration alone takes minutes: the clock must end it. A "stop",
    # a node limit or a depth lets the first iteration end, by design, so these positions get clocked
    # searches only, and no random moves, which may make even the first root move's search long.
    "rr4k1/rrrrrrrr/8/8/8/8/RRRRRRRR/RR4K1 w - - 0 1",
    "1q4k1/qqqqqqqq/8/8/8/8/QQQQQQQQ/1Q4K1 w - - 0 1",
    # Endings of the tables the conversations register.
    "8/8/8/4k3/8/8/8/KQ6 w - - 0 1",
    "8/8/8/4k3/8/8/3K4/7R b - - 0 1",
]
HEAVY_PIECE_LIMIT = 5


def is_heavy(fen):
    """More than five queens and rooks for a side."""
    board = fen.split()[0]
    return sum(board.count(c) for c in "QR") > HEAVY_PIECE_LIMIT or \
        sum(board.count(c) for c in "qr") > HEAVY_PIECE_LIMIT


BAD_FENS = ["8/8/8 w - - 0 1", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR x KQkq - 0 1", "garbage"]
# The words of an "info" line that end its principal variation.
INFO_WORDS = {"depth", "seldepth", "time", "nodes", "pv", "multipv", "score", "cp", "mate", "lowerbound",
              "upperbound", "currmove", "currmovenumber", "hashfull", "nps", "tbhits", "sbhits", "cpuload",
              "string", "refutation", "currline"}
OPTIONS = [
    "setoption name Hash value {}".format,
    "setoption name Number Of Threads value {}".format,
    # Extra blanks around a name are still its words.
    "setoption name  Hash  value {}".format,
    "setoption name NalimovCache value {}".format,
]
# The sound tables of the repository, found beside this script.
TABLES = os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "tables")
# "hashfull" is a share in thousandths.
HASHFULL_MOST = 1000


class Conversation:
    def __init__(self, engine, rng, directory, ponder_share):
        self.rng = rng
        self.ponder_share = ponder_share
        self.transcript = []
        self.start = time.monotonic()
        self.lines = queue.Queue()
        self.process = subprocess.Popen(
            [engine], stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
            cwd=directory, env={**os.environ, **SANITIZER_OPTIONS}, bufsize=1)
        self.stderr = []
        threading.Thread(target=self.read_output, daemon=True).start()
        threading.Thread(target=lambda: self.stderr.extend(self.process.stderr), daemon=True).start()
        self.position = Position()
        self.valid = True
        # The position has so many heavy pieces that it gets clocked searches only.
        self.heavy = False
        self.searches = []  # the positions of the searches sent a "go" and not yet answered
        self.gos = self.bestmoves = self.isreadys = self.readyoks = self.stops = 0
        # A "go ponder" was sent and neither "ponderhit", "stop" nor another "go" since.
        self.pondering = False
        # The last "go" was "infinite" or "ponder", and no "stop" or "ponderhit" has released it: its
        # "bestmove" must wait, even when the search has ended by itself.
        self.held = False
        self.junk = self.table_junk(directory)
        self.faults = []
        # Set by a fault after which answers can no longer be paired with their searches.
        self.lost = False

    @staticmethod
    def table_junk(directory):
        """A folder of things by the names of table files that are none: a folder, a named pipe."""
        junk = os.path.join(directory, "junk")
        os.makedirs(os.path.join(junk, "krk.nbw"))
        os.mkfifo(os.path.join(junk, "kqk.nbw.emd"))
        return junk

    def read_output(self):
        for line in self.process.stdout:
            self.lines.put(line.rstrip("\n"))
        self.lines.put(None)

    def note(self, direction, text):
        self.transcript.append("%8.3f %s %s" % (time.monotonic() - self.start, direction, text))

    def send(self, text):
        self.note(">", text)
        try:
            self.process.stdin.write(text + "\n")
            self.process.stdin.flush()
        except BrokenPipeError:
            self.fault("the engine closed its input")

    def fault(self, text):
        if text not in self.faults:
            self.faults.append(text)

    def check_line(self, line):
        words = line.split()
        if not words:
            return
        if words[0] == "readyok":
            self.readyoks += 1
            # A "stop" that finds no search to end answers "readyok" as well.
            if self.readyoks > self.isreadys + self.stops:
                self.fault("readyok without isready")
        elif words[0] == "bestmove":
            self.bestmoves += 1
            if not self.searches:
                self.fault("bestmove without go: " + line)
                self.lost = True
                return
            if self.held and len(self.searches) == 1:
                self.fault("bestmove before stop or ponderhit: " + line)
            position = self.searches.pop(0)
            self.check_best_move(position, words)
        elif words[0] == "info" and "hashfull" in words[:-1] and int(words[words.index("hashfull") + 1]) > HASHFULL_MOST:
            self.fault("hashfull above %d: %s" % (HASHFULL_MOST, line))
        elif words[0] == "info" and "pv" in words and self.searches:
            position = self.searches[0]
            if position is not None:
                pv = words[words.index("pv") + 1:]
                pv = pv[:next((n for n, word in enumerate(pv) if word in INFO_WORDS), len(pv))]
                if not pv:
                    where = "" if position.legal_moves() else " in a position without moves"
                    self.fault("info with an empty pv%s: %s" % (where, line))
                self.check_line_of_moves(position, pv, "pv", line)

    def check_best_move(self, position, words):
        move = words[1] if len(words) > 1 else ""
        if position is None:
            # The position could not be read: nothing can be searched.
            if move != "0000":
                self.fault("a move for an unreadable position: " + " ".join(words))
            return
        legal = position.legal_moves()
        if move == "0000":
            if legal:
                self.fault("bestmove 0000 with legal moves: " + " ".join(words))
            return
        line = [move] + (words[3:4] if len(words) >= 4 and words[2] == "ponder" else [])
        self.check_line_of_moves(position, line, "bestmove", " ".join(words))

    def check_line_of_moves(self, position, moves, what, line):
        for move in moves:
            if move not in position.legal_moves():
                self.fault("illegal %s move %s: %s" % (what, move, line))
                return
            position = position.play(move)

    def drain(self, wait=0.0):
        deadline = time.monotonic() + wait
        while True:
            try:
                line = self.lines.get(timeout=max(0.0, deadline - time.monotonic()))
            except queue.Empty:
                return True
            if line is None:
                return False
            self.note("<", line)
            self.check_line(line)

    def wait_for(self, condition):
        deadline = time.monotonic() + ANSWER_TIMEOUT_S
        while not condition():
            left = deadline - time.monotonic()
            if left <= 0:
                return False
            try:
                line = self.lines.get(timeout=left)
            except queue.Empty:
                return False
            if line is None:
                return condition()
            self.note("<", line)
            self.check_line(line)
        return True

    def set_position(self):
        rng = self.rng
        if rng.random() < 0.05:
            self.send("position fen " + rng.choice(BAD_FENS))
            self.valid = False
            return
        fen = rng.choice(FENS)
        position = Position(fen)
        moves = []
        self.heavy = is_heavy(fen)
        for _ in range(0 if self.heavy else rng.randrange(0, 12)):
            legal = position.legal_moves()
            if not legal:
                break
            move = rng.choice(legal)
            moves.append(move)
            position = position.play(move)
        # EPD lines and many scripts give a FEN without its move counters, or with the clock alone.
        sent = " ".join(fen.split()[: rng.choice((4, 5))]) if rng.random() < 0.1 else fen
        command = "position startpos" if fen == INITIAL_FEN and rng.random() < 0.5 else "position fen " + sent
        self.send(command + (" moves " + " ".join(moves) if moves else ""))
        self.position, self.valid = position, True

    def go(self):
        rng = self.rng
        kind = rng.randrange(9)
        if kind == 6:
            command = "go mate %d" % rng.randrange(1, 3)
        elif kind == 7:
            # Several limits in one line: whichever comes first ends the search.
            command = rng.choice([
                "go wtime %d btime %d depth 40" % (rng.randrange(10, 2000), rng.randrange(10, 2000)),
                "go depth 40 movetime %d" % rng.randrange(1, 500),
                "go nodes 1000000000 movetime %d" % rng.randrange(1, 300)])
        elif kind == 8:
            command = "go wtime %d btime %d" % (rng.choice([1, 50, 1000]), rng.choice([1, 50, 1000]))
        elif kind == 0:
            command = "go depth %d" % rng.randrange(1, 7)
        elif kind == 1:
            command = "go nodes %d" % rng.randrange(1, 30000)
        elif kind == 2:
            command = "go movetime %d" % rng.randrange(1, 200)
        elif kind == 3:
            command = "go infinite"
        else:
            command = "go wtime %d btime %d winc %d binc %d" % (
                rng.randrange(10, 5000), rng.randrange(10, 5000), rng.randrange(0, 100), rng.randrange(0, 100))
            if rng.random() < 0.3:
                command += " movestogo %d" % rng.randrange(1, 40)
        if self.heavy and self.valid:
            command = rng.choice(["go wtime %d btime %d" % (rng.randrange(10, 3000), rng.randrange(10, 3000)),
                                  "go movetime %d" % rng.randrange(1, 500),
                                  "go depth 40 movetime %d" % rng.randrange(1, 500)])
            kind = 2
        # A ponder search may also be started on a position the engine could not read.
        elif kind not in (3, 6) and rng.random() < self.ponder_share:
            command = command.replace("go", "go ponder", 1)
        self.pondering = " ponder" in command
        self.held = self.pondering or kind == 3
        self.gos += 1
        self.searches.append(self.position if self.valid else None)
        self.send(command)
        # Now and then the stop comes at once, before the first iteration can have ended.
        if rng.random() < 0.1:
            self.stop()
        # Under the sanitizers the first root move of such a position alone takes seconds, which the
        # clock must wait for: its answer is awaited, so that no queue of them outlasts the limit.
        if self.heavy and self.valid:
            if not self.wait_for(lambda: self.bestmoves >= self.gos):
                self.fault("no answer within %d s to a clocked search of many heavy pieces" % ANSWER_TIMEOUT_S)

    def stop(self):
        self.pondering = self.held = False
        self.stops += 1
        self.send("stop")

    def act(self):
        rng = self.rng
        choice = rng.random()
        if choice < 0.2:
            self.set_position()
        elif choice < 0.45:
            self.go()
        elif choice < 0.6:
            self.stop()
        elif choice < 0.7:
            # A "ponderhit" without a ponder search sends the last "bestmove" once more, as the
            # protocol's older form has it; the referee counts one per "go", so it sends none then.
            if self.pondering:
                self.pondering = self.held = False
                self.send("ponderhit")
        elif choice < 0.8:
            self.isreadys += 1
            self.send("isready")
        elif choice < 0.85:
            self.send("ucinewgame")
        elif choice < 0.88:
            self.send(rng.choice(OPTIONS)(rng.randrange(1, 9) if rng.random() < 0.5 else 8 * rng.randrange(1, 5)))
        elif choice < 0.9:
            # The tables, behind a folder of things that only bear their names.
            self.send("setoption name NalimovPath value " + rng.choice([TABLES, self.junk + "," + TABLES]))
        elif choice < 0.93:
            self.send("uci")
        elif choice < 0.96:
            # A bare "position" sets up the initial position.
            self.send("position")
            self.position, self.valid, self.heavy = Position(), True, False
        else:
            self.send(rng.choice(["", "xyzzy", "go{ }", "setoption name", "debug on"]))

    def converse(self, commands):
        """One conversation: the commands, then "stop" and "isready" and every answer awaited."""
        for _ in range(commands):
            self.act()
            if not self.drain(self.rng.choice([0, 0, 0.001, 0.005, 0.02, 0.1])):
                self.fault("the engine ended before quit")
                self.lost = True
                return
        self.stop()
        self.isreadys += 1
        self.send("isready")
        if not self.wait_for(lambda: self.readyoks >= self.isreadys and self.bestmoves >= self.gos):
            self.fault("no answer within %d s: %d of %d bestmove, %d of %d readyok" % (
                ANSWER_TIMEOUT_S, self.bestmoves, self.gos, self.readyoks, self.isreadys))
            self.lost = True
        self.check_counts()

    def check_counts(self):
        if self.bestmoves != self.gos:
            self.fault("%d bestmove for %d go" % (self.bestmoves, self.gos))
            self.lost = True
        if not self.isreadys <= self.readyoks <= self.isreadys + self.stops:
            self.fault("%d readyok for %d isready" % (self.readyoks, self.isreadys))

    def quit(self):
        self.send("quit")
        try:
            status = self.process.wait(timeout=ANSWER_TIMEOUT_S)
        except subprocess.TimeoutExpired:
            self.fault("still running %d s after quit" % ANSWER_TIMEOUT_S)
            self.process.kill()
            status = self.process.wait()
        self.drain(0.2)
        if status != 0:
            self.fault("exit status %d" % status)
        self.check_counts()
        if self.stderr:
            self.fault("standard error: " + "".join(self.stderr[:3]).strip()[:300])


def run_engine(engine, seed, conversations, commands, failures, ponder_share):
    """Conversations with one run of the engine, "ucinewgame" between them, until one loses the
    pairing of answers and searches: what follows would be refereed against the wrong searches."""
    rng = random.Random(seed)
    held = 0
    with tempfile.TemporaryDirectory() as directory:
        session = Conversation(engine, rng, directory, ponder_share)
        while held < conversations and not session.lost:
            if held:
                session.send("ucinewgame")
            session.converse(rng.randrange(1, commands + 1))
            held += 1
        session.quit()
    if session.faults:
        os.makedirs(failures, exist_ok=True)
        with open(os.path.join(failures, "engine-run-%d.txt" % seed), "w") as out:
            out.write("\n".join(["# " + f for f in session.faults] + session.transcript + session.stderr) + "\n")
    sent = sum(1 for line in session.transcript if line.split()[1] == ">")
    return seed, held, session.faults, sent, session.gos


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("engine")
    parser.add_argument("--conversations", type=int, default=100)
    parser.add_argument("--commands", type=int, default=30, help="commands per conversation at most")
    parser.add_argument("--per-engine", type=int, default=10, help="conversations per run of the engine")
    parser.add_argument("--jobs", type=int, default=2)
    parser.add_argument("--ponder", type=float, default=0.25, help="share of searches started with ponder")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--failures", default="stream-failures")
    arguments = parser.parse_args()
    engine = os.path.abspath(arguments.engine)
    failed = lines = gos = held = 0
    kinds = {}
    runs = -(-arguments.conversations // arguments.per_engine)
    with concurrent.futures.ThreadPoolExecutor(arguments.jobs) as pool:
        jobs = [pool.submit(run_engine, engine, arguments.seed + n, arguments.per_engine, arguments.commands,
                            arguments.failures, arguments.ponder) for n in range(runs)]
        for job in concurrent.futures.as_completed(jobs):
            seed, conversations, faults, sent, searches = job.result()
            held += conversations
            lines += sent
            gos += searches
            if faults:
                failed += 1
                for fault in faults:
                    kind = re.sub(r"\d+", "N", fault.split(":")[0])
                    kinds[kind] = kinds.get(kind, 0) + 1
                print("engine run %d: %s" % (seed, "; ".join(faults)), flush=True)
            else:
                print("engine run %d: %d conversations, %d lines, %d go, no fault" % (seed, conversations, sent, searches),
                      flush=True)
    print("%d conversations in %d runs of the engine, %d lines sent, %d go, %d failed" % (
        held, runs, lines, gos, failed))
    for kind, count in sorted(kinds.items(), key=lambda item: -item[1]):
        print("  %5d  %s" % (count, kind))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
