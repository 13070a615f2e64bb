// Errors in the output lead to script lines: scripts run on a sandbox, and
// the places the engine's own error lines lead to are checked against the
// lines of the script that hold the faults.
#include "app/ErrorLines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/Cp1251.h"
#include "base/TextLines.h"
#include "engine/PlainTextOutput.h"
#include "oracle/sandbox/session/SandboxSession.h"
#include "tests/support/ScriptGolden.h"

namespace quillmark {
namespace {

// An output line that leads to the script: how it begins and where it
// leads (line and column from 1, as an editor shows them).
struct TLead {
    std::string OutputLine;
    int32_t Line = 0;
    int32_t Column = 0;

    bool operator==(const TLead&) const = default;
};

std::ostream& operator<<(std::ostream& out, const TLead& lead) {
    return out << "{\"" << lead.OutputLine << "\", " << lead.Line << ", " << lead.Column << "}";
}

struct TErrorLinesCase {
    const char* Name;
    const char* Script;
    std::vector<TLead> Leads;
    // First lines (from 1) of the commands that failed.
    std::vector<int32_t> Failed;
};

class ErrorLinesTest : public TScriptGoldenTest<sandbox::TSandboxSession> {
protected:
    void SetUp() override {
        UseOwnFolder("qm_error_lines_");
        session_.SetLogonUsername("scott/tiger@SANDBOX:MEMORY");
        TScriptGoldenTest::SetUp();
        script_.Timing = false;
        Run("create table t1 (a number);\n"
            "create or replace procedure p_fail is\n"
            "begin\n"
            "  raise_application_error(-20001, 'fails');\n"
            "end;\n"
            "/\n");
        WriteFile("inner.sql",
                  "select nosuch\n"
                  "  from t1;\n"
                  "begin\n"
                  "  raise_application_error(-20002, 'inner');\n"
                  "end;\n"
                  "/\n");
    }

    // Runs Script inside a run of the tracker and returns each output line
    // that leads somewhere, cut to Prefix's length.
    std::vector<TLead> Leads(TErrorLines& lines, const std::string& script,
                             const std::vector<TLead>& expected) {
        TPlainTextOutput plain(script_.Output());
        lines.Clear();
        lines.BeginRun();
        script_.SetLines(SplitLines(Utf8ToCp1251(script)));
        script_.Execute();
        lines.EndRun();
        const TStringList output = SplitLines(Cp1251ToUtf8(plain.Text()));
        std::vector<TLead> leads;
        for (std::size_t i = 0; i < lines.LineCount(); ++i) {
            if (const std::optional<TScriptPlace> place = lines.Place(i)) {
                std::string text = i < output.size() ? output[i] : "<past the output>";
                // Compared by their beginnings: the table keeps only what
                // tells the lines apart.
                for (const TLead& lead : expected) {
                    if (text.starts_with(lead.OutputLine)) {
                        text = lead.OutputLine;
                        break;
                    }
                }
                leads.push_back({text, place->Line + 1, place->Column + 1});
            }
        }
        return leads;
    }
};

TEST_F(ErrorLinesTest, ErrorLinesLeadToTheFaultsInTheScript) {
    const TErrorLinesCase cases[] = {
        {"statement error counted from the blank line before it",
         "select 1 from dual;\n"
         "\n"
         "select a,\n"
         "       nosuch\n"
         "  from t1;\n",
         {{"Ошибка в строке 3:", 4, 8}},
         {3}},
        {"statement error after a comment line",
         "-- the table\n"
         "select nosuch from t1;\n",
         {{"Ошибка в строке 2:", 2, 8}},
         {2}},
        {"compile error listing of a unit whose header spans two lines",
         "create or replace\n"
         "  procedure p2 is\n"
         "begin\n"
         "  null\n"
         "end;\n"
         "/\n",
         {{"4    1        PLS-00103", 5, 1}},
         {1}},
        {"compile error listing of a unit behind a comment",
         "/* c */ create or replace function f2 return number is\n"
         "begin\n"
         "  return 1\n"
         "end;\n"
         "/\n",
         {{"4    1        PLS-00103", 4, 1}},
         {1}},
        {"ORA-06512 of an anonymous block; the stored unit's line leads nowhere",
         "\n"
         "declare\n"
         "  x number;\n"
         "begin\n"
         "  x := 1;\n"
         "  p_fail;\n"
         "end;\n"
         "/\n",
         {{"ORA-06512: at line 6", 6, 1}},
         {2}},
        {"errors of a file run by \"@\" lead nowhere in this script",
         "@inner.sql\n"
         "select nosuch\n"
         "  from t1;\n",
         {{"Ошибка в строке 1:", 2, 8}},
         {1, 2}},
    };
    for (const TErrorLinesCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TErrorLines lines(script_);
        EXPECT_EQ(Leads(lines, c.Script, c.Leads), c.Leads);
        std::vector<int32_t> failed;
        for (int32_t line : FailedCommandLines(script_)) {
            failed.push_back(line + 1);
        }
        EXPECT_EQ(failed, c.Failed);
    }
}

TEST_F(ErrorLinesTest, LinesOutsideARunAndEmptiedOutputLeadNowhere) {
    TErrorLines lines(script_);
    // Printed outside a run: the same error text leads nowhere.
    script_.SetLines(SplitLines("select nosuch from t1;"));
    script_.Execute();
    for (std::size_t i = 0; i < lines.LineCount(); ++i) {
        EXPECT_FALSE(lines.Place(i)) << i;
    }
    const std::size_t before = lines.LineCount();
    ASSERT_GT(before, 1u);

    lines.BeginRun();
    script_.Execute();
    lines.EndRun();
    std::size_t leading = 0;
    for (std::size_t i = before - 1; i < lines.LineCount(); ++i) {
        leading += lines.Place(i) ? 1 : 0;
    }
    EXPECT_EQ(leading, 1u);

    lines.Clear();
    EXPECT_EQ(lines.LineCount(), 1u);
    for (std::size_t i = 0; i < before * 3; ++i) {
        EXPECT_FALSE(lines.Place(i)) << i;
    }
}

TEST_F(ErrorLinesTest, TheHandlerOfCommandsBeforeStaysCalled) {
    int calls = 0;
    script_.OnCommand = [&calls](TVlOracleScript&, bool&) { ++calls; };
    TErrorLines lines(script_);
    script_.SetLines(SplitLines("select 1 from dual;\nselect 2 from dual;"));
    script_.Execute();
    EXPECT_EQ(calls, 2);
}

}  // namespace
}  // namespace quillmark
