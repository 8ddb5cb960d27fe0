/*
 * Checks which channel a log call delivers its line to, how the line is laid out, and where it is
 * cut when it is too long. A LogCapture made at the top of a test collects what later calls emit,
 * so it has to exist before the first logging call. Failed asserts and errors depend on the build:
 * with TVR_EDITOR_BUILD they are captured and the test goes on, otherwise they end the process and
 * are checked in a child process.
 */
#include "engine/core/Log.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>

TEST(Log, FileNameFromPath)
{
    struct Row
    {
        const char* path;
        const char* expected;
    } rows[] = {
        {"C:\\src\\engine/Foo.cpp", "Foo.cpp"},
        {"Foo.cpp", "Foo.cpp"},
        {"dir/", ""},
        {"/a/b\\c.h", "c.h"},
        {"", ""},
    };
    // Both slash kinds count as separators and the later one wins, so "/a/b\\c.h" gives "c.h". A
    // path ending in a separator gives an empty name.
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.path);
        EXPECT_STREQ(Tvr::FileNameFromPath(row.path), row.expected);
    }
}

TEST(Log, MessageLineCarriesFileAndLine)
{
    Tvr::Test::LogCapture log;
    Tvr::LogMessage("x=%d", "/a/b/Foo.cpp", 12, 5);
    // ASSERT leaves the test on a mismatch, so the index below never reads an empty list.
    ASSERT_EQ(log.Messages().size(), 1u);
    EXPECT_EQ(log.Messages()[0], "Foo.cpp:12: x=5");
    EXPECT_TRUE(log.Errors().empty());
}

TEST(Log, LongMessageIsCutToTheLineBuffer)
{
    Tvr::Test::LogCapture log;
    const std::string longText(5000, 'z');
    Tvr::LogMessage("%s", "/a/Foo.cpp", 3, longText.c_str());
    ASSERT_EQ(log.Messages().size(), 1u);
    const std::string line = log.Messages()[0];
    // "Foo.cpp:3: " takes 11 characters, leaving room for 2036 of the 5000 z's.
    EXPECT_EQ(line.size(), 2047u);
    EXPECT_EQ(line.rfind("Foo.cpp:3: zzz", 0), 0u);
}

TEST(Log, PassingAssertionsFormatNothing)
{
    Tvr::Test::LogCapture log;
    Tvr::Assert(true, "bad %s", "/a/Foo.cpp", 7, "thing");
    Tvr::AssertWarning(true, "bad %s", "/a/Foo.cpp", 7, "thing");
    EXPECT_TRUE(log.Messages().empty());
    EXPECT_TRUE(log.Errors().empty());
}

TEST(Log, WarningAssertGoesToTheLogAndReturns)
{
    Tvr::Test::LogCapture log;
    Tvr::AssertWarning(false, "bad %s", "/a/Foo.cpp", 7, "thing");
    ASSERT_EQ(log.Messages().size(), 1u);
    EXPECT_EQ(log.Messages()[0], "WARNING ASSERT: bad thing (Foo.cpp:7)");
    EXPECT_TRUE(log.Errors().empty());
}

TEST(Log, ErrorLinesAreCutTo1023Characters)
{
#ifdef TVR_EDITOR_BUILD
    Tvr::Test::LogCapture log;
    const std::string longText(3000, 'e');
    Tvr::LogError("%s", "/x/Bar.cpp", 9, longText.c_str());
    Tvr::Assert(false, "%s", "/x/Bar.cpp", 9, longText.c_str());
    ASSERT_EQ(log.Errors().size(), 2u);
    EXPECT_EQ(log.Errors()[0].size(), 1023u);
    EXPECT_EQ(log.Errors()[0].rfind("Bar.cpp:9: eee", 0), 0u);
    // "ASSERT FAILED: " fills 15 characters and 1008 e's the rest, so the trailing file and line
    // are cut off here.
    EXPECT_EQ(log.Errors()[1].size(), 1023u);
    EXPECT_EQ(log.Errors()[1].rfind("ASSERT FAILED: eee", 0), 0u);
#else
    GTEST_SKIP() << "the player build stops at the first error";
#endif
}

#ifdef TVR_EDITOR_BUILD
TEST(Log, EditorBuildLogsFailedAssertAndContinues)
{
    Tvr::Test::LogCapture log;
    Tvr::Assert(false, "bad %s", "/a/Foo.cpp", 7, "thing");
    Tvr::LogError("broken %d", "/a/Foo.cpp", 8, 3);
    ASSERT_EQ(log.Errors().size(), 2u);
    EXPECT_EQ(log.Errors()[0], "ASSERT FAILED: bad thing (Foo.cpp:7)");
    EXPECT_EQ(log.Errors()[1], "Foo.cpp:8: broken 3");
}
#else
namespace
{
void PrintToStderr(const char* line)
{
    fprintf(stderr, "%s\n", line);
}
} // namespace

TEST(LogDeathTest, PlayerBuildStopsOnFailedAssertAfterDeliveringTheLine)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The callbacks are set inside the child process, so the parent's stay as they were. Passing
    // needs both the signal and the text on stderr, which shows that the line went out before the
    // stop.
    EXPECT_EXIT(
        {
            Tvr::SetLogCallbacks(&PrintToStderr, &PrintToStderr);
            Tvr::Assert(false, "bad %s", "/a/Foo.cpp", 7, "thing");
        },
        testing::KilledBySignal(SIGINT), "ASSERT FAILED: bad thing \\(Foo.cpp:7\\)");
    EXPECT_EXIT(
        {
            Tvr::SetLogCallbacks(&PrintToStderr, &PrintToStderr);
            Tvr::LogError("broken %d", "/a/Foo.cpp", 8, 3);
        },
        testing::KilledBySignal(SIGINT), "Foo.cpp:8: broken 3");
}
#endif
