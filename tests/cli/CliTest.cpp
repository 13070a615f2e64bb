// Runs the built quillmark-cli and compares what it prints with stored
// expected output. QM_REGENERATE_GOLDEN=1 rewrites the expected files.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "cli/CliOptions.h"
#include "cli/JsonWriter.h"

namespace quillmark::cli {
namespace {

const std::filesystem::path kFixtures = QM_FIXTURES_DIR;

struct TRunResult {
    int exitCode = -1;
    std::string out;
};

// Runs the program with the given argument string (already quoted) and
// collects its standard output; standard error goes to the test log.
TRunResult RunCli(const std::string& arguments) {
    const std::string command = std::string("'") + QM_CLI_PATH + "' " + arguments;
    TRunResult result;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return result;
    }
    std::array<char, 4096> buffer{};
    std::size_t n;
    while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) {
        result.out.append(buffer.data(), n);
    }
    const int status = pclose(pipe);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

void ExpectGolden(const std::string& actual, const std::string& goldenName) {
    const auto path = kFixtures / goldenName;
    if (std::getenv("QM_REGENERATE_GOLDEN") != nullptr) {
        std::ofstream(path, std::ios::binary) << actual;
    }
    EXPECT_EQ(actual, ReadFile(path)) << "differs from " << path;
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
    for (const char* arguments : {"--help", "list --help", "-h"}) {
        const TRunResult result = RunCli(arguments);
        EXPECT_EQ(result.exitCode, 0) << arguments;
        EXPECT_NE(result.out.find("quillmark-cli list [--json]"), std::string::npos) << arguments;
    }
}

TEST(CliTest, OptionsAfterDoubleDashAreFiles) {
    const TCliOptions options = ParseCliOptions({"list", "--json", "--", "--odd.sql"});
    EXPECT_EQ(options.Command, TCliOptions::TCommand::List);
    EXPECT_TRUE(options.Json);
    EXPECT_EQ(options.File, "--odd.sql");
}

TEST(CliTest, JsonStringsEscapeQuotesBackslashesAndControls) {
    EXPECT_EQ(JsonString("a\"b\\c\r\n\t"), "\"a\\\"b\\\\c\\r\\n\\t\"");
    EXPECT_EQ(JsonString(std::string("\x01\0\x1f", 3)), "\"\\u0001\\u0000\\u001f\"");
    EXPECT_EQ(JsonString("Привет"), "\"Привет\"");
}

}  // namespace
}  // namespace quillmark::cli
