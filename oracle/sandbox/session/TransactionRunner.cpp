/*
 * Parses transaction-control and session-only statements from their tokens and applies them to the
 * session state and its SQLite connection. Run handles COMMIT, ROLLBACK, ROLLBACK TO, SAVEPOINT
 * and SET TRANSACTION, and keeps Oracle savepoints as SQLite savepoints under a prefixed, quoted
 * name. RunSessionStatement accepts ALTER SESSION, SET ROLE and SET CONSTRAINTS, but acts only on
 * CURRENT_SCHEMA and NLS parameters. A clause the sandbox cannot emulate raises NotSupported at
 * its token rather than being ignored, and every success returns a cursor with the statement's
 * function code and zero rows.
 */
#include "oracle/sandbox/session/TransactionRunner.h"

#include "base/AsciiText.h"
#include "oracle/sandbox/sql/SqlTranslator.h"
#include "oracle/sandbox/sql/TokenStream.h"
#include "oracle/sandbox/types/NlsSettings.h"
#include "oracle/sandbox/types/SandboxCursor.h"
#include "oracle/sandbox/types/SandboxErrors.h"

namespace quillmark::sandbox {

namespace {

// Gives user savepoints their own prefix, so savepoint A becomes the quoted identifier S$A for
// SQLite.
std::string SavepointName(const std::string& name) {
    return QuoteIdentifier("S$" + name);
}

}  // namespace

std::unique_ptr<TOracleCursor> TTransactionRunner::Run(const std::vector<TToken>& tokens,
                                                       const TStatementInfo& info) {
    TTokenStream stream(tokens);
    TSqliteConnection& db = session_.Db();
    // Precondition: tokens holds at least one token.
    const TToken& first = tokens.front();
    // A DDL event or a DML trigger in progress means this statement is running inside a trigger
    // body.
    if ((session_.DdlEvent() != nullptr || session_.InDmlTrigger()) &&
        (first.Is("COMMIT") || first.Is("ROLLBACK") || first.Is("SAVEPOINT"))) {
        // A trigger's body shares the transaction of the statement that fired it.
        throw OraErrorAt(
            4092,
            "cannot " + (first.Is("SAVEPOINT") ? "SET SAVEPOINT" : first.Name()) + " in a trigger",
            first);
    }
    if (stream.Accept("COMMIT")) {
        stream.Accept("WORK");
        // The COMMENT text is consumed and discarded. Anything other than a string literal after
        // COMMENT is error 936.
        if (stream.Accept("COMMENT")) {
            if (stream.Peek().Kind != TSqlTokenKind::String) {
                stream.Fail(936, ParseErrorText(936));
            }
            stream.Next();
        }
        // WRITE options are accepted in any order and any number of times, and they change nothing
        // about the commit.
        if (stream.Accept("WRITE")) {
            while (stream.Accept("WAIT") || stream.Accept("NOWAIT") || stream.Accept("BATCH") ||
                   stream.Accept("IMMEDIATE")) {
            }
        }
        if (stream.IsWord("FORCE")) {
            throw NotSupportedAt("COMMIT FORCE", stream.Peek());
        }
        stream.ExpectEnd();
        session_.Commit();
    } else if (stream.Accept("ROLLBACK")) {
        stream.Accept("WORK");
        if (stream.Accept("TO")) {
            stream.Accept("SAVEPOINT");
            const TIdent name = stream.ExpectIdentifier();
            stream.ExpectEnd();
            const std::string quoted = SavepointName(name.Name);
            // With no open transaction no savepoint can exist, so SQLite is not asked. If SQLite
            // refuses the name because no such savepoint exists, the error is the same 1086.
            bool known = db.InTransaction();
            if (known) {
                try {
                    db.Exec("ROLLBACK TO " + quoted);
                } catch (const ESqliteError&) {
                    known = false;
                }
            }
            if (!known) {
                throw OraError(1086, "savepoint '" + name.Name +
                                         "' never established in this session or is invalid");
            }
        } else {
            if (stream.IsWord("FORCE")) {
                throw NotSupportedAt("ROLLBACK FORCE", stream.Peek());
            }
            stream.ExpectEnd();
            session_.Rollback();
        }
    } else if (stream.Accept("SAVEPOINT")) {
        const TIdent name = stream.ExpectIdentifier();
        stream.ExpectEnd();
        // Opens the session transaction first so the savepoint nests inside it; outside a
        // transaction, SQLite's SAVEPOINT would open one of its own.
        session_.EnsureTransaction();
        db.Exec("SAVEPOINT " + SavepointName(name.Name));
    } else {
        // SET TRANSACTION
        stream.Expect("SET");
        stream.Expect("TRANSACTION");
        if (stream.Accept("NAME")) {
            // The transaction name token is consumed without being checked or kept.
            stream.Next();
        } else if (stream.Accept("READ")) {
            if (stream.IsWord("ONLY")) {
                throw NotSupportedAt("SET TRANSACTION READ ONLY", stream.Peek());
            }
            // READ WRITE is the only access mode accepted.
            stream.Expect("WRITE");
        } else if (stream.Accept("ISOLATION")) {
            stream.Expect("LEVEL");
            if (stream.IsWord("SERIALIZABLE")) {
                throw NotSupportedAt("SERIALIZABLE transactions", stream.Peek());
            }
            // READ COMMITTED is the only isolation level accepted.
            stream.Expect("READ");
            stream.Expect("COMMITTED");
        } else if (stream.IsWord("USE")) {
            throw NotSupportedAt("SET TRANSACTION USE ROLLBACK SEGMENT", stream.Peek());
        } else {
            stream.Fail(905, ParseErrorText(905));
        }
        // A NAME clause may also follow the other options, as in SET TRANSACTION READ WRITE NAME
        // 'x'.
        if (stream.Accept("NAME")) {
            stream.Next();
        }
        stream.ExpectEnd();
        // The transaction starts now rather than at the next DML statement.
        session_.EnsureTransaction();
    }
    return std::make_unique<TSandboxCursor>(info.FunctionCode, 0);
}

std::unique_ptr<TOracleCursor> TTransactionRunner::RunSessionStatement(
    const std::vector<TToken>& tokens, const TStatementInfo& info) {
    TTokenStream stream(tokens);
    // Any DEFERRED token anywhere in the statement is refused. SET CONSTRAINTS ALL DEFERRED fails,
    // while SET CONSTRAINTS ALL IMMEDIATE and SET ROLE are accepted with no effect.
    if (stream.IsWord("SET")) {
        // SET ROLE and SET CONSTRAINTS: roles and deferred constraints do
        // not change what the sandbox allows or checks.
        if (stream.IsWord("CONSTRAINTS", 1) || stream.IsWord("CONSTRAINT", 1)) {
            bool deferred = false;
            for (const TToken& token : tokens) {
                deferred = deferred || token.Is("DEFERRED");
            }
            if (deferred) {
                throw NotSupportedAt("deferred constraints", tokens[0]);
            }
        }
        return std::make_unique<TSandboxCursor>(info.FunctionCode, 0);
    }
    stream.Expect("ALTER");
    stream.Expect("SESSION");
    if (stream.Accept("ENABLE") || stream.Accept("DISABLE") || stream.Accept("FORCE")) {
        // ENABLE/DISABLE PARALLEL DML, COMMIT IN PROCEDURE, ... change nothing here.
        return std::make_unique<TSandboxCursor>(info.FunctionCode, 0);
    }
    // These forms return at once, and the tokens after CLOSE or ADVISE are not checked.
    if (stream.IsWord("CLOSE") || stream.IsWord("ADVISE")) {
        return std::make_unique<TSandboxCursor>(info.FunctionCode, 0);
    }
    // Every other ALTER SESSION form must be SET; parse errors from here on are reported as 922.
    stream.Expect("SET", 922);
    // Reads parameter = value pairs for as long as the next token is an identifier, so SET
    // NLS_DATE_FORMAT = 'DD.MM' NLS_SORT = BINARY sets two parameters.
    do {
        const TIdent parameter = stream.ExpectIdentifier(922);
        stream.ExpectSymbol("=");
        const TToken& value = stream.Next();
        if (value.Kind == TSqlTokenKind::End) {
            stream.Fail(922, ParseErrorText(922));
        }
        if (parameter.Name == "CURRENT_SCHEMA") {
            // A string literal such as 'SCOTT' is rejected like an unknown user; only a name token
            // is accepted.
            if (!value.IsName()) {
                throw OraErrorAt(1435, "user does not exist", value);
            }
            const std::string schema = value.Name();
            if (!session_.Catalog().FindUser(schema)) {
                throw OraErrorAt(1435, "user does not exist", value);
            }
            // The connection attaches first, so if AttachSchema throws, the session's schema stays
            // as it was.
            session_.Connection().AttachSchema(schema);
            session_.SetSchema(schema);
        } else if (parameter.Name == "EDITION" || parameter.Name == "CONTAINER") {
            throw NotSupported("ALTER SESSION SET " + parameter.Name);
        } else if (IsNlsParameter(parameter.Name)) {
            const std::string text =
                value.Kind == TSqlTokenKind::String ? value.Text : ascii::Upper(value.Text);
            try {
                SetNlsParameter(session_.MutableNls(), parameter.Name, text);
            } catch (const EOracleError& error) {
                // Rethrown with the value token's line and column, so the error points at the
                // value that was rejected.
                throw EOracleError(error.what(), error.ErrorCode(), value.Line, value.Column);
            }
        }
        // Other parameters (optimizer and trace switches, ...) are
        // accepted: the sandbox's answers do not depend on them.
    } while (!stream.AtEnd() && stream.PeekIsIdentifier());
    // A leftover token that does not start another pair makes this a 922.
    stream.ExpectEnd(922);
    return std::make_unique<TSandboxCursor>(info.FunctionCode, 0);
}

}  // namespace quillmark::sandbox
