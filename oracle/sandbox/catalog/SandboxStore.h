// The files of one sandbox: the dictionary (catalog.db) and one SQLite file
// per Oracle schema (schemas/NAME.db), all in WAL mode so that several
// sessions, in this process or others, read while one writes. A memory
// sandbox keeps its files in a private temporary directory that is removed
// when the last session using it ends. Like a database's data files, the
// files and the directories the sandbox makes are its owner's alone (0600
// and 0700).
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "oracle/sandbox/catalog/SandboxLocation.h"

namespace quillmark::sandbox {

class TSandboxStore {
public:
    // Creates the directory when missing. Raises EOracleError when it cannot.
    static std::shared_ptr<TSandboxStore> Open(const TSandboxLocation& location);
    ~TSandboxStore();

    TSandboxKind Kind() const { return kind_; }
    const std::filesystem::path& Directory() const { return directory_; }
    std::filesystem::path CatalogPath() const;
    // The file of a schema; names are kept readable, other characters are
    // written as %XX.
    std::filesystem::path SchemaPath(const std::string& schema) const;

    // Makes File empty and readable by its owner only when it does not
    // exist, so that SQLite, which opens it afterwards, keeps that mode for
    // the database and gives it to the file's WAL and shared-memory files.
    static void CreatePrivateFile(const std::filesystem::path& file);

    // The name database strings give this sandbox (SANDBOX, SANDBOX:/dir,
    // SANDBOX:MEMORY).
    std::string DatabaseName() const;

private:
    TSandboxStore(TSandboxKind kind, std::filesystem::path directory);

    TSandboxKind kind_;
    std::filesystem::path directory_;
};

}  // namespace quillmark::sandbox
