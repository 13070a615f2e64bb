// Runs queries and DML: parses the statement, translates it, binds the
// bind variables it names, runs it on SQLite and reports what Oracle would:
// the rows with their columns, the rows processed, the error with its number
// and place. DML opens a transaction and is undone on its own when it fails.
#pragma once

#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "oracle/OracleCursor.h"
#include "oracle/OracleVariables.h"
#include "oracle/sandbox/sql/ErrorMapper.h"
#include "oracle/sandbox/sql/StatementClassifier.h"
#include "oracle/sandbox/sql/TextShape.h"
#include "oracle/sandbox/state/SandboxResolver.h"
#include "oracle/sandbox/state/SessionState.h"
#include "oracle/sandbox/state/StatementCache.h"

namespace quillmark::sandbox {

class TQueryRunner {
public:
    TQueryRunner(TSessionState& session, TSandboxResolver& resolver)
        : session_(session), resolver_(resolver) {}

    std::unique_ptr<TOracleCursor> RunQuery(const std::vector<TToken>& tokens,
                                            const std::vector<TOracleVariable>& binds);
    // TextKey, when given, is the statement's text shape key: an INSERT
    // that shares a statement makes later ones of that text find it.
    std::unique_ptr<TOracleCursor> RunDml(const std::vector<TToken>& tokens,
                                          const TStatementInfo& info,
                                          const std::vector<TOracleVariable>& binds,
                                          const std::string* textKey = nullptr);
    // An INSERT ... VALUES whose text shape an earlier one shared a
    // statement under: that statement run with this one's literals; null
    // when the shape is unknown or a literal does not fit as it stands (the
    // statement then takes the full way).
    std::unique_ptr<TOracleCursor> RunKnownShape(const TTextShape& shape,
                                                 const std::vector<TOracleVariable>& binds);
    std::unique_ptr<TOracleCursor> RunLock(const std::vector<TToken>& tokens);

    // Prepares a translated statement; SQLite's errors become Oracle's.
    TSqliteStatement Prepare(const TTranslation& translation, const TErrorContext& context);
    // Binds the variables the translation names; ORA-01008 for a missing one.
    static void BindVariables(TSqliteStatement& statement, const TTranslation& translation,
                              const std::vector<TOracleVariable>& binds);
    // Binds one value as a column of its type stores it.
    static void BindValue(TSqliteStatement& statement, int index, const TOracleValue& value);
    // What tells a statement's SQLite errors as Oracle's (constraint names).
    TErrorContext ContextFor(const TTranslation* translation, const std::string& verb,
                             const std::string& owner);

private:
    // Whether the query is one block over one table (its rows have rowids).
    bool IsOneTableBlock(const TQuery& query);
    // INSERT ... VALUES through the session's statement cache: the shared
    // statement of its shape run with its literals; null when the
    // statement's shape cannot be shared.
    std::unique_ptr<TOracleCursor> RunSharedInsert(const std::vector<TToken>& tokens,
                                                   const TStatementInfo& info,
                                                   const std::vector<TOracleVariable>& binds,
                                                   const std::string* textKey);
    // Runs the shared statement of Entry with Literals; null when a literal
    // does not go into its column as it stands.
    std::unique_ptr<TOracleCursor> RunShared(TStatementCache::TEntry& entry,
                                             const std::vector<std::string_view>& literals,
                                             const std::vector<TOracleVariable>& binds);
    // Takes the write locks of the tables (SELECT ... FOR UPDATE, LOCK TABLE).
    void LockTables(const std::set<std::string>& tables);
    // ORA-04091 when the statement names a table that a row trigger's
    // statement is changing.
    void CheckNotMutating(const TTranslation& translation);

    TSessionState& session_;
    TSandboxResolver& resolver_;
};

}  // namespace quillmark::sandbox
