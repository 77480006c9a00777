// The module self tests of "-m": each module's own exercise on fixed positions, texts and move
// sequences, run one module after the other in a fixed order, with a line for each module that
// passed. The exercises look for crashes and for what the sanitizer builds catch; they compare no
// results. Only the Test module's test can fail: it runs the test suite "moduletest.pgn" from the
// working directory, which may be missing.
#pragma once

namespace velmorant {

// The suite of the Test module's test and the game of the Pgn module's round trip.
inline constexpr const char* MODULE_TEST_PGN_FILE = "moduletest.pgn";

// 0 when every module passed; −1 at the first test that failed, before its module's report.
int runModuleTests();

void reportModuleTested(const char* moduleName);

// One test per module that has one; each returns 0 for success.
int testIo();
int testTools();
int testPosition();
int testFen();
int testHash();
int testPgn();
int testEvaluation();
int testTablebase();
int testTestModule();

}  // namespace velmorant
