// The fixture of the tests of the variable, session and file commands: the
// script golden fixture on the scripted session, working in a temporary
// folder of its own (the current folder while the test runs).
#pragma once

#include "tests/support/ScriptGolden.h"

namespace quillmark {

class TSessionScriptTest : public ScriptGoldenTest {
protected:
    void SetUp() override {
        UseOwnFolder("qm_session_");
        ScriptGoldenTest::SetUp();
    }
};

}  // namespace quillmark
