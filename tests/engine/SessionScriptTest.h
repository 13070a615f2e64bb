// The fixture of the tests of the variable, session and file commands: a
// script component bound to a scripted session, working in a temporary
// folder of its own (the current folder while the test runs). Whole outputs
// are compared with expected files in tests/fixtures/engine, as plain text
// and as the RTF document; QM_REGENERATE_GOLDEN=1 rewrites them.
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

class TSessionScriptTest : public testing::Test {
protected:
    void SetUp() override {
        const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
        folder_ = std::filesystem::temp_directory_path() /
                  (std::string("qm_session_") + test->test_suite_name() + "_" + test->name());
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        previousFolder_ = std::filesystem::current_path();
        std::filesystem::current_path(folder_);

        session_.SetLogonUsername("SCOTT");
        session_.SetLogonPassword("TIGER");
        session_.SetLogonDatabase("ORCL");
        session_.LogOn();
        script_.SetSession(&session_);
        script_.MaxRowCount = 50000;
    }

    void TearDown() override {
        std::filesystem::current_path(previousFolder_);
        std::filesystem::remove_all(folder_);
    }

    // Runs the script (UTF-8, lines separated by "\n") and returns the
    // plain-text output it added (UTF-8, elapsed times zeroed).
    std::string Run(const std::string& text) {
        TPlainTextOutput plain(script_.Output());
        script_.SetLines(SplitLines(Utf8ToCp1251(text)));
        script_.Execute();
        return Cp1251ToUtf8(WithoutElapsedTimes(plain.Text()));
    }

    // Runs the script and compares its plain output with NAME.txt (UTF-8) and
    // the whole RTF document with NAME.rtf.
    void ExpectGolden(const std::string& text, const std::string& name) {
        const std::string plain = Run(text);
        ExpectGoldenFile(plain, GoldenPath(name + ".txt"));
        ExpectGoldenFile(WithoutElapsedTimes(script_.OutputStream()), GoldenPath(name + ".rtf"));
    }

    static std::filesystem::path GoldenPath(const std::string& fileName) {
        return std::filesystem::path(QM_FIXTURES_DIR) / "engine" / fileName;
    }

    // A file in the test's folder (Content in UTF-8, stored in Windows-1251).
    void WriteFile(const std::filesystem::path& name, const std::string& content) {
        const std::filesystem::path path = folder_ / name;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << Utf8ToCp1251(content);
    }

    // A file of the test's folder, converted to UTF-8; empty when missing.
    std::string ReadFile(const std::filesystem::path& name) const {
        std::ifstream in(folder_ / name, std::ios::binary);
        std::ostringstream content;
        content << in.rdbuf();
        return Cp1251ToUtf8(content.str());
    }

    std::filesystem::path folder_;
    std::filesystem::path previousFolder_;
    TScriptedSession session_;
    TVlOracleScript script_;
};

}  // namespace quillmark
