// DML statements of a session translated once and run again. Scripts insert
// rows with long runs of INSERT ... VALUES statements that differ only in
// their literals: the statements of one shape (the same tokens but for the
// literals, the same schema) share one translation and one prepared SQLite
// statement, and each run binds its own literals when they go into their
// columns as they stand. Entries are valid for one catalog generation.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "oracle/sandbox/SqlTokenizer.h"
#include "oracle/sandbox/SqlTranslator.h"
#include "oracle/sandbox/Sqlite.h"

namespace quillmark::sandbox {

class TStatementCache {
public:
    struct TEntry {
        // False: the statement's shape cannot be shared (a literal is not
        // a column value); statements of it are translated each time.
        bool Shared = false;
        TTranslation Translation;
        std::unique_ptr<TSqliteStatement> Statement;
        int FunctionCode = 0;
        std::string Verb;
        std::string Owner;
        // The schemas the statement reads or writes (attached before a run).
        std::set<std::string> Schemas;
        uint64_t Generation = 0;
    };

    // The shape of a statement run in Schema: its tokens with every number
    // and text literal replaced by a mark of its kind.
    static std::string ShapeKey(const std::vector<TToken>& tokens, const std::string& schema);
    // Whether a translation made with literal parameters has every literal
    // of Tokens as a parameter, so that it serves all statements of the shape.
    static bool CoversAllLiterals(const TTranslation& translation,
                                  const std::vector<TToken>& tokens);
    // Binds the literal parameters of Translation with the values in
    // Tokens; false when a literal does not go into its column as it stands
    // (it needs a check, rounding or padding, or is in error): then the
    // statement is to be translated on its own.
    static bool BindLiterals(TSqliteStatement& statement, const TTranslation& translation,
                             const std::vector<TToken>& tokens);

    // The entry of Key made in Generation; null when there is none.
    TEntry* Find(const std::string& key, uint64_t generation);
    TEntry& Add(const std::string& key, TEntry entry);
    void Clear() { entries_.clear(); }

private:
    static constexpr std::size_t kMaxEntries = 64;
    std::unordered_map<std::string, TEntry> entries_;
};

}  // namespace quillmark::sandbox
