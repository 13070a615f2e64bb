// How an "@", "@@" or START command names its file and arguments, as both
// the run and the analysis read it.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "base/TextLines.h"
#include "engine/ScriptFileCall.h"
#include "engine/ScriptFiles.h"
#include "engine/VlOracleScript.h"

namespace quillmark {
namespace {

// A name without an extension gets ".sql" and one with an extension keeps it; quotes around
// arguments are dropped and inner spaces kept; defines match whatever their case, and an undefined
// "&missing" stays as written.
TEST(ScriptFileCallTest, NameAndArgumentsAfterSubstitution) {
    struct TCase {
        const char* command;
        std::string name;
        std::vector<std::string> arguments;
    };
    const TCase cases[] = {
        {"@setup", "setup.sql", {}},
        {"@@Sub/Part.pks one 'two words' \"three\"", "Sub/Part.pks", {"one", "two words", "three"}},
        {"start &dir./x &v", "lib/x.sql", {"Value"}},
        {"@ spaced.sql", "spaced.sql", {}},
        {"@&missing", "&missing.sql", {}},
    };
    for (const TCase& c : cases) {
        // A new script for each case, each given the same two defines.
        TVlOracleScript script;
        script.SetDefines({"DIR=lib", "V=Value"});
        script.SetLines(SplitLines(c.command));
        ASSERT_EQ(script.Commands().Count(), 1u) << c.command;
        const TScriptFileCall call = ReadScriptFileCall(script, script.Commands().Items(0));
        EXPECT_EQ(call.Name, c.name) << c.command;
        EXPECT_EQ(call.Arguments, c.arguments) << c.command;
    }
}

TEST(ScriptFileCallTest, ACallWithoutANameOrTooDeepFails) {
    TVlOracleScript script;
    script.SetLines(SplitLines("@\nstart x"));
    EXPECT_THROW(ReadScriptFileCall(script, script.Commands().Items(0)), EScriptFileError);

    // At the nesting limit reading the call still succeeds; only looking for the file fails.
    script.NestingLevel = kMaxScriptNesting;
    const TScriptFileCall call = ReadScriptFileCall(script, script.Commands().Items(1));
    // try and catch rather than EXPECT_THROW, so that the error code can be checked too.
    try {
        FindCalledScript(script, call);
        ADD_FAILURE() << "a call past the nesting limit was looked for";
    } catch (const EScriptFileError& error) {
        EXPECT_EQ(error.Code(), ELOOP);
    }
}

}  // namespace
}  // namespace quillmark
