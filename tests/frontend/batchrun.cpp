/*
 * Runs the engine as a child process to its end, then gathers its output, exit status and log.
 */
#include "batchrun.h"

#include <algorithm>

#include "engineprocess.h"
#include "scratchdirectory.h"

namespace velmorant::testing {

bool BatchRun::hasLine(const std::string& line) const {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

BatchRun runBatch(const std::filesystem::path& workingDirectory, const std::vector<std::string>& arguments) {
    EngineProcess engine(workingDirectory, arguments);
    BatchRun run;
    // Status stays -1 here, which matches neither 0 nor 255.
    if (!engine.started()) return run;
    engine.closeInput();
    // Drained before the wait, since a child blocked on a full pipe would never exit.
    run.lines = engine.readToEnd();
    run.status = engine.waitForExit();
    run.errors = engine.errorOutput();
    run.log = textOf(workingDirectory / "velmorant.log");
    return run;
}

}  // namespace velmorant::testing
