// Real scripts written by others: every one must split without trouble, and
// the places where the splitting rules bite must come out as they say.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/TextLines.h"
#include "engine/ScriptParser.h"
#include "engine/VlOracleScript.h"

namespace quillmark {
namespace {

const std::filesystem::path kCorpus = QM_CORPUS_DIR;

struct TParsed {
    std::size_t lineCount = 0;
    std::vector<TVlOracleCommand> commands;
};

TParsed ParseCorpusFile(const std::string& relative) {
    TVlOracleScript script;
    script.SetLines(SplitLines(ReadScriptFile((kCorpus / relative).string())));
    TParsed parsed;
    parsed.lineCount = script.Lines().size();
    for (std::size_t i = 0; i < script.Commands().Count(); ++i) {
        parsed.commands.push_back(script.Commands().Items(i));
    }
    return parsed;
}

class CorpusTest : public testing::Test {
protected:
    void SetUp() override {
        if (!std::filesystem::is_directory(kCorpus)) {
            GTEST_SKIP() << "no script corpus at " << kCorpus;
        }
    }
};

TEST_F(CorpusTest, EveryScriptSplitsIntoOrderedCommands) {
    std::size_t files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(kCorpus)) {
        if (entry.path().extension() != ".sql") {
            continue;
        }
        ++files;
        const TParsed parsed =
            ParseCorpusFile(std::filesystem::relative(entry.path(), kCorpus).string());
        int32_t previous = -1;
        for (const TVlOracleCommand& command : parsed.commands) {
            SCOPED_TRACE(entry.path().string() + ": " + command.Caption);
            EXPECT_GT(command.StartLine, previous);
            EXPECT_LT(static_cast<std::size_t>(command.StartLine), parsed.lineCount);
            EXPECT_FALSE(command.Caption.empty());
            EXPECT_LE(command.Caption.size(), 61u);
            EXPECT_TRUE(command.Kind >= 1 && command.Kind <= 2302);
            EXPECT_FALSE(command.SourceText.empty());
            previous = command.StartLine;
        }
    }
    EXPECT_EQ(files, 30u);
}

TEST_F(CorpusTest, NeverClosedCommentHidesTheWholeFile) {
    EXPECT_TRUE(
        ParseCorpusFile("oracle-db-examples/plsql/error-management/no-reraise-no-exception.sql")
            .commands.empty());
}

TEST_F(CorpusTest, DropStatementsClosedBySlashKeepTheirNames) {
    const auto parsed =
        ParseCorpusFile("oracle-db-examples/text/oracle-text-scripts/user_ds_triggers/example.sql");
    ASSERT_GE(parsed.commands.size(), 6u);
    EXPECT_EQ(parsed.commands[0].Kind, ckDropTable);
    EXPECT_EQ(parsed.commands[0].QualifiedName, "DOC");
    EXPECT_EQ(parsed.commands[1].QualifiedName, "DOC_MIRROR");
    EXPECT_EQ(parsed.commands[4].Kind, ckDropObject);
    EXPECT_EQ(parsed.commands[4].QualifiedName, "DOC_MIRROR_UPDATE");
    EXPECT_EQ(parsed.commands[5].Kind, ckCreateTrigger);
    EXPECT_EQ(parsed.commands[5].QualifiedName, "DOC_MIRROR_UPDATE");
}

TEST_F(CorpusTest, ProcedureWithoutSlashTakesInTheRestOfTheFile) {
    const auto parsed = ParseCorpusFile(
        "oracle-db-examples/java/jdbc-callablestatement/script/StoredProcEmployee.sql");
    ASSERT_EQ(parsed.commands.size(), 6u);
    const TVlOracleCommand& procedure = parsed.commands.back();
    EXPECT_EQ(procedure.Kind, ckCreateProcedure);
    EXPECT_EQ(procedure.QualifiedName, "INSERT_EMPLOYEE_PRC");
    EXPECT_NE(procedure.Text.find("GRANT EXECUTE ON INSERT_EMPLOYEE_PRC"), std::string::npos);
}

TEST_F(CorpusTest, SlashLineInsideBlockCommentEndsNothing) {
    // Line 129 holds only a UTF-8 em space: read as Windows-1251 it is text,
    // so the command starting there is SQL and swallows the commented-out
    // block with its "/" line, up to the first line ending in ";" after it.
    const auto parsed = ParseCorpusFile("oracle-db-examples/optimizer/px_wm_wp/dbrm_example.sql");
    ASSERT_EQ(parsed.commands.size(), 15u);
    const TVlOracleCommand& swallowing = parsed.commands[8];
    EXPECT_EQ(swallowing.StartLine, 128);
    EXPECT_EQ(swallowing.Kind, ckSql);
    EXPECT_NE(swallowing.SourceText.find("end;\r\n/\r\n*/\r\n"), std::string::npos);
    EXPECT_EQ(parsed.commands[9].StartLine, 173);
    EXPECT_EQ(parsed.commands[9].Kind, ckAnonymousBlock);
}

TEST_F(CorpusTest, ReadingCommandByCommandGivesTheScriptsCommands) {
    // What the command line's list prints: each command as the parser
    // completes it, from one command object filled again each time.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(kCorpus)) {
        if (entry.path().extension() != ".sql") {
            continue;
        }
        SCOPED_TRACE(entry.path().string());
        const TParsed parsed =
            ParseCorpusFile(std::filesystem::relative(entry.path(), kCorpus).string());
        std::size_t count = 0;
        TScriptParser().ParseText(ReadScriptFile(entry.path().string()),
                                  [&](const TVlOracleCommand& command) {
                                      ASSERT_LT(count, parsed.commands.size());
                                      const TVlOracleCommand& expected = parsed.commands[count++];
                                      EXPECT_EQ(command.Kind, expected.Kind);
                                      EXPECT_EQ(command.Caption, expected.Caption);
                                      EXPECT_EQ(command.Text, expected.Text);
                                      EXPECT_EQ(command.QualifiedName, expected.QualifiedName);
                                      EXPECT_EQ(command.SourceText, expected.SourceText);
                                      EXPECT_EQ(command.StartLine, expected.StartLine);
                                      EXPECT_EQ(command.Status, expected.Status);
                                  });
        EXPECT_EQ(count, parsed.commands.size());
    }
}

}  // namespace
}  // namespace quillmark
