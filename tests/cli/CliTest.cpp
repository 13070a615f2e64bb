// Runs the built quillmark-cli and compares what it prints with stored
// expected output. QM_REGENERATE_GOLDEN=1 rewrites the expected files.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "cli/CliOptions.h"
#include "cli/JsonWriter.h"
#include "tests/cli/CliProcess.h"
#include "tests/support/GoldenFile.h"

namespace quillmark::cli {
namespace {

const std::filesystem::path kFixtures = QM_FIXTURES_DIR;

void ExpectGolden(const std::string& actual, const std::string& goldenName) {
    ExpectGoldenFile(actual, kFixtures / goldenName);
}

TEST(CliTest, ListPrintsTheCommandList) {
    const TRunResult result = RunCli("list '" + (kFixtures / "list_fixture.sql").string() + "'");
    EXPECT_EQ(result.exitCode, 0);
    ExpectGolden(result.out, "list_fixture.txt");
}

TEST(CliTest, ListJsonPrintsOneObjectPerCommand) {
    const TRunResult result =
        RunCli("list --json '" + (kFixtures / "list_fixture.sql").string() + "'");
    EXPECT_EQ(result.exitCode, 0);
    ExpectGolden(result.out, "list_fixture.jsonl");
}

TEST(CliTest, BadArgumentsAndUnreadableFilesExitWithTwo) {
    const std::string cases[] = {
        "",
        "list",
        "frobnicate x.sql",
        "list --yaml x.sql",
        "list a.sql b.sql",
        "list /nonexistent/script.sql",
        "list '" + kFixtures.string() + "'",
    };
    for (const std::string& arguments : cases) {
        const TRunResult result = RunCli(arguments + " 2>/dev/null");
        EXPECT_EQ(result.exitCode, 2) << arguments;
        EXPECT_EQ(result.out, "") << arguments;
    }
}

TEST(CliTest, HelpDescribesTheCommands) {
    for (const char* arguments : {"--help", "list --help", "-h", "run --help", "run x.sql -h"}) {
        const TRunResult result = RunCli(arguments);
        EXPECT_EQ(result.exitCode, 0) << arguments;
        EXPECT_NE(result.out.find("quillmark-cli list [--json]"), std::string::npos) << arguments;
        EXPECT_NE(result.out.find("quillmark-cli run ФАЙЛ [--connect"), std::string::npos)
            << arguments;
    }
}

TEST(CliTest, RunRejectsBadArgumentsAndFilesBeforeLoggingOn) {
    const std::string script = "'" + (kFixtures / "list_fixture.sql").string() + "'";
    const std::string cases[] = {
        "run",
        "run a.sql b.sql",
        "run " + script + " --json",
        "run " + script + " --connect",
        "run " + script + " --connect ''",
        "run " + script + " --connect=",
        "run " + script + " --connect a/b@SANDBOX --connect c/d@SANDBOX",
        "run " + script + " --connect 'a/b@SANDBOX as dba'",
        "run " + script + " --rtf",
        "run " + script + " --rtf=",
        "run " + script + " --rtf a.rtf --rtf b.rtf",
        "run " + script + " --rtf /nonexistent/out.rtf",
        "run " + script + " --rtf '" + kFixtures.string() + "'",
        "run /nonexistent/script.sql",
        "run '" + kFixtures.string() + "'",
    };
    for (const std::string& arguments : cases) {
        const TRunResult result = RunCli(arguments + " 2>/dev/null");
        EXPECT_EQ(result.exitCode, 2) << arguments;
        EXPECT_EQ(result.out, "") << arguments;
    }
}

// No Oracle server answers there (and this machine may have no Oracle
// client): the logon fails with a message that hides the password.
TEST(CliTest, AFailedLogonExitsWithTwoAndHidesThePassword) {
    const TRunResult result = RunCli("run --connect 'scott/tiger-pw@127.0.0.1:9/nothing' '" +
                                     (kFixtures / "list_fixture.sql").string() + "' 2>&1");
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_NE(result.out.find("scott/*****@127.0.0.1:9/nothing"), std::string::npos) << result.out;
    EXPECT_EQ(result.out.find("tiger-pw"), std::string::npos) << result.out;
}

TEST(CliTest, RunOptionsInAnyOrderAndBothSpellings) {
    const TCliOptions spaced =
        ParseCliOptions({"run", "--rtf", "out.rtf", "deploy.sql", "--connect", "a/b@SANDBOX"});
    EXPECT_EQ(spaced.Command, TCliOptions::TCommand::Run);
    EXPECT_EQ(spaced.File, "deploy.sql");
    EXPECT_EQ(spaced.Connect, "a/b@SANDBOX");
    EXPECT_EQ(spaced.RtfFile, "out.rtf");

    const TCliOptions joined =
        ParseCliOptions({"run", "--connect=a/b=c@SANDBOX", "--rtf=-out.rtf", "--", "-x.sql"});
    EXPECT_EQ(joined.File, "-x.sql");
    EXPECT_EQ(joined.Connect, "a/b=c@SANDBOX");
    EXPECT_EQ(joined.RtfFile, "-out.rtf");

    const TCliOptions plain = ParseCliOptions({"run", "deploy.sql"});
    EXPECT_EQ(plain.Connect, std::nullopt);
    EXPECT_EQ(plain.RtfFile, "");
}

TEST(CliTest, OptionsAfterDoubleDashAreFiles) {
    const TCliOptions options = ParseCliOptions({"list", "--json", "--", "--odd.sql"});
    EXPECT_EQ(options.Command, TCliOptions::TCommand::List);
    EXPECT_TRUE(options.Json);
    EXPECT_EQ(options.File, "--odd.sql");
}

TEST(CliTest, WorkflowCommandsRejectBadArgumentsBeforeLoggingOn) {
    const std::string script = "'" + (kFixtures / "list_fixture.sql").string() + "'";
    const std::string cases[] = {
        "analyze",
        "analyze " + script + " --backup",
        "analyze " + script + " --json",
        "analyze /nonexistent/script.sql",
        "invalid " + script,
        "invalid --method 0",
        "compile --method",
        "compile --method 3",
        "compile --method=01",
        "compile --method 0 --method 1",
        "compile --fail-on-critical",
        "run " + script + " --compile-method -1",
        "run " + script + " --method 0",
        "run " + script + " --fail-on-critical",
        "list " + script + " --yes",
        "list " + script + " --connect a/b",
    };
    for (const std::string& arguments : cases) {
        const TRunResult result = RunCli(arguments + " </dev/null 2>/dev/null");
        EXPECT_EQ(result.exitCode, 2) << arguments;
        EXPECT_EQ(result.out, "") << arguments;
    }
}

TEST(CliTest, WorkflowOptionsOfEachCommand) {
    using TCommand = TCliOptions::TCommand;
    const TCliOptions run = ParseCliOptions(
        {"run", "a.sql", "--backup", "--auto-compile", "--compile-method=1", "--yes"});
    EXPECT_EQ(run.Command, TCommand::Run);
    EXPECT_TRUE(run.Backup);
    EXPECT_TRUE(run.AutoCompile);
    EXPECT_EQ(run.CompileMethod, 1);
    EXPECT_TRUE(run.AssumeYes);

    const TCliOptions plain = ParseCliOptions({"run", "a.sql"});
    EXPECT_FALSE(plain.Backup || plain.AutoCompile || plain.AssumeYes);
    EXPECT_EQ(plain.CompileMethod, std::nullopt);

    const TCliOptions analyze = ParseCliOptions(
        {"analyze", "--fail-on-critical", "a.sql", "--connect", "a/b@SANDBOX", "--settings", "s"});
    EXPECT_EQ(analyze.Command, TCommand::Analyze);
    EXPECT_EQ(analyze.File, "a.sql");
    EXPECT_TRUE(analyze.FailOnCritical);
    EXPECT_EQ(analyze.Connect, "a/b@SANDBOX");
    EXPECT_EQ(analyze.SettingsFile, "s");

    const TCliOptions invalid = ParseCliOptions({"invalid"});
    EXPECT_EQ(invalid.Command, TCommand::Invalid);
    EXPECT_EQ(invalid.File, "");

    const TCliOptions compile = ParseCliOptions({"compile", "--method", "0"});
    EXPECT_EQ(compile.Command, TCommand::Compile);
    EXPECT_EQ(compile.CompileMethod, 0);
    EXPECT_EQ(ParseCliOptions({"compile"}).CompileMethod, std::nullopt);
}

TEST(CliTest, JsonStringsEscapeQuotesBackslashesAndControls) {
    EXPECT_EQ(JsonString("a\"b\\c\r\n\t"), "\"a\\\"b\\\\c\\r\\n\\t\"");
    EXPECT_EQ(JsonString(std::string("\x01\0\x1f", 3)), "\"\\u0001\\u0000\\u001f\"");
    EXPECT_EQ(JsonString("Привет"), "\"Привет\"");
}

}  // namespace
}  // namespace quillmark::cli
