#include "fuzzsupport.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "common/commandline.h"
#include "common/messages.h"
#include "frontend/floatingpoint.h"
#include "frontend/startup.h"

namespace velmorant::fuzzing {

const std::string& scratchDirectory() {
    // Kept to the very end of the process, for the exit handler that removes the directory.
    static const std::string* const directory = [] {
        const std::filesystem::path path =
            std::filesystem::temp_directory_path() / ("velmorant-fuzz-" + std::to_string(getpid()));
        std::filesystem::create_directories(path);
        std::atexit([] { std::filesystem::remove_all(scratchDirectory()); });
        return new std::string(path.string());
    }();
    return *directory;
}

void initializeEngineOnce() {
    static const bool initialized = [] {
        // The log file is written in the working directory.
        if (chdir(scratchDirectory().c_str()) != 0) std::abort();
        // The fuzzer reports on standard error; the engine's replies to the interface are not read.
        if (std::freopen("/dev/null", "w", stdout) == nullptr) std::abort();
        setFloatingPointMode();
        commandLine.uciMode = true;
        initializeModules();
        return true;
    }();
    (void)initialized;
}

std::string writeScratchFile(const std::string& name, const char* data, size_t size) {
    const std::string path = scratchDirectory() + "/" + name;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr || std::fwrite(data, 1, size, file) != size || std::fclose(file) != 0) std::abort();
    return path;
}

}  // namespace velmorant::fuzzing
