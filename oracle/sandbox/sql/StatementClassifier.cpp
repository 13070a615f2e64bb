/*
 * Sorts a statement by its leading tokens into a class that decides how it is run, plus a command
 * code. ClassifyStatement skips any leading parentheses, takes SELECT there or WITH at the very
 * start as a query, and otherwise matches the first word against a chain of keyword tests,
 * checking the second word too for SET, ALTER, TRUNCATE and ANALYZE. For CREATE, ALTER and DROP,
 * ObjectTypeAt skips modifier words to find the object kind, and CodeOf looks up that kind's code
 * in kObjectCodes through a pointer to the Create, Alter or Drop member. A statement that matches
 * none of the tests stays Unknown with code 0.
 */
#include "oracle/sandbox/sql/StatementClassifier.h"

#include <array>

namespace quillmark::sandbox {

namespace {

// Bounds-checked lookahead over the tokens: an index past the end never matches a word, and At
// returns a shared default token, so callers need no size checks.
class TWords {
public:
    explicit TWords(const std::vector<TToken>& tokens) : tokens_(tokens) {}
    bool Is(std::size_t i, std::string_view word) const {
        return i < tokens_.size() && tokens_[i].Is(word);
    }
    const TToken& At(std::size_t i) const {
        // Function-local static, so the reference At returns for an out-of-range index stays valid
        // for the life of the program.
        static const TToken kEnd;
        return i < tokens_.size() ? tokens_[i] : kEnd;
    }

private:
    const std::vector<TToken>& tokens_;
};

struct TObjectCode {
    std::string_view Type;
    // A zero in a column means the table holds no code for that verb; CodeOf then gives 0, the
    // same as for an unknown kind.
    int Create;
    int Alter;
    int Drop;
};

// CREATE, ALTER and DROP codes of each object kind.
constexpr std::array<TObjectCode, 20> kObjectCodes = {{
    {"TABLE", 1, 26, 8},        {"VIEW", 10, 88, 7},          {"INDEX", 20, 41, 21},
    {"SEQUENCE", 13, 14, 16},   {"SYNONYM", 30, 0, 31},       {"USER", 19, 53, 11},
    {"ROLE", 12, 79, 6},        {"PROCEDURE", 24, 25, 68},    {"FUNCTION", 91, 92, 93},
    {"PACKAGE", 94, 95, 96},    {"PACKAGE BODY", 97, 98, 99}, {"TRIGGER", 59, 60, 61},
    {"TYPE", 77, 80, 78},       {"TYPE BODY", 81, 82, 83},    {"LIBRARY", 159, 0, 84},
    {"DIRECTORY", 157, 0, 158}, {"TABLESPACE", 49, 50, 51},   {"PROFILE", 65, 67, 66},
    {"CLUSTER", 18, 0, 22},     {"DATABASE", 44, 45, 0},
}};

// A CREATE of one of these kinds is classed StoredCode instead of Ddl; ALTER and DROP of them stay
// Ddl.
bool IsStoredCodeType(std::string_view type) {
    return type == "PROCEDURE" || type == "FUNCTION" || type == "PACKAGE" ||
           type == "PACKAGE BODY" || type == "TRIGGER" || type == "TYPE" || type == "TYPE BODY" ||
           type == "LIBRARY";
}

// The object kind named at I (skipping the modifiers that may stand before
// it); empty when none.
std::string ObjectTypeAt(const TWords& words, std::size_t i) {
    static constexpr std::string_view kModifiers[] = {
        "OR",     "REPLACE", "FORCE",   "NOFORCE", "EDITIONABLE", "NONEDITIONABLE", "EDITIONING",
        "UNIQUE", "BITMAP",  "PUBLIC",  "GLOBAL",  "TEMPORARY",   "PRIVATE",        "NO",
        "AND",    "COMPILE", "RESOLVE", "JAVA",    "SHARED",      "NOSHARED"};
    // Skips a run of modifiers in any order: for «CREATE OR REPLACE FORCE VIEW v», starting at 1
    // it passes OR, REPLACE and FORCE and stops at VIEW, index 4.
    for (;;) {
        bool skipped = false;
        for (std::string_view modifier : kModifiers) {
            if (words.Is(i, modifier)) {
                ++i;
                skipped = true;
                break;
            }
        }
        if (!skipped) {
            break;
        }
    }
    for (const TObjectCode& code : kObjectCodes) {
        const std::string_view type = code.Type;
        const std::size_t space = type.find(' ');
        if (space == std::string_view::npos) {
            // PACKAGE and TYPE are refused when BODY follows, so that the two-word entries later
            // in the table, PACKAGE BODY and TYPE BODY, get to match instead.
            if (words.Is(i, type) && !(type == "PACKAGE" && words.Is(i + 1, "BODY")) &&
                !(type == "TYPE" && words.Is(i + 1, "BODY"))) {
                return std::string(type);
            }
        } else if (words.Is(i, type.substr(0, space)) && words.Is(i + 1, type.substr(space + 1))) {
            return std::string(type);
        }
    }
    // Returned as a name only: with no entry in kObjectCodes, CodeOf gives it 0.
    if (words.Is(i, "MATERIALIZED") && words.Is(i + 1, "VIEW")) {
        return "MATERIALIZED VIEW";
    }
    if (words.Is(i, "DATABASE") && words.Is(i + 1, "LINK")) {
        return "DATABASE LINK";
    }
    return {};
}

// Which selects the verb's column; an empty or unlisted type gives 0.
int CodeOf(const std::string& type, int TObjectCode::*which) {
    for (const TObjectCode& code : kObjectCodes) {
        if (code.Type == type) {
            return code.*which;
        }
    }
    return 0;
}

}  // namespace

TStatementInfo ClassifyStatement(const std::vector<TToken>& tokens) {
    TWords words(tokens);
    TStatementInfo info;
    std::size_t first = 0;
    // A query may start with parentheses.
    while (first < tokens.size() && tokens[first].IsSymbol("(")) {
        ++first;
    }
    const TToken& start = words.At(first);
    // WITH counts only as the first token, so «(SELECT ...)» is a query but «(WITH ...)» is not.
    if (start.Is("SELECT") || (start.Is("WITH") && first == 0)) {
        info.Class = TStatementClass::Query;
        info.FunctionCode = 4;
        return info;
    }
    // Anything else behind a parenthesis stays Unknown with code 0.
    if (first > 0) {
        return info;
    }
    if (start.Is("INSERT")) {
        // Aggregate assignment sets Class and FunctionCode and leaves ObjectType empty.
        info = {TStatementClass::Dml, 3, {}};
    } else if (start.Is("UPDATE")) {
        info = {TStatementClass::Dml, 5, {}};
    } else if (start.Is("DELETE")) {
        info = {TStatementClass::Dml, 9, {}};
    } else if (start.Is("MERGE")) {
        info = {TStatementClass::Dml, 189, {}};
    } else if (start.Is("COMMIT")) {
        info = {TStatementClass::Transaction, 54, {}};
    } else if (start.Is("ROLLBACK")) {
        info = {TStatementClass::Transaction, 55, {}};
    } else if (start.Is("SAVEPOINT")) {
        info = {TStatementClass::Transaction, 56, {}};
    } else if (start.Is("SET") && words.Is(1, "TRANSACTION")) {
        info = {TStatementClass::Transaction, 33, {}};
    } else if (start.Is("SET") && words.Is(1, "ROLE")) {
        info = {TStatementClass::Session, 2, {}};
    } else if (start.Is("SET") && words.Is(1, "CONSTRAINTS")) {
        info = {TStatementClass::Session, 90, {}};
    } else if (start.Is("LOCK")) {
        info = {TStatementClass::Lock, 35, {}};
    } else if (start.Is("BEGIN") || start.Is("DECLARE") || start.IsSymbol("<<")) {
        info = {TStatementClass::PlSql, 34, {}};
    } else if (start.Is("CALL")) {
        info = {TStatementClass::PlSql, 170, {}};
    } else if (start.Is("EXPLAIN")) {
        info = {TStatementClass::Explain, 27, {}};
    } else if (start.Is("ALTER") && words.Is(1, "SESSION")) {
        info = {TStatementClass::Session, 52, {}};
    } else if (start.Is("ALTER") && words.Is(1, "SYSTEM")) {
        info = {TStatementClass::Ddl, 49, {}};
    } else if (start.Is("CREATE") || start.Is("ALTER") || start.Is("DROP")) {
        // The kind starts at the second word: «DROP PACKAGE BODY p» gives PACKAGE BODY, the Drop
        // code 99 and class Ddl, because only CREATE makes StoredCode.
        const std::string type = ObjectTypeAt(words, 1);
        info.ObjectType = type;
        const bool create = start.Is("CREATE");
        info.FunctionCode = CodeOf(type, create              ? &TObjectCode::Create
                                         : start.Is("ALTER") ? &TObjectCode::Alter
                                                             : &TObjectCode::Drop);
        info.Class =
            create && IsStoredCodeType(type) ? TStatementClass::StoredCode : TStatementClass::Ddl;
        // CREATE SCHEMA AUTHORIZATION
        if (create && words.Is(1, "SCHEMA")) {
            info.FunctionCode = 17;
        }
    } else if (start.Is("TRUNCATE")) {
        // The second word picks the code here and for ANALYZE; other forms take the default codes,
        // 85 and 62.
        info = {TStatementClass::Ddl, words.Is(1, "CLUSTER") ? 86 : 85, {}};
    } else if (start.Is("RENAME")) {
        info = {TStatementClass::Ddl, 37, {}};
    } else if (start.Is("COMMENT")) {
        info = {TStatementClass::Ddl, 38, {}};
    } else if (start.Is("GRANT")) {
        info = {TStatementClass::Ddl, 28, {}};
    } else if (start.Is("REVOKE")) {
        info = {TStatementClass::Ddl, 29, {}};
    } else if (start.Is("AUDIT")) {
        info = {TStatementClass::Ddl, 39, {}};
    } else if (start.Is("NOAUDIT")) {
        info = {TStatementClass::Ddl, 40, {}};
    } else if (start.Is("ANALYZE")) {
        info = {TStatementClass::Ddl,
                words.Is(1, "INDEX") ? 63 : (words.Is(1, "CLUSTER") ? 64 : 62),
                {}};
    } else if (start.Is("PURGE") || start.Is("FLASHBACK")) {
        // Classed Ddl but left with code 0.
        info = {TStatementClass::Ddl, 0, {}};
    }
    return info;
}

}  // namespace quillmark::sandbox
