// A PGN file opened for reading games by number. Opening it reads the file once to find where each
// game begins; a game is then read from its offset whenever it is asked for, so a large file is never
// held in memory.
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
};

// Opens the file and indexes it: 0, or -1 when it cannot be opened.
int openPgnFile(PgnFile& pgn, const char* fileName);
// A game begins at a '[' that stands at the start of the file or after a blank line, outside brace
// comments.
void indexPgnFile(PgnFile& pgn);
// The text of game n, trimmed; nothing for a number outside 1 to gameCount or a failed read.
std::optional<std::string> readGameText(PgnFile& pgn, int64_t n);
// Game n with its tags and moves; null when it cannot be read.
std::unique_ptr<Game> loadGame(PgnFile& pgn, int64_t n);
void closePgnFile(PgnFile& pgn);

}  // namespace velmorant
