// A script component bound to a scripted session, run on a script text; its
// whole output, as plain text and as the RTF document, is compared with
// stored expected files in tests/fixtures/engine. QM_REGENERATE_GOLDEN=1
// rewrites them.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "base/Cp1251.h"
#include "base/TextLines.h"
#include "engine/PlainTextOutput.h"
#include "engine/VlOracleScript.h"
#include "tests/support/GoldenFile.h"
#include "tests/support/ScriptedSession.h"

namespace quillmark {

class ScriptGoldenTest : public testing::Test {
protected:
    void SetUp() override {
        session_.SetLogonUsername("SCOTT");
        session_.SetLogonPassword("TIGER");
        session_.SetLogonDatabase("ORCL");
        session_.LogOn();
        script_.SetSession(&session_);
        script_.MaxRowCount = 50000;
    }

    // Runs the script (UTF-8 text, lines separated by "\n") and returns its
    // plain-text output (UTF-8, times zeroed).
    std::string Run(const std::string& text) {
        TPlainTextOutput plain(script_.Output());
        script_.SetLines(SplitLines(Utf8ToCp1251(text)));
        script_.Execute();
        return Cp1251ToUtf8(WithoutElapsedTimes(plain.Text()));
    }

    // Runs the script and compares both forms of its output with NAME.txt
    // (UTF-8) and NAME.rtf (the document's own bytes).
    void ExpectGolden(const std::string& text, const std::string& name) {
        const std::string plain = Run(text);
        ExpectGoldenFile(plain, GoldenPath(name + ".txt"));
        ExpectGoldenFile(WithoutElapsedTimes(script_.OutputStream()), GoldenPath(name + ".rtf"));
    }

    static std::filesystem::path GoldenPath(const std::string& fileName) {
        return std::filesystem::path(QM_FIXTURES_DIR) / "engine" / fileName;
    }

    TScriptedSession session_;
    TVlOracleScript script_;
};

}  // namespace quillmark
