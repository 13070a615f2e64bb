#include "tests/sandbox/SandboxFixture.h"

#include <stdlib.h>

#include <chrono>
#include <thread>

namespace quillmark::sandbox {

TTempDirectory::TTempDirectory() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "qm-sandbox-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot create a temporary directory");
    }
    path_ = pattern;
}

TTempDirectory::~TTempDirectory() {
    std::error_code error;
    std::filesystem::remove_all(path_, error);
}

std::unique_ptr<TSandboxSession> LogOnSandbox(const std::string& connect) {
    auto session = std::make_unique<TSandboxSession>();
    session->SetLogonUsername(connect);
    session->LogOn();
    return session;
}

TRows QueryRows(TOracleSession& session, const std::string& sql) {
    TOracleDataSet dataSet(&session);
    dataSet.SetSQL(sql);
    dataSet.SetQueryAllRecords(true);
    dataSet.Open();
    TRows rows;
    for (dataSet.First(); dataSet.RecordCount() > 0;) {
        std::vector<std::string> row;
        for (int i = 0; i < dataSet.FieldCount(); ++i) {
            row.push_back(dataSet.Field(i).IsNull() ? "<null>" : dataSet.Field(i).AsText());
        }
        rows.push_back(std::move(row));
        if (dataSet.RecNo() == dataSet.RecordCount()) {
            break;
        }
        dataSet.Next();
    }
    return rows;
}

int64_t Execute(TOracleSession& session, const std::string& sql) {
    TOracleQuery query(&session);
    query.SetSQL(sql);
    query.Execute();
    return query.RowsProcessed();
}

EOracleError ErrorOf(TOracleSession& session, const std::string& sql) {
    TOracleQuery query(&session);
    query.SetSQL(sql);
    try {
        query.Execute();
    } catch (const EOracleError& error) {
        return error;
    }
    ADD_FAILURE() << "No error from: " << sql;
    return EOracleError("", 0);
}

EOracleError RunAndBreak(TOracleSession& session, const std::string& sql) {
    TOracleQuery query(&session);
    query.SetThreaded(true);
    query.SetSQL(sql);
    query.Execute();
    while (query.ThreadIsRunning()) {
        session.Break();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    query.WaitForThread();
    if (!query.ThreadError()) {
        return EOracleError("ORA-00000: normal, successful completion", 0);
    }
    try {
        std::rethrow_exception(query.ThreadError());
    } catch (const EOracleError& error) {
        return error;
    }
}

std::string SandboxTest::Value(const std::string& sql) {
    const TRows rows = Rows(sql);
    if (rows.size() != 1 || rows[0].size() != 1) {
        ADD_FAILURE() << "Not one value from: " << sql;
        return {};
    }
    return rows[0][0];
}

}  // namespace quillmark::sandbox
