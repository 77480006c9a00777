// Table files as the engine finds and reads them: registration of plain and compressed files,
// the messages and exit status of broken ones, reads that fail at probe time, the block cache and
// the value scale. The tables are solved and compressed here, by the project's own tools.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "board/fen.h"
#include "board/position.h"
#include "common/commandline.h"
#include "tablebase/cache.h"
#include "tablebase/probe.h"
#include "tablebase/registration.h"

// Huge cache requests must fail as allocations, not stop the sanitized test.
extern "C" const char* __asan_default_options() {
    return "allocator_may_return_null=1";
}

namespace velmorant {
namespace {

namespace fs = std::filesystem;

constexpr int KPK = 1;
constexpr int KRK = 4;
constexpr uint64_t kpkWhiteEntries = 81664;
// A six-men table whose white-to-move half is stored as two whole extents and a rest.
constexpr int KQNKRN = 190;
constexpr uint64_t kqnkrnWhiteEntries = 5167040640;
constexpr uint64_t extentEntries = uint64_t{1} << 31;

const std::string binaryDir = VELMORANT_BINARY_DIR;

// The file the white-to-move half of an unsplit table was registered under, if any.
std::optional<std::string> registeredPath(int id) {
    const TablebaseRegistration* table = findTablebaseRegistration(id);
    return table != nullptr ? table->path[0][0] : std::nullopt;
}

int exitStatusOf(int status) {
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct CommandRun {
    int status;
    std::string output;
};

CommandRun runCommand(const std::string& command) {
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    std::string output;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        output.append(buffer, n);
    return {exitStatusOf(pclose(pipe)), output};
}

class TableFiles : public ::testing::Test {
  protected:
    static fs::path root;

    static void SetUpTestSuite() {
        root = fs::temp_directory_path() / ("velmorant-table-files-" + std::to_string(getpid()));
        fs::remove_all(root);
        fs::create_directories(root / "plain");
        fs::create_directories(root / "compressed");
        ASSERT_EQ(runCommand(binaryDir + "/tbsolve " + (root / "plain").string() + " kpk krk").status, 0);
        for (const char* name : {"kpk.nbw", "kpk.nbb", "krk.nbw", "krk.nbb"}) {
            ASSERT_EQ(encode("", root / "plain" / name, root / "compressed" / (std::string(name) + ".emd")),
                      0);
        }
    }

    static void TearDownTestSuite() {
        initTablebases((root / "missing").string());
        fs::remove_all(root);
    }

    static int encode(const std::string& switches, const fs::path& plain, const fs::path& compressed) {
        return runCommand(binaryDir + "/tbencode " + switches + " " + plain.string() + " " +
                          compressed.string())
            .status;
    }

    // A directory holding one file, the white-to-move king-and-pawn table under the given name.
    static fs::path directoryWith(const std::string& directory, const std::string& switches,
                                  const std::string& name) {
        const fs::path path = root / directory;
        fs::create_directories(path);
        if (name.size() > 7 && name.find("emd") != std::string::npos) {
            EXPECT_EQ(encode(switches, root / "plain" / "kpk.nbw", path / name), 0);
        } else {
            fs::copy_file(root / "plain" / "kpk.nbw", path / name, fs::copy_options::overwrite_existing);
        }
        return path;
    }

    static std::vector<int> readAllValues(int id, int side, uint64_t count) {
        std::vector<int> values;
        const ProbeLockGuard guard;
        for (uint64_t index = 0; index < count; ++index)
            values.push_back(readTableValue(id, side, index));
        return values;
    }

    // Registers the directory's tables, which must be found, and returns what registration wrote to
    // the log: outside UCI mode its lines are printed, and standard output is captured.
    static std::string registerLogged(const fs::path& directory) {
        const bool uciMode = commandLine.uciMode;
        commandLine.uciMode = false;
        ::testing::internal::CaptureStdout();
        EXPECT_EQ(initTablebases(directory.string()), 0) << directory;
        const std::string log = ::testing::internal::GetCapturedStdout();
        commandLine.uciMode = uciMode;
        return log;
    }

    struct LoggedRead {
        std::vector<int> values;
        std::string log;
    };

    // The same, with what the reads write to the log: outside UCI mode the log's lines are also
    // printed, and standard output is captured.
    static LoggedRead readAllValuesLogged(int id, int side, uint64_t count) {
        const bool uciMode = commandLine.uciMode;
        commandLine.uciMode = false;
        ::testing::internal::CaptureStdout();
        LoggedRead read{readAllValues(id, side, count), ""};
        read.log = ::testing::internal::GetCapturedStdout();
        commandLine.uciMode = uciMode;
        return read;
    }
};

fs::path TableFiles::root;

// The independent encoder's file uses every kind of block and code; read through registration and
// the cache it must give, index by index, the values of the table solved here.
TEST_F(TableFiles, IndependentKpkReadsLikeTheSolvedTable) {
    ASSERT_EQ(initTablebases((root / "plain").string()), 0);
    const std::vector<int> solved = readAllValues(KPK, 0, kpkWhiteEntries);
    const fs::path independent = root / "independent";
    fs::create_directories(independent);
    fs::copy_file(fs::path(VELMORANT_TEST_DATA) / "kpk.nbw.emd", independent / "kpk.nbw.emd",
                  fs::copy_options::overwrite_existing);
    ASSERT_EQ(initTablebases(independent.string()), 0);
    EXPECT_TRUE(readAllValues(KPK, 0, kpkWhiteEntries) == solved);
    EXPECT_FALSE(isTableRegistered(KPK, 1));
}

// Plain and compressed forms of both halves read alike, also through a cache of two entries,
// where reads in a scattered order evict blocks of both halves all the time.
TEST_F(TableFiles, CompressedTablesReadLikePlainOnesInAnyCacheSize) {
    constexpr uint64_t whiteEntries = 27030;
    constexpr uint64_t blackEntries = 28644;
    ASSERT_EQ(initTablebases((root / "plain").string()), 0);
    const std::vector<int> white = readAllValues(KRK, 0, whiteEntries);
    const std::vector<int> black = readAllValues(KRK, 1, blackEntries);
    ASSERT_EQ(initTablebases((root / "compressed").string()), 0);
    EXPECT_TRUE(readAllValues(KRK, 0, whiteEntries) == white);
    EXPECT_TRUE(readAllValues(KRK, 1, blackEntries) == black);

    constexpr size_t entryBytes = sizeof(TablebaseCacheEntry) + TABLEBASE_CACHE_DATA_SIZE;
    std::vector<uint8_t> twoEntries(2 * entryBytes);
    {
        const ProbeLockGuard guard;
        ASSERT_TRUE(installTablebaseCache(twoEntries.data(), twoEntries.size()));
        ASSERT_EQ(tablebaseCacheEntryCount, 2u);
        int differences = 0;
        for (uint64_t step = 0; step < whiteEntries; ++step) {
            const uint64_t index = step * 7919 % whiteEntries;
            differences += readTableValue(KRK, 0, index) != white[index];
            differences += readTableValue(KRK, 1, index) != black[index];
        }
        EXPECT_EQ(differences, 0);
    }
    ASSERT_EQ(setTablebaseCacheSize(1), 0);
    EXPECT_EQ(tablebaseCacheEntryCount, 1048576 / entryBytes);
    EXPECT_EQ(setTablebaseCacheSize(0), -2);
    EXPECT_EQ(readAllValues(KRK, 1, 1)[0], tableValueUnknown);
}

// Every file name form is found; the first directory of the list that holds a file wins, and a
// directory named with or without its slash gives the same file name.
TEST_F(TableFiles, NameFormsAndDirectoryOrder) {
    for (const char* name : {"kpk.nbw", "kpk.nbw.emd", "kpk_nbw.emd", "kpk_nbw_emd", "kpknbw.emd"}) {
        const fs::path directory = directoryWith(std::string("form-") + name, "", name);
        ASSERT_EQ(initTablebases(directory.string() + "/"), 0) << name;
        EXPECT_EQ(registeredPath(KPK), (directory / name).string());
    }
    const std::string first = directoryWith("first", "", "kpk.nbw").string();
    const std::string second = directoryWith("second", "", "kpk.nbw.emd").string();
    ASSERT_EQ(initTablebases((root / "missing").string() + ";" + first + ":" + second + ","), 0);
    EXPECT_EQ(registeredPath(KPK), first + "/kpk.nbw");
    EXPECT_TRUE(tablebasesAvailable);
    EXPECT_EQ(initTablebases((root / "missing").string()), -1);
    EXPECT_FALSE(tablebasesAvailable);
    EXPECT_FALSE(isTableRegistered(KPK, 0));
    EXPECT_EQ(findTablebaseRegistration(KPK), nullptr) << "no records while no table is registered";
}

// The tools say how they are called and which tables they know, and a wrong name is refused before
// anything is solved or written.
TEST_F(TableFiles, ToolsNameTheTablesTheyAccept) {
    struct Case {
        std::string arguments;
        std::string expected;
        std::string table;  // one of the names listed
    };
    const std::string solve = binaryDir + "/tbsolve ";
    const std::string encode = binaryDir + "/tbencode ";
    const std::string plain = (root / "plain").string();
    for (const Case& c : std::initializer_list<Case>{
             {solve, "usage: tbsolve DIR TABLE...", "kqkr"},
             {solve + plain + " kpk kqkx", "tbsolve: no table kqkx; tables of up to 4 men:", "kqrk"},
             {solve + plain + " kbnkq", "tbsolve: kbnkq is beyond this solver", "kbnk"},
             {encode, "usage: tbencode [--block-bits N] [--damage KIND] PLAIN COMPRESSED", "kqbnkq"},
             {encode, "for the tests alone, files the engine refuses: --block-bits N", "kqbnkq"},
             {encode + plain + "/kpkx.nbw " + plain + "/kpkx.nbw.emd", "tbencode: no table kpkx\n", "kpk"},
             {encode + plain + "/kpk.bin " + plain + "/kpk.emd", "is not named TABLE.nbw or TABLE.nbb",
              "krk"},
         }) {
        const CommandRun run = runCommand(c.arguments);
        EXPECT_EQ(run.status, 2) << c.arguments;
        EXPECT_NE(run.output.find(c.expected), std::string::npos) << c.arguments << ": " << run.output;
        EXPECT_NE(run.output.find(" " + c.table + " "), std::string::npos)
            << c.arguments << ": " << run.output;
    }
    EXPECT_FALSE(fs::exists(root / "plain" / "kpkx.nbw.emd"));
}

// A broken file found at start-up ends the program with its message and status 1.
TEST_F(TableFiles, BrokenFilesEndTheProgramWithTheirMessage) {
    struct Case {
        const char* directory;
        const char* switches;
        const char* name;
        const char* before;  // the message around the file name
        const char* after;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"text-line", "--damage text-line", "kpk.nbw.emd", "Unable to read ", " - read error\n"},
             {"short-first", "--damage short-first", "kpk.nbw.emd", "Unable to read ", " - read error\n"},
             {"distance-count", "--damage distance-count", "kpk.nbw.emd", "Unable to read ",
              " - file broken\n"},
             {"checksum", "--damage checksum", "kpk.nbw.emd", "Unable to read ", " - file broken\n"},
             {"block-count", "--damage block-count", "kpk.nbw.emd", "Unable to read ", " - file broken\n"},
             {"short-header", "--damage short-header", "kpk.nbw.emd", "Unable to read ",
              " - out of memory\n"},
             {"header-size", "--damage header-size", "kpk.nbw.emd", "Unable to read ", " - out of memory\n"},
             {"short-blocks", "--damage short-blocks", "kpk.nbw.emd", "Unable to read ", " - file broken\n"},
             {"block-size", "--block-bits 12", "kpk.nbw.emd", "", ": Unsupported block size 4096\n"},
         }) {
        const fs::path directory = directoryWith(c.directory, c.switches, c.name);
        const CommandRun run = runCommand("cd " + directory.string() + " && " + binaryDir + "/velmorant -e " +
                                          directory.string() + " < /dev/null");
        EXPECT_EQ(run.status, 1) << c.directory;
        EXPECT_NE(run.output.find("*** " + std::string(c.before) + (directory / c.name).string() + c.after),
                  std::string::npos)
            << c.directory << ": " << run.output;
    }
    const fs::path wrongSize = directoryWith("wrong-size", "", "kpk.nbw");
    fs::resize_file(wrongSize / "kpk.nbw", kpkWhiteEntries - 1);
    const CommandRun run = runCommand(binaryDir + "/velmorant -e " + wrongSize.string() + " < /dev/null");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.output.find("*** " + (wrongSize / "kpk.nbw").string() + " corrupted 81664 81664 81663\n"),
              std::string::npos)
        << run.output;
}

// The bytes of every file in a directory, by name, to see that nothing was written, replaced or
// left behind.
std::map<std::string, std::string> filesOf(const fs::path& directory) {
    std::map<std::string, std::string> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(directory)) {
        std::ifstream file(entry.path(), std::ios::binary);
        files[entry.path().filename().string()] =
            fs::is_symlink(entry.symlink_status())
                ? "-> " + fs::read_symlink(entry.path()).string()
                : std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    }
    return files;
}

// The encoder writes only where the engine will read its file as the plain file's compressed form, or
// where it reads no table: never over the plain file itself, however it is spelled or linked, and
// never under another table file's name. It says why, fails, and leaves every file as it was.
TEST_F(TableFiles, EncoderRefusesOutputsThatWouldLoseATable) {
    struct Case {
        const char* output;
        const char* message;
    };
    const fs::path directory = root / "encode-over";
    fs::create_directories(directory);
    for (const char* name : {"kpk.nbw", "krk.nbw"})
        fs::copy_file(root / "plain" / name, directory / name, fs::copy_options::overwrite_existing);
    fs::copy_file(root / "compressed" / "krk.nbw.emd", directory / "krk.nbw.emd",
                  fs::copy_options::overwrite_existing);
    fs::create_hard_link(directory / "kpk.nbw", directory / "hard-link");
    fs::create_symlink("kpk.nbw", directory / "symbolic-link");
    const std::map<std::string, std::string> before = filesOf(directory);
    const std::string plain = (directory / "kpk.nbw").string();
    for (const Case& c : std::initializer_list<Case>{
             {"kpk.nbw", " is the same file as "},
             {"./kpk.nbw", " is the same file as "},
             {"../encode-over/kpk.nbw", " is the same file as "},
             {"hard-link", " is the same file as "},
             {"symbolic-link", " is the same file as "},
             {"krk.nbw", " as a plain table file: nothing was written"},
             {"krk.nbw.emd", " as the compressed form of krk.nbw: nothing was written"},
             {"kpk.nbb.emd", " as the compressed form of kpk.nbb: nothing was written"},
         }) {
        const CommandRun run = runCommand("cd " + directory.string() + " && " + binaryDir + "/tbencode " +
                                          plain + " " + c.output);
        EXPECT_EQ(run.status, 1) << c.output;
        EXPECT_NE(run.output.find(c.message), std::string::npos) << c.output << ": " << run.output;
        EXPECT_TRUE(filesOf(directory) == before) << c.output;
    }
    EXPECT_EQ(encode("", directory / "kpk.nbw", directory / "kpk_nbw.emd"), 0);
}

// The encoder makes the engine's own size test of the plain file's table half before it writes: a
// file cut short, random bytes of another length, or one byte too many is refused, and a compressed
// file already there stays as it was.
TEST_F(TableFiles, EncoderRefusesAPlainFileOfAnotherSize) {
    struct Case {
        const char* name;
        const char* source;
        size_t size;
        const char* message;
    };
    const fs::path directory = root / "encode-size";
    for (const Case& c : std::initializer_list<Case>{
             {"kpk.nbb", "kpk.nbb", 1000,
              "holds 1000 values, but a file of kpk with the second-named side to "
              "move holds 84012: nothing was written"},
             {"krk.nbw", nullptr, 30000,
              "holds 30000 values, but a file of krk with the first-named side to "
              "move holds 27030: nothing was written"},
             {"kpk.nbw", "kpk.nbw", kpkWhiteEntries + 1, "holds 81665 values"},
         }) {
        fs::remove_all(directory);
        fs::create_directories(directory);
        std::string bytes(c.size, '\x05');
        if (c.source != nullptr) {
            std::ifstream source(root / "plain" / c.source, std::ios::binary);
            source.read(bytes.data(), static_cast<std::streamsize>(c.size));
        }
        std::ofstream(directory / c.name, std::ios::binary) << bytes;
        const std::string compressed = std::string(c.name) + ".emd";
        if (fs::exists(root / "compressed" / compressed))
            fs::copy_file(root / "compressed" / compressed, directory / compressed);
        const std::map<std::string, std::string> before = filesOf(directory);
        const CommandRun run = runCommand(binaryDir + "/tbencode " + (directory / c.name).string() + " " +
                                          (directory / compressed).string());
        EXPECT_EQ(run.status, 1) << c.name;
        EXPECT_NE(run.output.find((directory / c.name).string() + " " + c.message), std::string::npos)
            << run.output;
        EXPECT_TRUE(filesOf(directory) == before) << c.name;
    }
}

// A write that fails part way, as on a full disk, leaves the table of that name as it was and nothing
// beside it, and says why; a file size limit makes the write fail at a fixed point. With the limit's
// signal ignored the write fails and the tool says so; with it not ignored the signal ends the tool in
// the middle of its write.
TEST_F(TableFiles, ToolsLeaveTheTableWholeWhenTheWriteFails) {
    struct Case {
        const char* tool;
        const char* arguments;
        const char* written;  // as the tool names it
    };
    const fs::path directory = root / "write-fails";
    for (const bool signalIgnored : {true, false}) {
        for (const Case& c : std::initializer_list<Case>{
                 {"tbsolve", ". krk", "./krk.nbw"},
                 {"tbencode", "krk.nbw krk.nbw.emd", "krk.nbw.emd"},
             }) {
            fs::remove_all(directory);
            fs::create_directories(directory);
            for (const char* name : {"krk.nbw", "krk.nbb"})
                fs::copy_file(root / "plain" / name, directory / name);
            fs::copy_file(root / "compressed" / "krk.nbw.emd", directory / "krk.nbw.emd");
            const std::map<std::string, std::string> before = filesOf(directory);
            // Blocks of 512 bytes: room for a part of either file.
            const CommandRun run =
                runCommand("cd " + directory.string() + " && " + (signalIgnored ? "trap '' XFSZ; " : "") +
                           "ulimit -f 4 && exec " + binaryDir + "/" + c.tool + " " + c.arguments);
            const std::string what = std::string(c.tool) + (signalIgnored ? ", signal ignored" : "");
            EXPECT_NE(run.status, 0) << what;
            if (signalIgnored) {
                EXPECT_NE(
                    run.output.find(std::string(c.tool) + ": cannot write " + c.written + ": File too large"),
                    std::string::npos)
                    << what << ": " << run.output;
            }
            EXPECT_TRUE(filesOf(directory) == before) << what;
        }
    }
}

// The fatal line of a broken table file goes where the program's failures go, standard error and the
// log, also when a chess interface names the folder, and never among the protocol lines.
TEST_F(TableFiles, FatalTableMessageGoesToStandardErrorAndTheLog) {
    const fs::path directory = directoryWith("fatal-message", "", "kpk.nbw");
    fs::resize_file(directory / "kpk.nbw", kpkWhiteEntries - 1);
    const std::string line = "*** " + (directory / "kpk.nbw").string() + " corrupted 81664 81664 81663\n";
    const CommandRun run =
        runCommand("cd " + directory.string() + " && printf 'uci\\nsetoption name NalimovPath value " +
                   directory.string() + "\\nisready\\n' | { " + binaryDir + "/velmorant 2>standard-error; }");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.output.find("***"), std::string::npos) << run.output;
    EXPECT_EQ(filesOf(directory)["standard-error"], line);
    EXPECT_EQ(filesOf(directory)["velmorant.log"], line);
}

// A block that cannot be read or decoded gives no value, its extent is dropped and the file is named
// once in the log, however often it is probed; blocks read before the damage keep their values.
TEST_F(TableFiles, DamagedBlocksGiveNoValueAndAreReportedOnce) {
    ASSERT_EQ(initTablebases((root / "plain").string()), 0);
    const std::vector<int> solved = readAllValues(KPK, 0, kpkWhiteEntries);
    for (const char* damage : {"bad-match", "overrun"}) {
        const fs::path directory = directoryWith(damage, std::string("--damage ") + damage, "kpk.nbw.emd");
        ASSERT_EQ(initTablebases(directory.string()), 0) << damage;
        const LoggedRead read = readAllValuesLogged(KPK, 0, kpkWhiteEntries);
        const std::vector<int>& values = read.values;
        const auto firstLost = std::find(values.begin(), values.end(), tableValueUnknown) - values.begin();
        ASSERT_LT(firstLost, static_cast<long>(kpkWhiteEntries)) << damage;
        EXPECT_TRUE(std::equal(values.begin(), values.begin() + firstLost, solved.begin())) << damage;
        EXPECT_TRUE(std::all_of(values.begin() + firstLost, values.end(), [](int value) {
            return value == tableValueUnknown;
        })) << damage;
        EXPECT_FALSE(isTableRegistered(KPK, 0)) << damage;
        EXPECT_EQ(read.log, "### Table file " + (directory / "kpk.nbw.emd").string() +
                                ": block 0 cannot be read; its positions have no value until the tables "
                                "are registered again ###\n")
            << damage;
    }
}

// A file cut short or removed after registration: the missing block is a failed read, never stale
// bytes from another block, and the log names the file once.
TEST_F(TableFiles, FileCutOrRemovedAfterRegistrationGivesNoValue) {
    struct Case {
        const char* name;
        bool removed;
        const char* failure;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"kpk.nbw", false, ": block 9 cannot be read"},
             {"kpk.nbw.emd", false, ": block 9 cannot be read"},
             {"kpk.nbw.emd", true, " cannot be opened"},
         }) {
        const fs::path directory =
            directoryWith(std::string("cut-") + (c.removed ? "removed-" : "") + c.name, "", c.name);
        ASSERT_EQ(initTablebases(directory.string()), 0);
        ASSERT_NE(readAllValues(KPK, 0, 1)[0], tableValueUnknown);
        if (c.removed) {
            closeAllTablebaseFiles();
            fs::remove(directory / c.name);
        } else {
            fs::resize_file(directory / c.name, fs::file_size(directory / c.name) - 100);
        }
        const LoggedRead read = readAllValuesLogged(KPK, 0, kpkWhiteEntries);
        EXPECT_EQ(read.values.back(), tableValueUnknown) << c.name;
        EXPECT_FALSE(isTableRegistered(KPK, 0)) << c.name;
        EXPECT_EQ(read.log, "### Table file " + (directory / c.name).string() + c.failure +
                                "; its positions have no value until the tables are registered again ###\n")
            << c.name;
    }
}

// Only a regular file is a table file. Anything else by a table's name, and a file that cannot be
// opened, is named in the log and passed over, and the next name form is tried: a directory named
// krk.nbw leaves the sound krk.nbw.emd beside it registered. A symbolic link to itself cannot be
// opened even by root, so the message for an unreadable file is shown on every machine; a file
// without read permission only where the tests do not run as root.
TEST_F(TableFiles, WhatIsNotARegularReadableFileIsNamedAndPassedOver) {
    const fs::path directory = root / "not-files";
    fs::create_directories(directory / "krk.nbw");
    fs::copy_file(root / "compressed" / "krk.nbw.emd", directory / "krk.nbw.emd");
    fs::create_symlink("kpk.nbw", directory / "kpk.nbw");
    const bool rootUser = geteuid() == 0;
    if (!rootUser) {
        fs::copy_file(root / "compressed" / "kpk.nbb.emd", directory / "kpk.nbb.emd");
        fs::permissions(directory / "kpk.nbb.emd", fs::perms::none);
    }
    const std::string log = registerLogged(directory);
    EXPECT_EQ(registeredPath(KRK), (directory / "krk.nbw.emd").string());
    EXPECT_FALSE(isTableRegistered(KPK, 0));
    std::string expected = "### Table file " + (directory / "kpk.nbw").string() +
                           " cannot be read (Too many levels of symbolic links): passed over ###\n";
    if (!rootUser) {
        expected += "### Table file " + (directory / "kpk.nbb.emd").string() +
                    " cannot be read (Permission denied): passed over ###\n";
        EXPECT_FALSE(isTableRegistered(KPK, 1));
    }
    expected += "### " + (directory / "krk.nbw").string() + " is not a regular file: passed over ###\n";
    EXPECT_EQ(log, expected);
}

// A named pipe by a table's name must not be opened to wait for a writer: registration would never
// end. The program, started on such a directory, says so and goes on; the time limit only keeps a
// hanging program from holding up the tests.
TEST_F(TableFiles, NamedPipeByATablesNameIsPassedOver) {
    const fs::path directory = root / "pipe";
    fs::create_directories(directory);
    ASSERT_EQ(mkfifo((directory / "kqk.nbw.emd").c_str(), 0644), 0);
    fs::copy_file(root / "compressed" / "kpk.nbw.emd", directory / "kpk.nbw.emd");
    const CommandRun run = runCommand("cd " + directory.string() + " && timeout 60 " + binaryDir +
                                      "/velmorant -e " + directory.string() + " < /dev/null");
    EXPECT_EQ(run.status, 0) << run.output;
    std::ifstream logFile(directory / "velmorant.log");
    const std::string log((std::istreambuf_iterator<char>(logFile)), std::istreambuf_iterator<char>());
    EXPECT_NE(
        log.find("### " + (directory / "kqk.nbw.emd").string() + " is not a regular file: passed over ###\n"),
        std::string::npos)
        << log;
}

// A split table's extents register one by one, and each is read at its own offsets; sparse files of
// the right sizes stand for the real ones. A missing extent is named and the positions from it on
// have no value; an extent of the wrong size ends the program like any broken file.
TEST_F(TableFiles, SplitTablesRegisterExtentByExtent) {
    const auto splitDirectory = [](const std::string& name, std::initializer_list<uint64_t> sizes) {
        const fs::path directory = root / name;
        fs::create_directories(directory);
        int extent = 0;
        for (const uint64_t size : sizes) {
            if (size != 0) {
                const fs::path file = directory / ("kqnkrn." + std::to_string(extent) + ".nbw");
                std::ofstream{file};
                fs::resize_file(file, size);
            }
            ++extent;
        }
        return directory;
    };
    const uint64_t rest = kqnkrnWhiteEntries - 2 * extentEntries;
    const std::vector<uint64_t> probed{0, extentEntries, kqnkrnWhiteEntries - 1};

    const fs::path whole = splitDirectory("split", {extentEntries, extentEntries, rest});
    ASSERT_EQ(initTablebases(whole.string()), 0);
    for (const uint64_t index : probed) {
        const ProbeLockGuard guard;
        EXPECT_EQ(readTableValue(KQNKRN, 0, index), 0) << index;
    }

    const fs::path gap = splitDirectory("split-gap", {extentEntries, 0, rest});
    const std::string message = registerLogged(gap);
    EXPECT_EQ(
        message,
        "### Table file kqnkrn.1.nbw not found: the positions of kqnkrn from it on have no value ###\n");
    EXPECT_TRUE(isExtentRegistered(KQNKRN, 0, 0));
    EXPECT_FALSE(isExtentRegistered(KQNKRN, 0, 2));
    for (const uint64_t index : probed) {
        const ProbeLockGuard guard;
        EXPECT_EQ(readTableValue(KQNKRN, 0, index), index < extentEntries ? 0 : tableValueUnknown) << index;
    }

    const fs::path shortRest = splitDirectory("split-short", {extentEntries, extentEntries, rest - 1});
    const CommandRun run = runCommand(binaryDir + "/velmorant -e " + shortRest.string() + " < /dev/null");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.output.find("*** " + (shortRest / "kqnkrn.2.nbw").string() + " corrupted 2147483648 " +
                              std::to_string(rest) + " " + std::to_string(rest - 1) + "\n"),
              std::string::npos)
        << run.output;
}

// Indexes beyond the stored values, as impossible positions give, read nothing.
TEST_F(TableFiles, IndexBeyondTheStoredValuesHasNoValue) {
    ASSERT_EQ(initTablebases((root / "plain").string()), 0);
    const ProbeLockGuard guard;
    EXPECT_EQ(readTableValue(KRK, 0, 27030), tableValueUnknown);
    EXPECT_EQ(readTableValue(KRK, 0, uint64_t{1} << 40), tableValueUnknown);
    EXPECT_TRUE(isTableRegistered(KRK, 0));
}

// A cache the machine cannot give is refused, and the old files are closed all the same.
TEST_F(TableFiles, ImpossibleCacheSizesAreRefused) {
    ASSERT_EQ(initTablebases((root / "plain").string()), 0);
    EXPECT_EQ(setTablebaseCacheSize(-1), -1);
    EXPECT_EQ(tablebaseCacheEntryCount, 0u);
    EXPECT_EQ(readAllValues(KPK, 0, 1)[0], tableValueUnknown);
    ASSERT_EQ(setTablebaseCacheSize(4), 0);
    EXPECT_EQ(tablebaseCacheEntryCount,
              4 * 1048576 / (sizeof(TablebaseCacheEntry) + TABLEBASE_CACHE_DATA_SIZE));
    EXPECT_NE(readAllValues(KPK, 0, 1)[0], tableValueUnknown);
}

// Every stored byte becomes its score: a table of one byte throughout, probed in one position.
TEST_F(TableFiles, StoredBytesBecomeMateScores) {
    struct Case {
        int8_t stored;
        int score;
    };
    const fs::path directory = root / "one-byte";
    fs::create_directories(directory);
    Position position{};
    ASSERT_EQ(readFen("8/8/4k3/8/4P3/8/8/4K3 w - - 0 1", position), 0);
    initializePosition(position);
    for (const Case& c : std::initializer_list<Case>{
             {126, 29999},
             {1, 29749},
             {-126, -30000},
             {-1, -29750},
             {-127, -29748},
             {-128, 29747},
             {127, tablebaseNoValue},
             {0, 0},
         }) {
        std::ofstream(directory / "kpk.nbw", std::ios::binary)
            << std::string(kpkWhiteEntries, static_cast<char>(c.stored));
        ASSERT_EQ(initTablebases(directory.string()), 0);
        EXPECT_EQ(probeTablebase(&position), c.score) << int{c.stored};
    }
    // The tables know nothing of castling.
    position.castlingRights = WHITE_SHORT;
    EXPECT_EQ(probeTablebase(&position), tablebaseNoValue);
}

}  // namespace
}  // namespace velmorant
