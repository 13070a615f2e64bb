/*
 * Maps an ESqliteError raised while running a statement to the EOracleError an Oracle user would
 * get. MapSqliteError first turns SQLite's error offset into a line and column of the statement as
 * written, using the translation's source map in the context. It then tries, in order, a fault
 * raised by the sandbox's own functions, SQLite's primary result code, the constraint kinds, known
 * message texts and the engine's size limits, and the first match decides the error. Constraint
 * messages draw on the context's owner, verb and the two name callbacks, and anything left becomes
 * error 600 carrying SQLite's text.
 */
#include "oracle/sandbox/sql/ErrorMapper.h"

#include <regex>

#include "base/AsciiText.h"
#include "oracle/sandbox/functions/FunctionFault.h"
#include "oracle/sandbox/types/SandboxErrors.h"

namespace quillmark::sandbox {

namespace {

// Compares the first prefix.size() characters. When text is shorter, substr returns all of it and
// the comparison fails, so no bounds check is needed.
bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

// «"T"."C"» from SQLite's «T.C».
std::string QuotedParts(const std::string& name) {
    // Splits at each dot, drops one leading '@' from every part and passes each part through
    // QuotedName, joining the results with dots. «E.@SAL» gives QuotedName("E") + "." +
    // QuotedName("SAL"), and a name with no dot yields one quoted part.
    std::string result;
    std::size_t start = 0;
    for (;;) {
        const std::size_t dot = name.find('.', start);
        if (!result.empty()) {
            result += ".";
        }
        std::string part =
            name.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        if (!part.empty() && part[0] == '@') {
            part.erase(0, 1);
        }
        result += QuotedName(part);
        if (dot == std::string::npos) {
            return result;
        }
        start = dot + 1;
    }
}

// Gives the text after the first ": ", or an empty string when there is none: «NOT NULL constraint
// failed: EMP.ENAME» gives «EMP.ENAME».
std::string AfterColon(const std::string& message) {
    const std::size_t colon = message.find(": ");
    return colon == std::string::npos ? std::string() : message.substr(colon + 2);
}

}  // namespace

// MapSqliteError also returns this for SQLITE_INTERRUPT, so both paths give the same Oracle error.
EOracleError CancelledError() {
    return OraError(1013, "user requested cancel of current operation");
}

EOracleError MapSqliteError(const ESqliteError& error, const TErrorContext& context) {
    const std::string& message = error.what();
    int line = 0;
    int column = 0;
    // The offset SQLite reports is counted in the UTF-8 form of the translated SQL.
    // Utf8PrefixLength turns it into the offset SourceAt takes, and SourceAt gives back the place
    // in the original statement. Without a translation, with a negative offset or with no source
    // position, line and column stay 0.
    if (context.Translation != nullptr && error.Offset() >= 0) {
        const std::string utf8 = ToUtf8(context.Translation->Sql);
        const int offset = Utf8PrefixLength(utf8, error.Offset());
        if (const TSqlPos* pos = context.Translation->SourceAt(offset)) {
            line = pos->Line;
            column = pos->Column;
        }
    }
    // An error one of the sandbox's own functions raised is Oracle's already.
    if (auto fault = TakeFunctionFault(message)) {
        return EOracleError(fault->Message, fault->Code, line, column);
    }
    switch (error.Code()) {
        case SQLITE_INTERRUPT:
            return CancelledError();
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            // SQLITE_BUSY_SNAPSHOT is an extended code of SQLITE_BUSY. A stale snapshot maps to
            // the serialization error, and any other busy or locked database maps to error 54.
            if (error.ExtendedCode() == SQLITE_BUSY_SNAPSHOT) {
                return OraError(8177, "can't serialize access for this transaction");
            }
            return OraError(54,
                            "resource busy and acquire with NOWAIT specified or timeout expired");
        case SQLITE_FULL:
            return OraError(1653, "unable to extend table (the sandbox's disk is full)");
        case SQLITE_READONLY:
            return OraError(16000, "database or pluggable database open for read-only access");
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
            // SQLite's own message goes into the text so that its cause is kept.
            return OraError(1578, "ORACLE data block corrupted (" + message + ")");
        case SQLITE_CANTOPEN:
        case SQLITE_IOERR:
            return OraError(1115, "IO error reading block from file (" + message + ")");
        case SQLITE_NOMEM:
            return OraError(4030, "out of process memory");
        case SQLITE_TOOBIG:
            return OraError(1489, "result of string concatenation is too long");
        // Any other primary code goes on to the constraint and message checks below.
        default:
            break;
    }
    if (error.Code() == SQLITE_CONSTRAINT) {
        // detail is what SQLite puts after the colon, such as «EMP.ENAME» or a constraint's name,
        // depending on the kind.
        const std::string detail = AfterColon(message);
        const int extended = error.ExtendedCode();
        if (extended == SQLITE_CONSTRAINT_NOTNULL) {
            // «NOT NULL constraint failed: EMP.ENAME»
            const std::size_t dot = detail.find('.');
            // With Owner HR and detail «EMP.ENAME», the target is the three quoted parts HR, EMP
            // and ENAME joined by dots. An UPDATE gives error 1407; any other verb gives 1400.
            const std::string target = QuotedName(context.Owner) + "." +
                                       QuotedName(detail.substr(0, dot)) + "." +
                                       QuotedName(detail.substr(dot + 1));
            if (context.Verb == "UPDATE") {
                return OraError(1407, "cannot update (" + target + ") to NULL");
            }
            return OraError(1400, "cannot insert NULL into (" + target + ")");
        }
        if (extended == SQLITE_CONSTRAINT_UNIQUE || extended == SQLITE_CONSTRAINT_PRIMARYKEY) {
            const std::size_t dot = detail.find('.');
            std::string name;
            // «index 'NAME'» for an index on expressions.
            if (detail.rfind("index '", 0) == 0 && detail.size() > 8) {
                name = detail.substr(7, detail.size() - 8);
                if (name.rfind(kNullPartKeyPrefix, 0) == 0) {
                    name.erase(0, kNullPartKeyPrefix.size());
                }
            } else if (context.UniqueConstraint) {
                // Otherwise the callback gets the table before the first dot and the whole detail,
                // e.g. «EMP» and «EMP.A, EMP.B». With no callback or an empty answer the message
                // shows «?».
                name = context.UniqueConstraint(detail.substr(0, dot), detail);
            }
            return OraError(1, "unique constraint (" + context.Owner + "." +
                                   (name.empty() ? std::string("?") : name) + ") violated");
        }
        if (extended == SQLITE_CONSTRAINT_FOREIGNKEY) {
            std::string name;
            // The callback receives only the verb. With no callback or an empty answer, the name
            // is the owner followed by «.?». A DELETE gives the child-record error 2292; every
            // other verb gives the parent-key error 2291.
            if (context.ForeignKeyConstraint) {
                name = context.ForeignKeyConstraint(context.Verb);
            }
            if (name.empty()) {
                name = context.Owner + ".?";
            }
            if (context.Verb == "DELETE") {
                return OraError(
                    2292, "integrity constraint (" + name + ") violated - child record found");
            }
            return OraError(2291,
                            "integrity constraint (" + name + ") violated - parent key not found");
        }
        if (extended == SQLITE_CONSTRAINT_CHECK) {
            // For a CHECK constraint, detail is the constraint's name as SQLite reports it, placed
            // after the owner.
            return OraError(2290,
                            "check constraint (" + context.Owner + "." + detail + ") violated");
        }
        // Other constraint kinds keep SQLite's detail as it stands.
        return OraError(1, "constraint violated (" + detail + ")");
    }
    // «no such column: » is 16 characters long, and the rest, possibly qualified like «E.ENAME»,
    // is quoted part by part. From here on each error carries the line and column found above.
    if (StartsWith(message, "no such column: ")) {
        return OraError(904, QuotedParts(message.substr(16)) + ": invalid identifier", line,
                        column);
    }
    if (StartsWith(message, "ambiguous column name: ")) {
        return OraError(918, "column ambiguously defined", line, column);
    }
    if (StartsWith(message, "no such table: ")) {
        return OraError(942, "table or view does not exist", line, column);
    }
    // The 18-character prefix is dropped and the function name is upper-cased before quoting.
    if (StartsWith(message, "no such function: ")) {
        return OraError(904, QuotedName(ascii::Upper(message.substr(18))) + ": invalid identifier",
                        line, column);
    }
    if (StartsWith(message, "wrong number of arguments to function")) {
        return OraError(909, "invalid number of arguments", line, column);
    }
    if (StartsWith(message, "misuse of aggregate")) {
        return OraError(934, "group function is not allowed here", line, column);
    }
    if (StartsWith(message, "misuse of window function")) {
        return OraError(30483, "window  functions are not allowed here", line, column);
    }
    // These texts are searched for anywhere in the message, not only at its start.
    if (message.find("GROUP BY clause is required") != std::string::npos) {
        return OraError(979, "not a GROUP BY expression", line, column);
    }
    if (message.find("sub-select returns") != std::string::npos ||
        message.find("row value misused") != std::string::npos) {
        return OraError(913, "too many values", line, column);
    }
    if (message.find("do not have the same number of result columns") != std::string::npos) {
        return OraError(1789, "query block has incorrect number of result columns", line, column);
    }
    if (message.find("ORDER BY term out of range") != std::string::npos) {
        return OraError(1785, "ORDER BY item must be the number of a SELECT-list expression", line,
                        column);
    }
    if (message.find("ORDER BY term does not match any column") != std::string::npos) {
        return OraError(1785, "ORDER BY item must be the number of a SELECT-list expression", line,
                        column);
    }
    if (message.find("has no column named") != std::string::npos) {
        // The column is the message's last word: «table EMP has no column named X» gives X.
        const std::size_t named = message.rfind(' ');
        return OraError(904, QuotedName(message.substr(named + 1)) + ": invalid identifier", line,
                        column);
    }
    if (message.find("values were supplied") != std::string::npos ||
        message.find("values for") != std::string::npos) {
        return OraError(947, "not enough values", line, column);
    }
    if (message.find("duplicate column name") != std::string::npos) {
        return OraError(957, "duplicate column name", line, column);
    }
    if (message.find("integer overflow") != std::string::npos) {
        return OraError(1426, "numeric overflow", line, column);
    }
    if (message.find("circularly defined") != std::string::npos) {
        return OraError(1731, "circular view definition encountered", line, column);
    }
    // The storage engine's own limits on the statement it is given: Oracle
    // takes such statements, the sandbox cannot.
    for (const char* limit :
         {"parser stack overflow", "Expression tree is too large", "too many arguments on function",
          "too many terms in compound", "too many columns", "too many terms in ORDER BY"}) {
        // The first listed text found decides, and SQLite's full message goes into the
        // explanation.
        if (message.find(limit) != std::string::npos) {
            return NotSupported("a statement this large or this deeply nested (" + message + ")",
                                line, column);
        }
    }
    // Anything else is a fault of the sandbox itself, not of the statement.
    return OraError(600, "internal error code, arguments: [sandbox], [" + message + "]", line,
                    column);
}

}  // namespace quillmark::sandbox
