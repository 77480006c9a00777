// A PGN file opened for reading games by number. Opening it reads the file once to find where each
// game begins; a game is then read from its offset whenever it is asked for, so a large file is never
// held in memory. A file that cannot go back to an offset (a pipe, a terminal, a character device)
// is copied as it comes into a temporary file without a name, and its games are read from there.
//
// A game that cannot be read is told by its number and tags: one whose start position cannot be
// set up is skipped, and one whose move text cannot be read halts the run (see pgntext.h).
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "frontend/games/game.h"

namespace velmorant {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

struct PgnFile {
    // Where game n begins is element n - 1 (games count from 1); element gameCount holds the file
    // size + 1, so that every game ends one byte before the next one's offset.
    std::vector<uint64_t> gameOffsets;
    int64_t gameCount = 0;
    std::unique_ptr<std::FILE, FileCloser> file;
    std::string fileName;  // for the messages that name a game
    int errorNumber = 0;   // why the file could not be opened or read, as errno gives it
};

// Opens the file and indexes it: 0, or -1 when it cannot be opened or read as a file (a directory
// cannot), or a file that cannot seek cannot be copied; errorNumber then says why.
int openPgnFile(PgnFile& pgn, const char* fileName);
// "'name': reason" for a file that openPgnFile refused.
std::string describeOpenFailure(const PgnFile& pgn);
// A game begins at a '[' that starts a line (at the start of the file, after a blank line, or after
// the move text of the game before), outside comments, escape lines and the tag lines of a game.
// A byte-order mark at the start of the file is no part of the first game. Returns 0, or -1 when
// the file could not be read to its end.
int indexPgnFile(PgnFile& pgn);
// The text of game n, trimmed; nothing for a number outside 1 to gameCount or a failed read.
std::optional<std::string> readGameText(PgnFile& pgn, int64_t n);
// Game n with its tags and moves; null for a number outside 1 to gameCount, and, with a message that
// names the game, for one that cannot be read or whose start position cannot be set up. Move text
// that cannot be read halts the program after a message (exit status 255).
std::unique_ptr<Game> loadGame(PgnFile& pgn, int64_t n);
// "game 3 of 'games.pgn' (White "A", Black "B", Event "E")": the tags that tell games apart.
std::string describeGame(const PgnFile& pgn, int64_t n, const Game& game);
void closePgnFile(PgnFile& pgn);

}  // namespace velmorant
