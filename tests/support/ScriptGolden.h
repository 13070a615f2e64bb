// A script component bound to a session and run on script texts; its whole
// output, as plain text and as the RTF document, is compared with stored
// expected files in tests/fixtures/engine. QM_REGENERATE_GOLDEN=1 rewrites
// them. The session is the scripted one unless a test names another.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "base/Cp1251.h"
#include "base/TextLines.h"
#include "engine/PlainTextOutput.h"
#include "engine/VlOracleScript.h"
#include "tests/support/GoldenFile.h"
#include "tests/support/ScriptedSession.h"

namespace quillmark {

template <class TSession = TScriptedSession>
class TScriptGoldenTest : public testing::Test {
protected:
    // Logs the session on with the logon fields the test has set and binds
    // the script to it.
    void SetUp() override {
        session_.LogOn();
        script_.SetSession(&session_);
        script_.MaxRowCount = 50000;
    }

    void TearDown() override {
        if (!folder_.empty()) {
            std::filesystem::current_path(previousFolder_);
            std::filesystem::remove_all(folder_);
        }
    }

    // Gives the test a folder of its own, named after Prefix and the test,
    // as the current folder until the test ends.
    void UseOwnFolder(const std::string& prefix) {
        const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
        folder_ =
            std::filesystem::temp_directory_path() / (prefix + std::to_string(::getpid()) + "_" +
                                                      test->test_suite_name() + "_" + test->name());
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        previousFolder_ = std::filesystem::current_path();
        std::filesystem::current_path(folder_);
    }

    // Runs the script (UTF-8, lines separated by "\n") and returns the
    // plain-text output it added (UTF-8, elapsed times zeroed).
    std::string Run(const std::string& text) {
        TPlainTextOutput plain(script_.Output());
        script_.SetLines(SplitLines(Utf8ToCp1251(text)));
        script_.Execute();
        return Cp1251ToUtf8(WithoutElapsedTimes(plain.Text()));
    }

    // Runs the script and compares its plain output with NAME.txt (UTF-8)
    // and the whole RTF document with NAME.rtf.
    void ExpectGolden(const std::string& text, const std::string& name) {
        ExpectGoldenText(text, name);
        ExpectGoldenFile(WithoutElapsedTimes(script_.OutputStream()), GoldenPath(name + ".rtf"));
    }

    // The same for the plain output only.
    void ExpectGoldenText(const std::string& text, const std::string& name) {
        ExpectGoldenFile(Run(text), GoldenPath(name + ".txt"));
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
        return Cp1251ToUtf8(ReadFileBytes(folder_ / name));
    }

    std::filesystem::path folder_;
    std::filesystem::path previousFolder_;
    TSession session_;
    TVlOracleScript script_;
};

// The scripted session logged on as SCOTT/TIGER@ORCL.
class ScriptGoldenTest : public TScriptGoldenTest<> {
protected:
    void SetUp() override {
        session_.SetLogonUsername("SCOTT");
        session_.SetLogonPassword("TIGER");
        session_.SetLogonDatabase("ORCL");
        TScriptGoldenTest::SetUp();
    }
};

}  // namespace quillmark
