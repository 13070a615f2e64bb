/*
 * Opens one session's SQLite connection to a sandbox and manages the schema files attached to it.
 * The constructor opens the catalog, configures it, registers SQL functions and checks, creates or
 * upgrades the catalog inside one immediate transaction. Schema files are attached lazily by
 * UseSchema and kept in a most-recently-used list bounded by SQLite's attach limit. Inside a
 * transaction the safety level is deferred to BeginStatement, which must run before each
 * statement. Break, SetRunning and SetWriting share a mutex-guarded state that BusyHandler and
 * sqlite3_interrupt consult.
 */
#include "oracle/sandbox/catalog/SandboxConnection.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#include "base/Cp1251.h"
#include "oracle/sandbox/catalog/CatalogImage.h"
#include "oracle/sandbox/catalog/CatalogSchema.h"
#include "oracle/sandbox/catalog/SandboxCatalog.h"
#include "oracle/sandbox/sql/SqlTranslator.h"
#include "oracle/sandbox/sqlite/SessionStatistics.h"
#include "oracle/sandbox/types/SandboxErrors.h"

namespace quillmark::sandbox {

namespace {

// Schema is a SQLite database name, "main" or a quoted alias; memory sandboxes get synchronous
// OFF, all others NORMAL.
void ConfigureFile(TSqliteConnection& db, const std::string& schema, TSandboxKind kind) {
    // A memory sandbox lives as long as its sessions: it needs no syncs.
    db.Exec("PRAGMA " + schema + ".synchronous = " +
            (kind == TSandboxKind::Memory ? std::string("OFF") : std::string("NORMAL")));
}

}  // namespace

TSandboxConnection::TSandboxConnection(std::shared_ptr<TSandboxStore> store,
                                       TFunctionSession* functions)
    : store_(std::move(store)) {
    // Only SQLite failures become ORA-01034 naming the catalog path in cp1251; Oracle errors
    // raised by Initialise, such as ORA-00201, pass through unchanged.
    try {
        // A memory sandbox's directory is new and its own: its catalog is
        // written from the image instead of being made statement by statement.
        const bool fromImage = store_->Kind() == TSandboxKind::Memory &&
                               !std::filesystem::exists(store_->CatalogPath()) &&
                               WriteImageFile(store_->CatalogPath(), NewCatalogImage());
        // FromImage is decided before the file is created: it is true only when the file was
        // absent and the image was written; otherwise Initialise builds the catalog statement by
        // statement.
        TSandboxStore::CreatePrivateFile(store_->CatalogPath());
        db_ = TSqliteConnection(store_->CatalogPath().string());
        // Installed before any statement runs, so every statement below, initialisation included,
        // waits through BusyHandler instead of failing at once on another session's lock.
        sqlite3_busy_handler(db_.Handle(), BusyHandler, this);
        db_.Exec("PRAGMA journal_mode = WAL");
        ConfigureFile(db_, "main", store_->Kind());
        db_.Exec("PRAGMA foreign_keys = ON; PRAGMA case_sensitive_like = ON;");
        RegisterSqlFunctions(db_.Handle(), functions);
        RegisterStatisticsFunction(db_.Handle(), store_->Directory().string());
        Initialise(fromImage);
        CreateSessionObjects(db_);
    } catch (const ESqliteError& error) {
        throw OraError(1034, "ORACLE not available (the sandbox catalog " +
                                 Utf8ToCp1251(store_->CatalogPath().string()) +
                                 " cannot be used: " + error.what() + ")");
    }
}

TSandboxConnection::~TSandboxConnection() = default;

void TSandboxConnection::Initialise(bool fromImage) {
    // The write lock is taken up front: when two sessions open a new sandbox at once, the second
    // waits in BusyHandler until the first commits, then finds qm_meta and does not create the
    // catalog again.
    db_.Exec("BEGIN IMMEDIATE");
    try {
        TSqliteStatement exists = db_.Prepare(
            "SELECT count(*) FROM main.sqlite_master WHERE type = 'table' AND name = 'qm_meta'");
        exists.Step();
        if (exists.Int64(0) == 0) {
            // The probe statement is released before the catalog is written, so no prepared
            // statement stays open across the writes.
            exists = TSqliteStatement();
            CreateNewCatalog(db_);
            StampNewCatalog(db_, TSandboxCatalog::Now());
        } else {
            exists = TSqliteStatement();
            TSqliteStatement format =
                db_.Prepare("SELECT value FROM main.qm_meta WHERE name = 'format'");
            // A missing format row or non-numeric text gives version 0, upgraded from scratch.
            // Example: stored 3 with kCatalogFormat 5 upgrades from 3; stored 6 raises ORA-00201.
            const int version = format.Step() ? std::atoi(format.Text(0).c_str()) : 0;
            if (version > kCatalogFormat) {
                throw OraError(201, "control file version " + std::to_string(version) +
                                        " incompatible with ORACLE version " +
                                        std::to_string(kCatalogFormat) +
                                        " (the sandbox was written by a newer program)");
            }
            format = TSqliteStatement();
            if (version < kCatalogFormat) {
                UpgradeCatalog(db_, version);
            }
            // A catalog written from the image already has qm_meta, so only its creation times are
            // stamped here.
            if (fromImage) {
                StampNewCatalog(db_, TSandboxCatalog::Now());
            }
        }
        TSqliteStatement views =
            db_.Prepare("SELECT value FROM main.qm_meta WHERE name = 'dictionary'");
        // Any mismatch, older or newer, drops the stored dictionary views and records the current
        // version.
        const bool current = views.Step() && views.Text(0) == std::to_string(kDictionaryVersion);
        views = TSqliteStatement();
        if (!current) {
            DropStoredDictionaryViews(db_);
            db_.Exec("INSERT OR REPLACE INTO main.qm_meta (name, value) VALUES ('dictionary', '" +
                     std::to_string(kDictionaryVersion) + "')");
        }
        db_.Exec("COMMIT");
    } catch (...) {
        // The rollback's own result is ignored so the original exception is the one rethrown.
        sqlite3_exec(db_.Handle(), "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
    // SYS and SYSTEM files are made after COMMIT, because CreateSchemaFile must run outside any
    // transaction.
    for (const std::string& schema : {std::string("SYS"), std::string("SYSTEM")}) {
        if (!std::filesystem::exists(store_->SchemaPath(schema))) {
            CreateSchemaFile(schema);
        }
    }
}

std::string TSandboxConnection::SchemaAlias(const std::string& schema) {
    return QuoteIdentifier("@" + schema);
}

// A schema already attached only moves to the front of the list; otherwise room is made if needed,
// the file is created if absent, and the file is attached.
void TSandboxConnection::UseSchema(const std::string& schema) {
    if (std::find(statementSchemas_.begin(), statementSchemas_.end(), schema) ==
        statementSchemas_.end()) {
        statementSchemas_.push_back(schema);
    }
    if (recorder_ != nullptr) {
        recorder_->insert(schema);
    }
    const auto found = std::find(attached_.begin(), attached_.end(), schema);
    if (found != attached_.end()) {
        attached_.splice(attached_.begin(), attached_, found);
        return;
    }
    // A negative new value reads the current limit without changing it. Example: with a limit of
    // 10 and 10 files attached, one must be detached first.
    const int limit = sqlite3_limit(db_.Handle(), SQLITE_LIMIT_ATTACHED, -1);
    if (static_cast<int>(attached_.size()) >= limit) {
        // Detach the least recently used schema this statement does not use
        // and the open transaction has not touched (SQLite refuses those).
        bool detached = false;
        // Walks from the least recently used schema, skipping those the running statement uses. A
        // failed DETACH moves on to the next candidate, and the loop stops after the first
        // success.
        for (auto it = attached_.rbegin(); it != attached_.rend() && !detached; ++it) {
            if (std::find(statementSchemas_.begin(), statementSchemas_.end(), *it) !=
                statementSchemas_.end()) {
                continue;
            }
            const std::string victim = *it;
            try {
                DetachSchema(victim);
                detached = true;
            } catch (const ESqliteError&) {
                // In use by the transaction.
            }
        }
        // Every candidate is either used by this statement or held by the open transaction, and
        // the message names which applies.
        if (!detached) {
            throw NotSupported("one session using more than " + std::to_string(limit) +
                               " schemas at once (" +
                               (InTransaction() ? std::string("in one transaction")
                                                : std::string("in one statement")) +
                               ")");
        }
    }
    const std::filesystem::path path = store_->SchemaPath(schema);
    if (!std::filesystem::exists(path)) {
        CreateSchemaFile(schema);
    }
    TSqliteStatement attach = db_.Prepare("ATTACH DATABASE ?1 AS " + SchemaAlias(schema));
    const std::string file = path.string();
    // SQLITE_TRANSIENT makes SQLite copy the path, since File ends with this scope.
    sqlite3_bind_text(attach.Handle(), 1, file.c_str(), static_cast<int>(file.size()),
                      SQLITE_TRANSIENT);
    attach.Run();
    // The safety level cannot change inside a transaction: then later.
    if (InTransaction()) {
        unconfigured_.insert(schema);
    } else {
        ConfigureFile(db_, SchemaAlias(schema), store_->Kind());
    }
    // The newly attached schema counts as the most recently used.
    attached_.push_front(schema);
}

// Deferred safety levels are applied at the first statement outside a transaction, skipping
// schemas detached since they were attached.
void TSandboxConnection::BeginStatement() {
    statementSchemas_.clear();
    if (!unconfigured_.empty() && !InTransaction()) {
        for (const std::string& schema : unconfigured_) {
            if (std::find(attached_.begin(), attached_.end(), schema) != attached_.end()) {
                ConfigureFile(db_, SchemaAlias(schema), store_->Kind());
            }
        }
        unconfigured_.clear();
    }
}

void TSandboxConnection::DetachSchema(const std::string& schema) {
    const auto found = std::find(attached_.begin(), attached_.end(), schema);
    if (found == attached_.end()) {
        return;
    }
    // The list entry is erased only after DETACH succeeds; a throwing DETACH leaves the list
    // unchanged, which the eviction loop in UseSchema relies on.
    db_.Exec("DETACH DATABASE " + SchemaAlias(schema));
    attached_.erase(found);
}

void TSandboxConnection::CreateSchemaFile(const std::string& schema) {
    // The memory sandbox's files are its own: a new one is written whole.
    if (store_->Kind() == TSandboxKind::Memory &&
        WriteImageFile(store_->SchemaPath(schema), NewSchemaImage())) {
        return;
    }
    // Fallback for file sandboxes or a failed image write: a separate connection creates the file,
    // sets WAL mode and adds a table so the file is a real database. The connection closes at
    // scope end.
    TSandboxStore::CreatePrivateFile(store_->SchemaPath(schema));
    TSqliteConnection file(store_->SchemaPath(schema).string());
    sqlite3_busy_handler(file.Handle(), BusyHandler, this);
    ConfigureFile(file, "main", store_->Kind());
    file.Exec("PRAGMA journal_mode = WAL");
    file.Exec("CREATE TABLE IF NOT EXISTS qm_schema (name TEXT)");
}

void TSandboxConnection::DeleteSchemaFile(const std::string& schema) {
    DetachSchema(schema);
    const std::filesystem::path path = store_->SchemaPath(schema);
    std::error_code error;
    // The WAL and shared-memory companions are removed too; the error code absorbs failures such
    // as files that do not exist.
    for (const char* suffix : {"", "-wal", "-shm"}) {
        std::filesystem::remove(path.string() + suffix, error);
    }
}

void TSandboxConnection::SetRunning(bool running) {
    std::lock_guard lock(breakMutex_);
    running_ = running;
    // Starting a call discards a break flag left over from the previous call.
    if (running) {
        breakRequested_ = false;
    }
}

void TSandboxConnection::SetWriting(bool writing) {
    std::lock_guard lock(breakMutex_);
    writing_ = writing;
}

// The mutex keeps running and writing from changing between the check and the interrupt. A break
// while idle is ignored; during a write only the flag is raised.
void TSandboxConnection::Break() {
    std::lock_guard lock(breakMutex_);
    if (!running_) {
        return;
    }
    breakRequested_ = true;
    if (!writing_) {
        sqlite3_interrupt(db_.Handle());
    }
}

void TSandboxConnection::InstallBusyHandler(TSqliteConnection& other) {
    sqlite3_busy_handler(other.Handle(), BusyHandler, this);
}

// SQLite passes Count as the number of earlier calls, starting at 0. Returning 0 makes the
// statement fail with SQLITE_BUSY, and it does so at once on a break.
int TSandboxConnection::BusyHandler(void* self, int count) {
    auto* connection = static_cast<TSandboxConnection*>(self);
    if (connection->breakRequested_) {
        return 0;
    }
    constexpr int kStepMs = 5;
    // Example: with the default 10000 ms, waiting stops at count 2000, after about 10 seconds of 5
    // ms sleeps.
    if (count * kStepMs >= connection->lockTimeoutMs_) {
        return 0;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(kStepMs));
    return 1;
}

}  // namespace quillmark::sandbox
