// A sandbox session for tests: a memory sandbox logged on as SCOTT, and
// helpers that run statements through the front classes and read rows back
// as texts.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "oracle/OracleDataSet.h"
#include "oracle/OracleError.h"
#include "oracle/OracleQuery.h"
#include "oracle/sandbox/session/SandboxSession.h"

namespace quillmark::sandbox {

using TRows = std::vector<std::vector<std::string>>;

// A temporary directory removed at the end of the test.
class TTempDirectory {
public:
    TTempDirectory();
    ~TTempDirectory();
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

// Logs a new sandbox session on.
std::unique_ptr<TSandboxSession> LogOnSandbox(const std::string& connect);

// Runs a statement; returns the query's rows as texts (Null as "<null>").
TRows QueryRows(TOracleSession& session, const std::string& sql);
// Runs a statement that is no query; returns the rows processed.
int64_t Execute(TOracleSession& session, const std::string& sql);
// The error a statement raises; fails the test when it succeeds.
EOracleError ErrorOf(TOracleSession& session, const std::string& sql);
// Starts the statement on its own thread and breaks the session again and
// again until the statement ends (a break that comes before the call reaches
// the session is lost); returns the error that ended it, ORA-00000 when it
// succeeded.
EOracleError RunAndBreak(TOracleSession& session, const std::string& sql);

class SandboxTest : public testing::Test {
protected:
    SandboxTest() : session_(LogOnSandbox("scott/tiger@SANDBOX:MEMORY")) {}

    TRows Rows(const std::string& sql) { return QueryRows(*session_, sql); }
    int64_t Run(const std::string& sql) { return Execute(*session_, sql); }
    void RunAll(const std::vector<std::string>& statements) {
        for (const std::string& sql : statements) {
            Run(sql);
        }
    }
    EOracleError Error(const std::string& sql) { return ErrorOf(*session_, sql); }
    // The single value of a one-row, one-column query.
    std::string Value(const std::string& sql);

    std::unique_ptr<TSandboxSession> session_;
};

}  // namespace quillmark::sandbox
