// datacheck KIND ARGS...: compares rows computed elsewhere with what the engine computes.
#include <cstdio>
#include <string_view>

#include "frontend/startup.h"
#include "kinds.h"

namespace {

using namespace velmorant::datacheck;

// One row per kind of data: its name, its arguments as shown in the usage, its argument count and
// the function that checks it.
struct Kind {
    std::string_view name;
    std::string_view arguments;
    int argumentCount;
    int (*run)(char** arguments);
};

constexpr Kind kinds[] = {
    {"perft", "FILE", 1, runPerft},   {"eval", "FILE", 1, runEval},
    {"index", "FILE", 1, runIndex},   {"distance", "DIR FILE", 2, runDistance},
    {"search", "FILE", 1, runSearch},
};

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 2) {
        for (const Kind& kind : kinds) {
            if (kind.name == argv[1] && argc == 2 + kind.argumentCount) {
                velmorant::initializeModules();
                return kind.run(argv + 2);
            }
        }
    }
    std::fprintf(stderr, "usage:\n");
    for (const Kind& kind : kinds) {
        std::fprintf(stderr, "  datacheck %.*s %.*s\n", static_cast<int>(kind.name.size()), kind.name.data(),
                     static_cast<int>(kind.arguments.size()), kind.arguments.data());
    }
    return 2;
}
