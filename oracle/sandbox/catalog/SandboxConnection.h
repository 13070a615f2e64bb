// A session's SQLite connection to a sandbox: the catalog as its main
// database (created and initialised on first use), the schema files
// attached on demand as «"@OWNER"», the SQL functions, the dictionary views,
// a busy handler that waits for other sessions' locks, and the break that
// interrupts a running statement.
#pragma once

#include <atomic>
#include <list>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "oracle/sandbox/catalog/SandboxStore.h"
#include "oracle/sandbox/functions/SqlFunctions.h"
#include "oracle/sandbox/sqlite/Sqlite.h"

namespace quillmark::sandbox {

class TSandboxConnection {
public:
    // Opens the store's catalog, creating and initialising it when new.
    TSandboxConnection(std::shared_ptr<TSandboxStore> store, TFunctionSession* functions);
    ~TSandboxConnection();
    TSandboxConnection(const TSandboxConnection&) = delete;
    TSandboxConnection& operator=(const TSandboxConnection&) = delete;

    TSqliteConnection& Db() { return db_; }
    const std::shared_ptr<TSandboxStore>& Store() const { return store_; }

    // The SQLite name of a schema («"@SCOTT"»), attaching its file first.
    // Schemas the running statement uses stay attached; when the limit of
    // attached files is reached, others are detached, which is not possible
    // inside a transaction: then ORA-03001 says so.
    std::string AttachSchema(const std::string& schema) {
        UseSchema(schema);
        return SchemaAlias(schema);
    }
    // The same for a caller that does not need the name.
    void UseSchema(const std::string& schema);
    // Forgets the schemas the last statement used (called before each statement).
    void BeginStatement();
    // While Recorder is set, every schema attached or used is added to it.
    void SetAttachRecorder(std::set<std::string>* recorder) { recorder_ = recorder; }
    std::set<std::string>* AttachRecorder() const { return recorder_; }
    void DetachSchema(const std::string& schema);
    // Creates an empty schema file (outside any transaction).
    void CreateSchemaFile(const std::string& schema);
    // Removes a schema's file (after its user was dropped).
    void DeleteSchemaFile(const std::string& schema);

    bool InTransaction() const { return db_.InTransaction(); }

    // How long a statement waits for another session's lock before ORA-00054.
    void SetLockTimeout(int milliseconds) { lockTimeoutMs_ = milliseconds; }

    // Interrupting: Running marks the call in progress; Break (any thread)
    // interrupts it; BreakRequested tells the running call.
    void SetRunning(bool running);
    // While a writing statement runs, Break only raises the flag that the
    // statement's functions check: SQLite's interruption of a write would
    // roll back the whole transaction, not the statement alone.
    void SetWriting(bool writing);
    void Break();
    bool BreakRequested() const { return breakRequested_.load(); }
    void ClearBreak() { breakRequested_ = false; }

    static std::string SchemaAlias(const std::string& schema);
    // Gives another connection of this session the same waiting and break.
    void InstallBusyHandler(TSqliteConnection& other);

private:
    static int BusyHandler(void* self, int count);
    // Makes, checks or upgrades the catalog; FromImage: the catalog was just
    // written from the new catalog's image (its creation times are set here).
    void Initialise(bool fromImage);

    std::shared_ptr<TSandboxStore> store_;
    TSqliteConnection db_;
    std::list<std::string> attached_;  // most recently used first
    // The schemas the running statement uses: a few, looked up for every
    // table the statement names (a vector keeps its room between statements).
    std::vector<std::string> statementSchemas_;
    std::set<std::string>* recorder_ = nullptr;
    // Attached inside a transaction: their safety level is set later.
    std::set<std::string> unconfigured_;
    int lockTimeoutMs_ = 10000;
    std::atomic<bool> running_ = false;
    bool writing_ = false;
    std::atomic<bool> breakRequested_ = false;
    std::mutex breakMutex_;
};

}  // namespace quillmark::sandbox
