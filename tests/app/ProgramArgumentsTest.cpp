// The desktop program's arguments: a logon, a script file, or both.
#include "app/ProgramArguments.h"

#include <gtest/gtest.h>

namespace quillmark {
namespace {

// One row of the table: the argument list, and the logon and script file it should split into.
struct TArgumentsCase {
    std::vector<std::string> Arguments;
    std::string Logon;
    std::string ScriptFile;
};

TEST(ProgramArgumentsTest, ALogonAScriptOrBoth) {
    // "deploy" and "/work/patch" exist as files here; nothing else does.
    const auto isFile = [](const std::string& name) {
        return name == "deploy" || name == "/work/patch";
    };
    // In these cases a single argument counts as a script when it has a .sql, .PKG or .trg ending
    // or when isFile accepts it. ".sql" alone stays a logon, and "as sysdba" stays part of the
    // logon. With two arguments the first is the logon and the second the script, and a third
    // argument is ignored.
    const TArgumentsCase cases[] = {
        {{}, "", ""},
        {{"scott/tiger@orcl"}, "scott/tiger@orcl", ""},
        {{"scott@orcl"}, "scott@orcl", ""},
        {{"scott"}, "scott", ""},
        {{"sys/pw@orcl as sysdba"}, "sys/pw@orcl as sysdba", ""},
        {{"script.sql"}, "", "script.sql"},
        {{"/tmp/Body.PKG"}, "", "/tmp/Body.PKG"},
        {{"trigger.trg"}, "", "trigger.trg"},
        {{"deploy"}, "", "deploy"},
        {{"/work/patch"}, "", "/work/patch"},
        {{".sql"}, ".sql", ""},
        {{"scott@orcl", "script.sql"}, "scott@orcl", "script.sql"},
        {{"scott@orcl", "deploy", "extra"}, "scott@orcl", "deploy"},
    };
    for (const TArgumentsCase& c : cases) {
        const TProgramArguments split = SplitProgramArguments(c.Arguments, isFile);
        const std::string shown = c.Arguments.empty() ? "<none>" : c.Arguments.front();
        EXPECT_EQ(split.Logon, c.Logon) << shown;
        EXPECT_EQ(split.ScriptFile, c.ScriptFile) << shown;
    }
}

}  // namespace
}  // namespace quillmark
