// Real units written by others (the corpus of Oracle scripts, read where it
// lies; skipped when it is absent): they parse, and their names resolve
// against the objects their scripts create, except where they use what no
// script of theirs creates.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "base/TextLines.h"
#include "engine/VlOracleScript.h"
#include "oracle/sandbox/plsql/PlSqlParser.h"
#include "oracle/sandbox/plsql/UnitChecker.h"
#include "tests/plsql/TestCatalog.h"

namespace quillmark::sandbox::plsql {
namespace {

using testing::TTestCatalog;

const std::filesystem::path kCorpus = QM_CORPUS_DIR;

std::string Upper(std::string text) {
    for (char& c : text) {
        c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    }
    return text;
}

struct TCorpusUnit {
    // "file.sql:line", the line of the command in the script (1-based).
    std::string Where;
    bool Anonymous = false;
    TUnitKind Kind = TUnitKind::Procedure;
    std::string Name;
    std::vector<std::string> Lines;
};

// The units of one folder's scripts, as the sandbox would store them: from
// the unit kind word on, without CREATE [OR REPLACE] [EDITIONABLE].
struct TCorpusFolder {
    std::vector<TCorpusUnit> Units;
    TTestCatalog Catalog;
};

TUnitKind KindOf(const std::string& upperHeading) {
    std::smatch words;
    std::regex_search(upperHeading, words, std::regex(R"(^\s*(\w+)\s+(\w+))"));
    const std::string first = words[1];
    const std::string second = words[2];
    if (first == "PROCEDURE") {
        return TUnitKind::Procedure;
    }
    if (first == "FUNCTION") {
        return TUnitKind::Function;
    }
    if (first == "PACKAGE") {
        return second == "BODY" ? TUnitKind::PackageBody : TUnitKind::Package;
    }
    if (first == "TRIGGER") {
        return TUnitKind::Trigger;
    }
    if (first == "TYPE") {
        return second == "BODY" ? TUnitKind::TypeBody : TUnitKind::Type;
    }
    return TUnitKind::Library;
}

std::map<std::string, TCorpusFolder> ReadCorpus() {
    const std::regex create(R"(^\s*create\s+(or\s+replace\s+)?((editionable|noneditionable)\s+)?)",
                            std::regex::icase);
    // Objects the scripts create, also through EXECUTE IMMEDIATE.
    const std::regex object(
        R"(create\s+(or\s+replace\s+)?(force\s+)?(global\s+temporary\s+)?(table|view|sequence)\s+(\w+))",
        std::regex::icase);
    const std::regex synonym(R"(create\s+(or\s+replace\s+)?(public\s+)?synonym\s+(\w+))",
                             std::regex::icase);
    std::map<std::string, TCorpusFolder> folders;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(kCorpus)) {
        if (entry.path().extension() != ".sql") {
            continue;
        }
        TCorpusFolder& folder = folders[entry.path().parent_path().string()];
        const std::string text = ReadScriptFile(entry.path().string());
        for (auto it = std::sregex_iterator(text.begin(), text.end(), object);
             it != std::sregex_iterator(); ++it) {
            folder.Catalog.Add("APP", Upper((*it)[5]), Upper((*it)[4]));
        }
        for (auto it = std::sregex_iterator(text.begin(), text.end(), synonym);
             it != std::sregex_iterator(); ++it) {
            folder.Catalog.Add((*it)[2].matched ? "PUBLIC" : "APP", Upper((*it)[3]), "SYNONYM");
        }
        TVlOracleScript script;
        script.SetLines(SplitLines(text));
        for (std::size_t i = 0; i < script.Commands().Count(); ++i) {
            const TVlOracleCommand& command = script.Commands().Items(i);
            if (!IsPlSqlKind(command.Kind)) {
                continue;
            }
            TCorpusUnit unit;
            unit.Where =
                entry.path().filename().string() + ":" + std::to_string(command.StartLine + 1);
            unit.Lines = SplitLines(command.Text);
            unit.Anonymous = command.Kind == ckAnonymousBlock;
            if (!unit.Anonymous) {
                while (!unit.Lines.empty() && !std::regex_search(unit.Lines[0], create)) {
                    unit.Lines.erase(unit.Lines.begin());
                }
                std::smatch prefix;
                std::regex_search(unit.Lines[0], prefix, create);
                unit.Lines[0] = unit.Lines[0].substr(prefix.length(0));
                unit.Kind = KindOf(Upper(unit.Lines[0]));
                unit.Name = Upper(command.ObjectName());
                if (unit.Kind == TUnitKind::Package || unit.Kind == TUnitKind::Type) {
                    std::string source;
                    for (const std::string& line : unit.Lines) {
                        source += line + "\n";
                    }
                    folder.Catalog.Add("APP", unit.Name,
                                       unit.Kind == TUnitKind::Package ? "PACKAGE" : "TYPE",
                                       source);
                } else if (unit.Kind != TUnitKind::PackageBody &&
                           unit.Kind != TUnitKind::TypeBody) {
                    folder.Catalog.Add("APP", unit.Name, "PROCEDURE");
                }
            }
            folder.Units.push_back(std::move(unit));
        }
    }
    return folders;
}

class CorpusUnitTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::filesystem::is_directory(kCorpus)) {
            GTEST_SKIP() << "no script corpus at " << kCorpus;
        }
    }
};

std::string FirstLine(const std::string& text) {
    return text.substr(0, text.find('\n'));
}

TEST_F(CorpusUnitTest, EveryUnitAndBlockParses) {
    std::size_t stored = 0;
    std::size_t blocks = 0;
    std::set<std::string> failures;
    for (const auto& [path, folder] : ReadCorpus()) {
        for (const TCorpusUnit& unit : folder.Units) {
            (unit.Anonymous ? blocks : stored)++;
            std::vector<TPlSqlDiagnostic> diagnostics;
            try {
                if (unit.Anonymous) {
                    ParsePlSqlBlock(unit.Lines, diagnostics);
                } else {
                    ParsePlSqlUnit(unit.Kind, unit.Lines, diagnostics);
                }
            } catch (const TPlSqlSyntaxError& error) {
                failures.insert(unit.Where + " " + std::to_string(error.Pos().Line) + "/" +
                                std::to_string(error.Pos().Column) + " " + FirstLine(error.what()));
            }
            EXPECT_TRUE(diagnostics.empty()) << unit.Where;
        }
    }
    EXPECT_EQ(stored, 41u);
    EXPECT_GT(blocks, 40u);
    // The procedure runs on into a GRANT for want of a "/"; the worksheet
    // holds several blocks without "/" between them.
    EXPECT_EQ(failures,
              (std::set<std::string>{
                  "StoredProcEmployee.sql:16 23/1 PLS-00103: Encountered the symbol \"GRANT\" "
                  "when expecting one of the following:",
                  "ms_ews_util_pkg_demo.sql:4 12/1 PLS-00103: Encountered the symbol \"DECLARE\" "
                  "when expecting one of the following:"}));
}

TEST_F(CorpusUnitTest, NamesResolveAgainstWhatTheScriptsCreate) {
    std::set<std::string> errors;
    std::size_t referencing = 0;
    for (const auto& [path, folder] : ReadCorpus()) {
        for (const TCorpusUnit& unit : folder.Units) {
            if (unit.Anonymous || unit.Where.rfind("StoredProcEmployee.sql", 0) == 0) {
                continue;
            }
            const TUnitCheckResult result =
                CheckUnit(unit.Kind, "APP", unit.Name, unit.Lines, folder.Catalog);
            referencing += result.References.empty() ? 0 : 1;
            for (const TUnitError& error : result.Errors) {
                if (error.Text.find("ignored") == std::string::npos) {
                    errors.insert(unit.Where + " " + std::to_string(error.Line) + "/" +
                                  std::to_string(error.Position) + " " + error.Text);
                }
            }
        }
    }
    EXPECT_GT(referencing, 20u);
    // utPLSQL itself, another user's tables, XML DB's own objects.
    EXPECT_EQ(errors,
              (std::set<std::string>{
                  "demo_equal_matcher.sql:56 11/5 PLS-00201: identifier 'UT.EXPECT' must be "
                  "declared",
                  "demo_equal_matcher.sql:56 23/5 PLS-00201: identifier 'UT.EXPECT' must be "
                  "declared",
                  "demo_equal_matcher.sql:56 32/5 PLS-00201: identifier 'UT.EXPECT' must be "
                  "declared",
                  "demo_equal_matcher.sql:56 39/5 PLS-00201: identifier 'UT.EXPECT' must be "
                  "declared",
                  "demo_equal_matcher.sql:56 46/5 PLS-00201: identifier 'UT.EXPECT' must be "
                  "declared",
                  "demo_equal_matcher.sql:56 58/5 PLS-00201: identifier 'UT.EXPECT' must be "
                  "declared",
                  "demo_equal_matcher.sql:56 69/5 PLS-00201: identifier 'UT.EXPECT' must be "
                  "declared",
                  "example.sql:52 12/10 PL/SQL: ORA-00942: table or view does not exist",
                  "xdbUtilities.sql:272 148/10 PL/SQL: ORA-00942: table or view does not exist",
                  "xdbUtilities.sql:272 164/8 PL/SQL: ORA-00942: table or view does not exist",
                  "xdbUtilities.sql:729 6/12 PL/SQL: ORA-00942: table or view does not exist",
                  "xdbUtilities.sql:729 15/17 PL/SQL: ORA-00942: table or view does not exist",
              }));
}

}  // namespace
}  // namespace quillmark::sandbox::plsql
