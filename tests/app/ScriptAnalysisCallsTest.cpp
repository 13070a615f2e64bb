// The analysis follows "@", "@@" and START into the files they run, found as
// the run finds them: small trees of script files on disk.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "app/ScriptAnalysisCalls.h"
#include "tests/app/DataModuleFixture.h"

namespace quillmark {
namespace {

namespace fs = std::filesystem;

// Missing parent folders are created first, so trees with subfolders can be written. Binary mode
// keeps the bytes unchanged.
void WriteFile(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// A call as the test expects it: the caller's file name, the line (from 1),
// the command, and the file (relative to the tree) or the problem (UTF-8).
struct TExpectedCall {
    // Nesting level, 1 for calls made by the analysed file itself.
    int32_t depth;
    // File name of the calling file; empty for calls in the analysed file.
    std::string caller;
    int32_t line;
    std::string text;
    std::string file;
    std::string problem;

    bool operator==(const TExpectedCall&) const = default;
};

// Lets gtest print both sides of a failed comparison.
std::ostream& operator<<(std::ostream& out, const TExpectedCall& call) {
    return out << "{" << call.depth << ", " << call.caller << ", " << call.line << ", " << call.text
               << ", " << call.file << ", " << call.problem << "}";
}

struct TTree {
    std::vector<std::pair<std::string, std::string>> files;
    // The analysed file, one of Files.
    std::string main;
};

struct TFollowed {
    std::vector<TExpectedCall> calls;
    TChangedObjectNames names;
};

// Writes the tree, then loads the main file with ScriptFile set, so relative calls resolve from
// its folder. The changed names of its own commands are collected with SCOTT as the default owner,
// and following the calls can add the names of files reached. Each call is reduced to the expected
// form: caller as a file name, 1-based line, file relative to the folder, problem in UTF-8.
TFollowed Follow(const TTestFolder& folder, const TTree& tree) {
    for (const auto& [name, text] : tree.files) {
        WriteFile(folder.Path() / name, text);
    }
    TVlOracleScript script;
    script.ScriptFile = folder.Path() / tree.main;
    script.SetLines(SplitLines(ReadBytes(script.ScriptFile)));
    TFollowed followed;
    followed.names = ChangedObjectNames(script.Commands(), "SCOTT");
    for (const TScriptCall& call :
         FollowScriptCalls(script, script.Commands(), "SCOTT", followed.names)) {
        followed.calls.push_back(
            {call.Depth, fs::path(call.CallerFile).filename().string(), call.StartLine + 1,
             call.Text,
             call.File.empty() ? std::string()
                               : fs::path(call.File).lexically_relative(folder.Path()).string(),
             Cp1251ToUtf8(call.Problem)});
    }
    return followed;
}

// ".sql" is added when a called name has none. &1 and &2 take the caller's arguments, and
// variables defined in a called file stay defined after it. A missing file does not stop the
// following calls. A call back into a file already on the chain is reported where it occurs,
// without going deeper.
TEST(ScriptAnalysisCallsTest, FilesAreFoundAsTheRunFindsThem) {
    struct TCase {
        const char* what;
        TTree tree;
        std::vector<TExpectedCall> calls;
    };
    const TCase cases[] = {
        {"@@ from a nested folder, with arguments that the nested file uses",
         {{{"main.sql", "prompt start\n@@sub/child.sql alpha grand\n"},
           {"sub/child.sql", "create table hr.child_t (x number);\n@@&2 &1\n"},
           {"sub/grand.sql", "drop view v_&1;\n"}},
          "main.sql"},
         {{1, "", 2, "@@sub/child.sql alpha grand", "sub/child.sql", ""},
          {2, "child.sql", 2, "@@grand alpha", "sub/grand.sql", ""}}},
        {"DEFINE before the call, UNDEFINE after it",
         {{{"main.sql", "define part = one\n@&part\nundefine part\n@&part\n"}, {"one.sql", ""}},
          "main.sql"},
         {{1, "", 2, "@one", "one.sql", ""},
          {1, "", 4, "@&part", "", "Переменная PART не определена"}}},
        {"a variable a called file defines stays defined after it",
         {{{"main.sql", "@@defs\nstart &target\n"},
           {"defs.sql", "define target = later.sql\n"},
           {"later.sql", ""}},
          "main.sql"},
         {{1, "", 1, "@@defs", "defs.sql", ""}, {1, "", 2, "start later.sql", "later.sql", ""}}},
        {"SET DEFINE OFF keeps the & in the name",
         {{{"main.sql", "define b = x\nset define off\n@a&b\nset define on\n@a&b\n"},
           {"a&b.sql", ""},
           {"ax.sql", ""}},
          "main.sql"},
         {{1, "", 3, "@a&b", "a&b.sql", ""}, {1, "", 5, "@ax", "ax.sql", ""}}},
        {"a variable only the run gives a value",
         {{{"main.sql", "accept tbs prompt 'Tablespace: '\n@@&tbs\n"}}, "main.sql"},
         {{1, "", 2, "@@&tbs", "", "Переменная TBS получает значение только при выполнении"}}},
        {"a missing file, and the calls after it still followed",
         {{{"main.sql", "@@missing\n@@there\n"}, {"there.sql", ""}}, "main.sql"},
         {{1, "", 1, "@@missing", "", "Файл скрипта \"missing.sql\" не найден"},
          {1, "", 2, "@@there", "there.sql", ""}}},
        {"a file that runs itself through another",
         {{{"a.sql", "@@b\n"}, {"b.sql", "@@a\n"}}, "a.sql"},
         {{1, "", 1, "@@b", "b.sql", ""},
          {2, "b.sql", 1, "@@a", "a.sql",
           "Файл скрипта \"a.sql\" запускает сам себя: вложенность \"@\" превысит 20 уровней"}}},
    };
    // Each case gets a fresh folder, and SCOPED_TRACE names the case that failed.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        TTestFolder folder;
        EXPECT_EQ(Follow(folder, c.tree).calls, c.calls);
    }
}

// HR.A is dropped twice but listed once, and the missing file adds nothing. The view without a
// schema takes SCOTT, so owners and names each appear once, in first-seen order.
TEST(ScriptAnalysisCallsTest, ObjectsOfTheFilesReachedJoinTheChangedObjects) {
    TTestFolder folder;
    const TFollowed followed =
        Follow(folder, {{{"main.sql", "drop table hr.a;\n@@sub/child.sql\n@@missing\n"},
                         {"sub/child.sql", "create table hr.b (x number);\n@@grand\n"},
                         {"sub/grand.sql", "drop view c;\ndrop table hr.a;\n"}},
                        "main.sql"});
    // The analysed file's objects first, then each file's in the order
    // reached; the view without a schema is the logon user's.
    EXPECT_EQ(followed.names.Owners, (std::vector<std::string>{"HR", "SCOTT"}));
    EXPECT_EQ(followed.names.Names, (std::vector<std::string>{"A", "B", "C"}));
}

// In the chain f0 to f21, f19 calls f20 at depth 20. f20's call at depth 21 carries the nesting
// problem and f21 is never read, so only tables t0 to t20 are named: 21.
TEST(ScriptAnalysisCallsTest, NestingStopsWhereTheRunStops) {
    TTestFolder folder;
    TTree tree{{}, "f0.sql"};
    for (int i = 0; i <= 21; ++i) {
        tree.files.push_back(
            {"f" + std::to_string(i) + ".sql",
             "drop table hr.t" + std::to_string(i) + ";\n@@f" + std::to_string(i + 1) + "\n"});
    }
    const TFollowed followed = Follow(folder, tree);
    // The file at nesting 20 may not run another.
    ASSERT_EQ(followed.calls.size(), 21u);
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(followed.calls[i].problem, "") << i;
    }
    EXPECT_EQ(followed.calls[20].depth, 21);
    EXPECT_EQ(followed.calls[20].problem,
              "Файл скрипта \"f21.sql\" не запущен: вложенность \"@\" больше 20 уровней");
    EXPECT_EQ(followed.names.Names.size(), 21u);
}

// 50 calls of mid plus 50 × 50 calls of leaf make 2550. Only calls at indexes from
// kMaxFollowedScriptCalls on carry the cut problem, and every one of them does.
TEST(ScriptAnalysisCallsTest, ATreeOfTooManyCallsIsCutAndTheRestReported) {
    TTestFolder folder;
    std::string callsOfMid;
    std::string callsOfLeaf;
    for (int i = 0; i < 50; ++i) {
        callsOfMid += "@@mid\n";
        callsOfLeaf += "@@leaf\n";
    }
    // 50 calls of a file that makes 50 calls of its own: 2,550 in all.
    const TFollowed followed = Follow(
        folder,
        {{{"main.sql", callsOfMid}, {"mid.sql", callsOfLeaf}, {"leaf.sql", ""}}, "main.sql"});
    ASSERT_GT(followed.calls.size(), kMaxFollowedScriptCalls);
    std::size_t cut = 0;
    for (std::size_t i = 0; i < followed.calls.size(); ++i) {
        if (!followed.calls[i].problem.empty()) {
            EXPECT_GE(i, kMaxFollowedScriptCalls);
            EXPECT_EQ(followed.calls[i].problem,
                      "Не просмотрен: анализ следует не более чем за 2000 вызовами скриптов");
            ++cut;
        }
    }
    EXPECT_EQ(cut, followed.calls.size() - kMaxFollowedScriptCalls);
}

// A depth-1 row shows its 1-based line, the command and the file, in black. The depth-2 row is
// indented four spaces, names the caller file with its line, and shows the problem in place of a
// file, in red.
TEST(ScriptAnalysisCallsTest, RowsShowTheCallerLineAndTheFileOrTheProblemInRed) {
    TScriptCall top{.CallerFile = {},
                    .StartLine = 4,
                    .Text = "@@sub/a",
                    .Depth = 1,
                    .File = "/x/sub/a.sql",
                    .Problem = {}};
    TScriptCall nested{.CallerFile = "/x/sub/a.sql",
                       .StartLine = 0,
                       .Text = "@b",
                       .Depth = 2,
                       .File = {},
                       .Problem = "Файл скрипта \"b.sql\" не найден"_cp};
    const std::vector<TCommandRow> rows = ScriptCallRows({top, nested});
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].Text, "( 5 ) @@sub/a : /x/sub/a.sql");
    EXPECT_EQ(rows[0].Color, clBlack);
    EXPECT_EQ(Cp1251ToUtf8(rows[1].Text), "    ( a.sql, 1 ) @b : Файл скрипта \"b.sql\" не найден");
    EXPECT_EQ(rows[1].Color, clRed);
}

class ScriptAnalysisCallsDmTest : public DataModuleTest {};

// The rows list only the two call commands, yet the first query binds HR and T taken from
// child.sql. ScriptCalls keeps the full path of the found file and the problem of the missing one.
TEST_F(ScriptAnalysisCallsDmTest, TheAnalysisBindsTheObjectsOfTheFilesItRuns) {
    TTestFolder folder;
    WriteFile(folder.Path() / "child.sql", "create table hr.t (x number);\n");
    Session().On(ChangedObjectsSql(":o1", ":n1")).Columns(kObjectColumns);
    Session().On(DependentObjectsSql(":o1", ":n1")).Columns(kObjectColumns);
    Dm().SetScriptFile(folder.Path() / "main.sql");
    Dm().actRefresh(ScriptLines("@@child\n@@gone\n"));

    // The command list shows the analysed text's own commands only.
    EXPECT_EQ(Dm().CommandRows().size(), 2u);
    ASSERT_GE(Session().Executed().size(), 2u);
    EXPECT_EQ(Session().Executed()[0].Bind("o1"), TOracleValue("HR"));
    EXPECT_EQ(Session().Executed()[0].Bind("n1"), TOracleValue("T"));
    ASSERT_EQ(Dm().ScriptCalls().size(), 2u);
    EXPECT_EQ(Dm().ScriptCalls()[0].File, (folder.Path() / "child.sql").string());
    EXPECT_EQ(Cp1251ToUtf8(Dm().ScriptCalls()[1].Problem), "Файл скрипта \"gone.sql\" не найден");
}

}  // namespace
}  // namespace quillmark
