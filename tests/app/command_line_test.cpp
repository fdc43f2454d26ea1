// The desktop program's command line: what it sets, what it shows, and
// that a command line it refuses changes nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/main.h"
#include "src/model.h"

namespace {

// What one reading gave: the value ReadCommandLine returned, which is COMMAND_LINE_RUN to go on or
// else an exit status, and the text caught from each stream.
struct Outcome {
    int code;
    std::string out, err;
};

// Reads the command line "orvantis ARGS...", with the pools and the start
// file as start-up leaves them, and puts them back afterwards.
class CommandLine : public testing::Test {
protected:
    // Also called by hand between the cases of a table; running it twice does no harm.
    void TearDown() override
    {
        VertexPoolSize = LinesegPoolSize = CompiledPoolSize = MAX_NUM_LINESEGS;
        StartLineFile = nullptr;
    }

    // Keeps the arguments in the fixture, because StartLineFile may still point into them after
    // the call. A second Read replaces them, so a test looks at the file name before it reads
    // again.
    Outcome Read(std::vector<std::string> args)
    {
        args_ = std::move(args);
        // The name goes in before any pointer is taken, since inserting moves the strings and
        // would leave earlier pointers dangling.
        args_.insert(args_.begin(), "orvantis");
        std::vector<char*> argv;
        for (std::string& a : args_)
            argv.push_back(a.data());
        // The closing null that main's argv has; the count passed below leaves it out, so "--pool
        // 6" gives 3 from four pointers.
        argv.push_back(nullptr);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const int code = ReadCommandLine(static_cast<int>(argv.size()) - 1, argv.data());
        std::string out = testing::internal::GetCapturedStdout();
        return {code, out, testing::internal::GetCapturedStderr()};
    }

    // A std::string cannot be made from a null pointer, so "(none)" stands for no file.
    std::string start_file() const { return StartLineFile != nullptr ? StartLineFile : "(none)"; }

private:
    std::vector<std::string> args_;  // what StartLineFile points into
};

const std::string usage = "usage: orvantis [--pool N] [FILE.LIN]\n       orvantis --help | --version\n";

TEST_F(CommandLine, SetsThePoolsAndTheFileToLoad)
{
    // 6 and 100000000 are the ends of the accepted range. After "--" even "--pool" is a file name,
    // and so is a lone "-".
    struct Case {
        std::vector<std::string> args;
        int pool;
        std::string file;
    } cases[] = {
        {{}, 1000, "(none)"},
        {{"room.lin"}, 1000, "room.lin"},
        {{"--pool", "6", "room.lin"}, 6, "room.lin"},
        {{"--pool=100000000"}, 100000000, "(none)"},
        {{"room.lin", "--pool", "2500"}, 2500, "room.lin"},
        {{"--", "--pool"}, 1000, "--pool"},
        {{"-"}, 1000, "-"},
    };
    for (const Case& c : cases) {
        const Outcome o = Read(c.args);
        SCOPED_TRACE(testing::PrintToString(c.args));
        EXPECT_EQ(o.code, COMMAND_LINE_RUN);
        EXPECT_EQ(o.out + o.err, "");
        EXPECT_EQ(VertexPoolSize, c.pool);
        EXPECT_EQ(LinesegPoolSize, c.pool);
        EXPECT_EQ(CompiledPoolSize, c.pool);
        EXPECT_EQ(start_file(), c.file);
        // Without this a pool size would carry over: the "--" case expects 1000 right after a case
        // that set 2500.
        TearDown();
    }
}

TEST_F(CommandLine, RefusesWrongUsageWithItsReasonAndChangesNothing)
{
    // 5 and 100000001 lie just outside the range, and the twenty nines overflow 64 bits yet must
    // be quoted as typed. "-pool" is read as a short option, so only "-p" is named.
    struct Case {
        std::vector<std::string> args;
        std::string reason;
    } cases[] = {
        {{"--pool", "5", "room.lin"}, "--pool takes a number of records from 6 to 100000000, not 5"},
        {{"--pool", "100000001"}, "--pool takes a number of records from 6 to 100000000, not 100000001"},
        {{"--pool", "99999999999999999999"}, "--pool takes a number of records from 6 to 100000000, not 99999999999999999999"},
        {{"--pool", "12x"}, "--pool takes a number of records from 6 to 100000000, not 12x"},
        {{"--pool", "+12"}, "--pool takes a number of records from 6 to 100000000, not +12"},
        {{"--pool="}, "--pool takes a number of records from 6 to 100000000, not "},
        {{"room.lin", "--pool"}, "--pool needs a value"},
        {{"--help=yes"}, "--help takes no value"},
        {{"--bogus", "room.lin"}, "unknown option --bogus"},
        {{"-x"}, "unknown option -x"},
        {{"-pool", "6"}, "unknown option -p"},
        {{"a.lin", "b.lin"}, "one line list at most, not b.lin"},
    };
    for (const Case& c : cases) {
        const Outcome o = Read(c.args);
        SCOPED_TRACE(testing::PrintToString(c.args));
        EXPECT_EQ(o.code, 64);
        EXPECT_EQ(o.out, "");
        EXPECT_EQ(o.err, "orvantis: " + c.reason + "\n" + usage);
        // Nothing is put back between these cases, so the values must still be those from before
        // the first. "room.lin --pool" shows that a file name met ahead of the fault is not kept
        // either.
        EXPECT_EQ(VertexPoolSize, 1000);
        EXPECT_EQ(CompiledPoolSize, 1000);
        EXPECT_EQ(StartLineFile, nullptr);
    }
}

TEST_F(CommandLine, HelpAndVersionAreShownAndEndTheProgram)
{
    // The pool size stands before --help and the file after it, and neither may take effect.
    const Outcome help = Read({"--pool", "50", "--help", "room.lin"});
    EXPECT_EQ(help.code, 0);
    EXPECT_EQ(help.err, "");
    EXPECT_EQ(help.out.substr(0, usage.size()), usage);
    for (const char* word : {"FILE.LIN", "--pool N", "--help", "--version", "Exit status"})
        EXPECT_NE(help.out.find(word), std::string::npos) << word;
    EXPECT_EQ(VertexPoolSize, 1000);
    EXPECT_EQ(StartLineFile, nullptr);

    const Outcome version = Read({"--version"});
    EXPECT_EQ(version.code, 0);
    // The version is joined to its neighbours by the preprocessor's rules for adjacent literals,
    // so the macro must be a string literal.
    EXPECT_EQ(version.out, "orvantis " ORVANTIS_VERSION "\n");
    EXPECT_EQ(version.err, "");
}

}  // namespace
