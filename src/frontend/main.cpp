// The program's entry: UCI mode under a chess interface by default, or the batch steps that the
// command line asks for.
#include "common/commandline.h"
#include "common/messages.h"
#include "frontend/batch/batchfiles.h"
#include "frontend/batch/book.h"
#include "frontend/batch/moduletests.h"
#include "frontend/batch/testsuite.h"
#include "frontend/floatingpoint.h"
#include "frontend/startup.h"
#include "frontend/switches.h"
#include "frontend/uci/uciloop.h"

int main(int argumentCount, char** arguments) {
    using namespace velmorant;
    setFloatingPointMode();
    parseCommandLine(argumentCount, arguments, commandLine);
    // Before start-up empties the log: a batch run may neither destroy a file it was given to read
    // nor read one that it made itself.
    if (!commandLine.uciMode && refuseUnfitInputs(commandLine) != 0) return -1;
    initializeModules();
    if (commandLine.uciMode) {
        runUciLoop();
        return 0;
    }
    if (commandLine.moduleTest && runModuleTests() != 0) {
        printMessage("\n##### Moduletest failed! #####\n");
        return -1;
    }
    // A suite whose file cannot be opened fails the batch run; unsolved positions only lower its count.
    if (commandLine.testFile != nullptr && runTestSuite(commandLine.testFile) != 0) return -1;
    if (commandLine.bookFile != nullptr && runBookBuilder(bookWriter, commandLine.bookFile) != 0) return -1;
    printMessage("Main thread terminated.\n");
    return 0;
}
