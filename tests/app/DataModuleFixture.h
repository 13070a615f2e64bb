// A data module on a scripted session, with its own backup folder, and the
// dictionary statements it runs as the session receives them.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/MainDM.h"
#include "base/Cp1251.h"
#include "base/TextLines.h"
#include "settings/Settings.h"
#include "tests/app/RecordingUi.h"
#include "tests/support/ScriptedSession.h"

namespace quillmark {

// A folder of its own for a test, removed with its content at the end.
class TTestFolder {
public:
    // Makes a fresh, uniquely named folder under the system temp directory. mkdtemp rewrites the
    // XXXXXX in place, which is why the pattern is a mutable string.
    TTestFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "qm-app-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("mkdtemp failed");
        }
        path_ = pattern;
    }
    // Copying is deleted so that only one object ever removes the folder.
    TTestFolder(const TTestFolder&) = delete;
    TTestFolder& operator=(const TTestFolder&) = delete;
    ~TTestFolder() {
        std::error_code ignored;
        // Removal errors are swallowed so the destructor never throws.
        std::filesystem::remove_all(path_, ignored);
    }
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

// Reads in binary mode so line endings and Windows-1251 bytes come back unchanged; a missing file
// gives an empty string.
inline std::string ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

// Compares Actual with the bytes of tests/fixtures/app/NAME;
// QM_REGENERATE_GOLDEN=1 rewrites the file.
inline void ExpectGoldenBytes(const std::string& actual, const std::string& name) {
    const auto path = std::filesystem::path(QM_FIXTURES_DIR) / "app" / name;
    if (std::getenv("QM_REGENERATE_GOLDEN") != nullptr) {
        // The temporary stream closes at the end of this statement, so the read below sees the
        // rewritten bytes and the comparison passes.
        std::ofstream(path, std::ios::binary) << actual;
    }
    EXPECT_EQ(actual, ReadBytes(path)) << "differs from " << path;
}

// The statements as the session receives them (lines joined by LF).
inline std::string ChangedObjectsSql(const std::string& owners, const std::string& names) {
    // Owners and names are pasted into the IN lists as they stand, so callers pass ready SQL list
    // text. The spaces and line breaks must match the data module's statement byte for byte.
    return "  SELECT owner, object_name, object_type, created, last_ddl_time, status  \n"
           "    FROM dba_objects \n"
           "   WHERE owner IN (" +
           owners + ") AND object_name IN (" + names +
           ")\n"
           "ORDER BY 1, 2";
}

// Walks sys.dependency$ from the named objects down through every object that depends on them,
// directly or through others.
inline std::string DependentObjectsSql(const std::string& owners, const std::string& names) {
    return "  SELECT owner, object_name, object_type, created, last_ddl_time, status   \n"
           "    FROM dba_objects \n"
           "   WHERE object_id IN\n"
           "         (      \n"
           "               SELECT DISTINCT d_obj#\n"
           "                 FROM sys.dependency$\n"
           "           START WITH p_obj# IN \n"
           "                      (\n"
           "                        SELECT object_id \n"
           "                          FROM dba_objects \n"
           "                         WHERE owner IN (" +
           owners + ") AND object_name IN (" + names +
           ")\n"
           "                      )\n"
           "           CONNECT BY PRIOR d_obj#=p_obj#\n"
           "         )\n"
           "ORDER BY 1, 2, 3";
}

inline const std::string kInvalidObjectsSql =
    "  SELECT owner, object_name, object_type, created, last_ddl_time, status \n"
    "    FROM dba_objects\n"
    "   WHERE status = 'INVALID'\n"
    "ORDER BY 1, 2, 3";

inline const std::string kErrorsSql = "SELECT *\nFROM dba_errors \nORDER BY 1,2,3,4";

// The binds :1, :2 and :3 take the owner, name and type.
inline const std::string kSourceSql =
    "SELECT line, text FROM dba_source WHERE owner = :1 AND name = :2 AND type = :3 ORDER BY 1";

// Column layout for rows built by ObjectRow: six columns in the same order as its values.
inline const std::vector<TColumnInfo> kObjectColumns = {
    {"OWNER", ftString, 30}, {"OBJECT_NAME", ftString, 128}, {"OBJECT_TYPE", ftString, 23},
    {"CREATED", ftDate, 0},  {"LAST_DDL_TIME", ftDate, 0},   {"STATUS", ftString, 7},
};

// Every row gets the same fixed created and last-DDL dates, so the output does not vary between
// runs; the status defaults to VALID.
inline TOracleRow ObjectRow(const std::string& owner, const std::string& name,
                            const std::string& type, const std::string& status = "VALID") {
    return {
        owner, name, type, TOracleDate{2024, 1, 15, 10, 0, 0}, TOracleDate{2024, 3, 1, 12, 30, 0},
        status};
}

inline const std::vector<TColumnInfo> kErrorColumns = {
    {"OWNER", ftString, 30},    {"NAME", ftString, 128}, {"TYPE", ftString, 12},
    {"SEQUENCE", ftInteger, 0}, {"LINE", ftInteger, 0},  {"POSITION", ftInteger, 0},
    {"TEXT", ftString, 4000},
};

// Script lines from UTF-8 text, lines separated by "\n".
inline TStringList ScriptLines(const std::string& text) {
    // The text is converted to Windows-1251 before splitting, since the script lines are held in
    // that code page.
    return SplitLines(Utf8ToCp1251(text));
}

// Turns Windows-1251 texts back into UTF-8 so they can be compared with the tests' UTF-8 literals.
inline std::vector<std::string> Utf8(const std::vector<std::string>& texts) {
    std::vector<std::string> result;
    for (const std::string& text : texts) {
        result.push_back(Cp1251ToUtf8(text));
    }
    return result;
}

class DataModuleTest : public testing::Test {
protected:
    // settings_ is built from folder_'s path, so folder_ must stay declared before settings_; the
    // backup folder path ends in a slash.
    DataModuleTest() : settings_((folder_.Path() / "Backup").string() + "/") {
        auto session = std::make_unique<TScriptedSession>();
        // The fixture keeps a raw pointer to the session while dm_ takes ownership of it, so the
        // pointer is valid only while dm_ lives.
        session_ = session.get();
        session_->SetLogonUsername("scott");
        session_->SetLogonPassword("tiger");
        session_->SetLogonDatabase("orcl");
        dm_ = std::make_unique<TMainDM>(std::move(session), settings_, ui_);
        // The session logs on once the data module owns it, before any test body runs.
        session_->LogOn();
        // No invalid objects unless a test says otherwise (exact texts go first).
        session_
            ->OnMatching("[\\s\\S]*FROM dba_objects\n   WHERE status = 'INVALID'\nORDER BY 1, 2, 3")
            .Columns(kObjectColumns);
    }

    // The statements the session received after the logon.
    std::vector<std::string> StatementsRun() const { return session_->ExecutedSql(); }

    TMainDM& Dm() { return *dm_; }
    TScriptedSession& Session() { return *session_; }

    // Members are built in declaration order: folder_, settings_ and ui_ before the constructor
    // body fills session_ and dm_. In reverse order, dm_ goes first and folder_ is removed last.
    TTestFolder folder_;
    TSettings settings_;
    TRecordingUi ui_;
    TScriptedSession* session_ = nullptr;
    std::unique_ptr<TMainDM> dm_;
};

}  // namespace quillmark
