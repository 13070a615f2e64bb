// What kind of statement a text is, from its first words: how the sandbox
// runs it and which Oracle statement function code it reports.
#pragma once

#include <string>
#include <vector>

#include "oracle/sandbox/sql/SqlTokenizer.h"

namespace quillmark::sandbox {

enum class TStatementClass {
    Query,        // SELECT, WITH
    Dml,          // INSERT, UPDATE, DELETE, MERGE
    Transaction,  // COMMIT, ROLLBACK, SAVEPOINT, SET TRANSACTION
    Lock,         // LOCK TABLE
    Ddl,          // CREATE, ALTER, DROP, TRUNCATE, RENAME, COMMENT, GRANT, REVOKE, ANALYZE, ...
    StoredCode,   // CREATE [OR REPLACE] PROCEDURE, FUNCTION, PACKAGE [BODY], TRIGGER, TYPE [BODY],
                  // LIBRARY
    PlSql,        // BEGIN, DECLARE, CALL
    Session,      // ALTER SESSION
    Explain,      // EXPLAIN PLAN
    Unknown,
};

struct TStatementInfo {
    TStatementClass Class = TStatementClass::Unknown;
    // Oracle's SQL command code (1 CREATE TABLE, 3 INSERT, 4 SELECT, ...).
    int FunctionCode = 0;
    // For stored code: PROCEDURE, FUNCTION, PACKAGE, PACKAGE BODY, TRIGGER,
    // TYPE, TYPE BODY or LIBRARY.
    std::string ObjectType;
};

TStatementInfo ClassifyStatement(const std::vector<TToken>& tokens);

}  // namespace quillmark::sandbox
