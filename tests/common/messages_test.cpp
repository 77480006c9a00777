// Where the engine's words go: in UCI mode standard output belongs to the protocol, so messages go to
// the log; in the batch modes they are the report on standard output.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "common/commandline.h"
#include "common/messages.h"
#include "common/pieceletters.h"

namespace velmorant {
namespace {

// Runs in a directory of its own, since other test programs empty the log of theirs.
class Messages : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "velmorant-test-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        directory_ = pattern;
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(directory_);
    }
    void TearDown() override {
        commandLine.uciMode = true;
        std::filesystem::current_path(previous_);
        std::filesystem::remove_all(directory_);
    }
    static std::string log() {
        std::ifstream file(LOG_FILE_NAME);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }

  private:
    std::filesystem::path directory_;
    std::filesystem::path previous_;
};

TEST_F(Messages, UciModeWritesMessagesOnlyToTheLog) {
    commandLine.uciMode = true;
    ::testing::internal::CaptureStdout();
    printMessage("### %s ###\n", "first");
    logMessage("%d positions\n", 3);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(log(), "### first ###\n3 positions\n");
}

TEST_F(Messages, BatchModePrintsMessagesAndLogsOnlyReports) {
    commandLine.uciMode = false;
    ::testing::internal::CaptureStdout();
    printMessage("### %s ###\n", "first");
    logMessage("%d positions\n", 3);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "### first ###\n3 positions\n");
    EXPECT_EQ(log(), "3 positions\n");
}

// Outside text is an argument of the format, never the format itself.
TEST_F(Messages, OutsideTextIsPrintedAsIs) {
    ::testing::internal::CaptureStdout();
    sendToGui("%s", "100%s %d %n");
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "100%s %d %n\n");
}

TEST_F(Messages, StartUpEmptiesTheLog) {
    std::ofstream(LOG_FILE_NAME) << "an earlier run\n";
    initializeModuleTools();
    EXPECT_TRUE(std::filesystem::exists(LOG_FILE_NAME));
    EXPECT_EQ(log(), "");
}

// In UCI mode a log that cannot be written must not put its complaint into the protocol.
TEST_F(Messages, UnwritableLogIsReportedOffTheProtocol) {
    std::filesystem::create_directory(LOG_FILE_NAME);
    commandLine.uciMode = true;
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    printMessage("### lost ###\n");
    logMessage("lost too\n");
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "Could not open file 'velmorant.log'.\nCould not open file 'velmorant.log'.\n");
}

TEST(PieceLetters, TablesByPieceCode) {
    EXPECT_EQ(std::string(pieceSymbols.begin() + 4, pieceSymbols.end()), "KkRrNnBbPpQq");
    EXPECT_EQ(pieceSymbols[0], '*');
    EXPECT_EQ(pieceLetters[14], 'Q');
    EXPECT_EQ(pieceLetters[15], 0);
    EXPECT_EQ(pieceLetters[8], 'N');
    EXPECT_EQ(std::string(sanPieceLetters.begin() + 4, sanPieceLetters.end()), "KKRRNNBBPPQQ");
}

}  // namespace
}  // namespace velmorant
