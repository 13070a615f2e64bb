#include "oracle/sandbox/DdlParser.h"

#include <charconv>
#include <cmath>

#include "base/AsciiText.h"
#include "oracle/sandbox/SandboxErrors.h"
#include "oracle/sandbox/SqlParser.h"

namespace quillmark::sandbox {

namespace {

int ReadInteger(TTokenStream& tokens) {
    const TToken& token = tokens.Peek();
    int value = 0;
    if (token.Kind != TSqlTokenKind::Number) {
        tokens.Fail(1727, "numeric precision specifier is out of range (1 to 38)");
    }
    const auto result =
        std::from_chars(token.Text.data(), token.Text.data() + token.Text.size(), value);
    if (result.ec != std::errc() || result.ptr != token.Text.data() + token.Text.size()) {
        tokens.Fail(1727, "numeric precision specifier is out of range (1 to 38)");
    }
    tokens.Next();
    return value;
}

}  // namespace

TOracleType TDdlParser::ParseDataType() {
    const TToken& start = tokens_.Peek();
    if (start.Kind != TSqlTokenKind::Word) {
        tokens_.Fail(902, ParseErrorText(902));
    }
    const std::string name = start.Name();
    tokens_.Next();
    TOracleType type;
    auto lengthClause = [&](int maxLength, bool required) {
        if (!tokens_.IsSymbol("(")) {
            if (required) {
                tokens_.Fail(906, ParseErrorText(906));
            }
            type.Length = 1;
            return;
        }
        tokens_.Next();
        const TToken& at = tokens_.Peek();
        const int length = ReadInteger(tokens_);
        if (length <= 0) {
            throw OraErrorAt(1723, "zero-length columns are not allowed", at);
        }
        if (length > maxLength) {
            throw OraErrorAt(910, "specified length too long for its datatype", at);
        }
        type.Length = length;
        if (tokens_.Accept("CHAR")) {
            type.CharSemantics = true;
        } else {
            tokens_.Accept("BYTE");
        }
        tokens_.ExpectSymbol(")");
    };
    if (name == "VARCHAR2" || name == "VARCHAR") {
        type.Kind = TOracleTypeKind::Varchar2;
        lengthClause(4000, true);
    } else if (name == "NVARCHAR2") {
        type.Kind = TOracleTypeKind::NVarchar2;
        lengthClause(2000, true);
    } else if (name == "CHAR" || name == "CHARACTER") {
        type.Kind = TOracleTypeKind::Char;
        if (tokens_.Accept("VARYING")) {
            type.Kind = TOracleTypeKind::Varchar2;
            lengthClause(4000, true);
        } else {
            lengthClause(2000, false);
        }
    } else if (name == "NCHAR") {
        type.Kind = TOracleTypeKind::NChar;
        lengthClause(1000, false);
    } else if (name == "RAW") {
        type.Kind = TOracleTypeKind::Raw;
        lengthClause(2000, true);
    } else if (name == "NUMBER" || name == "NUMERIC" || name == "DECIMAL" || name == "DEC") {
        type.Kind = TOracleTypeKind::Number;
        if (tokens_.AcceptSymbol("(")) {
            const TToken& at = tokens_.Peek();
            int precision = -1;
            if (!tokens_.AcceptSymbol("*")) {
                precision = ReadInteger(tokens_);
                if (precision < 1 || precision > 38) {
                    throw OraErrorAt(1727, "numeric precision specifier is out of range (1 to 38)",
                                     at);
                }
            }
            type.Precision = precision;
            type.Scale = 0;
            if (tokens_.AcceptSymbol(",")) {
                const TToken& scaleAt = tokens_.Peek();
                const bool negative = tokens_.AcceptSymbol("-");
                const int scale = ReadInteger(tokens_) * (negative ? -1 : 1);
                if (scale < -84 || scale > 127) {
                    throw OraErrorAt(1728, "numeric scale specifier is out of range (-84 to 127)",
                                     scaleAt);
                }
                type.Scale = scale;
            }
            tokens_.ExpectSymbol(")");
        } else if (name != "NUMBER") {
            type.Precision = 38;
            type.Scale = 0;
        }
    } else if (name == "INTEGER" || name == "INT" || name == "SMALLINT") {
        type.Kind = TOracleTypeKind::Number;
        type.Precision = -1;
        type.Scale = 0;
    } else if (name == "FLOAT") {
        type.Kind = TOracleTypeKind::Float;
        if (tokens_.AcceptSymbol("(")) {
            const TToken& at = tokens_.Peek();
            const int precision = ReadInteger(tokens_);
            if (precision < 1 || precision > 126) {
                throw OraErrorAt(1724, "floating point precision is out of range (1 to 126)", at);
            }
            type.Precision = precision;
            tokens_.ExpectSymbol(")");
        }
    } else if (name == "REAL") {
        type.Kind = TOracleTypeKind::Float;
        type.Precision = 63;
    } else if (name == "DOUBLE") {
        tokens_.Expect("PRECISION");
        type.Kind = TOracleTypeKind::Float;
        type.Precision = 126;
    } else if (name == "BINARY_FLOAT") {
        type.Kind = TOracleTypeKind::BinaryFloat;
    } else if (name == "BINARY_DOUBLE") {
        type.Kind = TOracleTypeKind::BinaryDouble;
    } else if (name == "DATE") {
        type.Kind = TOracleTypeKind::Date;
    } else if (name == "TIMESTAMP") {
        type.Kind = TOracleTypeKind::Timestamp;
        type.Precision = 6;
        if (tokens_.AcceptSymbol("(")) {
            const TToken& at = tokens_.Peek();
            const int precision = ReadInteger(tokens_);
            if (precision < 0 || precision > 9) {
                throw OraErrorAt(30088, "datetime/interval precision is out of range", at);
            }
            type.Precision = precision;
            tokens_.ExpectSymbol(")");
        }
        if (tokens_.IsWord("WITH")) {
            throw NotSupportedAt("TIMESTAMP WITH TIME ZONE", tokens_.Peek());
        }
    } else if (name == "CLOB") {
        type.Kind = TOracleTypeKind::Clob;
    } else if (name == "NCLOB") {
        type.Kind = TOracleTypeKind::NClob;
    } else if (name == "BLOB") {
        type.Kind = TOracleTypeKind::Blob;
    } else if (name == "LONG") {
        if (tokens_.IsWord("RAW")) {
            throw NotSupportedAt("LONG RAW", start);
        }
        type.Kind = TOracleTypeKind::Long;
    } else if (name == "ROWID" || name == "UROWID") {
        type.Kind = TOracleTypeKind::Rowid;
        if (tokens_.AcceptSymbol("(")) {
            ReadInteger(tokens_);
            tokens_.ExpectSymbol(")");
        }
    } else if (name == "INTERVAL" || name == "XMLTYPE" || name == "BFILE" ||
               name == "SDO_GEOMETRY") {
        throw NotSupportedAt("the data type " + name, start);
    } else {
        throw OraErrorAt(902, ParseErrorText(902), start);
    }
    return type;
}

std::string TDdlParser::TextFrom(int firstIndex) const {
    const std::vector<TToken>& tokens = tokens_.Tokens();
    const int last = tokens_.Index() - 1;
    if (last < firstIndex) {
        return {};
    }
    const TToken& first = tokens[static_cast<std::size_t>(firstIndex)];
    const TToken& end = tokens[static_cast<std::size_t>(last)];
    return std::string(
        text_.substr(static_cast<std::size_t>(first.Offset),
                     static_cast<std::size_t>(end.Offset + end.Length - first.Offset)));
}

std::string TDdlParser::ParseExpressionText() {
    const int first = tokens_.Index();
    TSqlParser parser(tokens_);
    parser.ParseExpression();
    return TextFrom(first);
}

bool TDdlParser::AtTableConstraint() const {
    return tokens_.IsWord("CONSTRAINT") || tokens_.IsWord("PRIMARY") || tokens_.IsWord("UNIQUE") ||
           tokens_.IsWord("FOREIGN") || tokens_.IsWord("CHECK");
}

void TDdlParser::ParseConstraintState(TConstraintClause& constraint) {
    for (;;) {
        if (tokens_.Accept("ENABLE") || tokens_.Accept("VALIDATE") ||
            tokens_.Accept("NOVALIDATE") || tokens_.Accept("RELY") || tokens_.Accept("NORELY")) {
            continue;
        }
        if (tokens_.Accept("DISABLE")) {
            constraint.Disabled = true;
            continue;
        }
        if (tokens_.IsWord("DEFERRABLE") || tokens_.IsWord("INITIALLY")) {
            if (tokens_.IsWord("DEFERRED", 1)) {
                throw NotSupportedAt("deferred constraints", tokens_.Peek());
            }
            tokens_.Next();
            tokens_.Accept("IMMEDIATE");
            continue;
        }
        if (tokens_.IsWord("NOT") && tokens_.IsWord("DEFERRABLE", 1)) {
            tokens_.Next();
            tokens_.Next();
            continue;
        }
        if (tokens_.IsWord("USING") && tokens_.IsWord("INDEX", 1)) {
            tokens_.Next();
            tokens_.Next();
            if (tokens_.IsSymbol("(")) {
                throw NotSupportedAt("USING INDEX (CREATE INDEX ...)", tokens_.Peek());
            }
            SkipPhysicalAttributes({"ENABLE", "DISABLE", "CONSTRAINT", "PRIMARY", "UNIQUE",
                                    "FOREIGN", "CHECK", "NOT", "NULL", "REFERENCES", "DEFAULT"});
            continue;
        }
        return;
    }
}

TConstraintClause TDdlParser::ParseTableConstraint() {
    TConstraintClause constraint;
    constraint.Pos = TSqlPos::Of(tokens_.Peek());
    if (tokens_.Accept("CONSTRAINT")) {
        constraint.Name = tokens_.ExpectIdentifier().Name;
    }
    auto columnList = [&] {
        std::vector<TIdent> columns;
        tokens_.ExpectSymbol("(");
        do {
            columns.push_back(tokens_.ExpectIdentifier());
        } while (tokens_.AcceptSymbol(","));
        tokens_.ExpectSymbol(")");
        return columns;
    };
    if (tokens_.Accept("PRIMARY")) {
        tokens_.Expect("KEY");
        constraint.Type = 'P';
        constraint.Columns = columnList();
    } else if (tokens_.Accept("UNIQUE")) {
        constraint.Type = 'U';
        constraint.Columns = columnList();
    } else if (tokens_.Accept("FOREIGN")) {
        tokens_.Expect("KEY");
        constraint.Type = 'R';
        constraint.Columns = columnList();
        tokens_.Expect("REFERENCES");
        constraint.ReferencedTable = tokens_.ExpectQualifiedName(903);
        if (tokens_.IsSymbol("(")) {
            constraint.ReferencedColumns = columnList();
        }
        ParseDeleteRule(constraint);
    } else if (tokens_.Accept("CHECK")) {
        ParseCheckCondition(constraint);
    } else {
        tokens_.Fail(2253, "constraint clause not allowed here");
    }
    ParseConstraintState(constraint);
    return constraint;
}

// [ON DELETE {CASCADE | SET NULL}] after REFERENCES.
void TDdlParser::ParseDeleteRule(TConstraintClause& constraint) {
    if (!tokens_.Accept("ON")) {
        return;
    }
    tokens_.Expect("DELETE");
    if (tokens_.Accept("CASCADE")) {
        constraint.DeleteRule = "CASCADE";
    } else {
        tokens_.Expect("SET");
        tokens_.Expect("NULL");
        constraint.DeleteRule = "SET NULL";
    }
}

// (condition) after CHECK.
void TDdlParser::ParseCheckCondition(TConstraintClause& constraint) {
    constraint.Type = 'C';
    tokens_.ExpectSymbol("(");
    const int first = tokens_.Index();
    TSqlParser(tokens_).ParseCondition();
    constraint.Condition = TextFrom(first);
    tokens_.ExpectSymbol(")");
}

void TDdlParser::ParseInlineConstraints(TColumnClause& column) {
    for (;;) {
        TConstraintClause constraint;
        constraint.Pos = TSqlPos::Of(tokens_.Peek());
        if (tokens_.Accept("CONSTRAINT")) {
            constraint.Name = tokens_.ExpectIdentifier().Name;
        } else if (!tokens_.IsWord("NOT") && !tokens_.IsWord("NULL") &&
                   !tokens_.IsWord("PRIMARY") && !tokens_.IsWord("UNIQUE") &&
                   !tokens_.IsWord("REFERENCES") && !tokens_.IsWord("CHECK")) {
            return;
        }
        if (tokens_.Accept("NOT")) {
            tokens_.Expect("NULL");
            constraint.Type = 'N';
        } else if (tokens_.Accept("NULL")) {
            constraint.Type = 'O';
        } else if (tokens_.Accept("PRIMARY")) {
            tokens_.Expect("KEY");
            constraint.Type = 'P';
        } else if (tokens_.Accept("UNIQUE")) {
            constraint.Type = 'U';
        } else if (tokens_.Accept("REFERENCES")) {
            constraint.Type = 'R';
            constraint.ReferencedTable = tokens_.ExpectQualifiedName(903);
            if (tokens_.AcceptSymbol("(")) {
                constraint.ReferencedColumns.push_back(tokens_.ExpectIdentifier());
                tokens_.ExpectSymbol(")");
            }
            ParseDeleteRule(constraint);
        } else if (tokens_.Accept("CHECK")) {
            ParseCheckCondition(constraint);
        } else {
            tokens_.Fail(2253, "constraint clause not allowed here");
        }
        constraint.Columns.push_back(column.Name);
        ParseConstraintState(constraint);
        column.Constraints.push_back(std::move(constraint));
    }
}

TColumnClause TDdlParser::ParseColumn(bool typeRequired) {
    TColumnClause column;
    if (!tokens_.PeekIsIdentifier()) {
        tokens_.Fail(904, ParseErrorText(904));
    }
    column.Name = tokens_.ExpectIdentifier();
    const bool typeFollows =
        tokens_.Peek().Kind == TSqlTokenKind::Word && !tokens_.IsWord("DEFAULT") &&
        !tokens_.IsWord("NOT") && !tokens_.IsWord("NULL") && !tokens_.IsWord("CONSTRAINT") &&
        !tokens_.IsWord("PRIMARY") && !tokens_.IsWord("UNIQUE") && !tokens_.IsWord("REFERENCES") &&
        !tokens_.IsWord("CHECK") && !tokens_.IsWord("ENABLE") && !tokens_.IsWord("DISABLE");
    if (typeFollows) {
        column.Type = ParseDataType();
        column.HasType = true;
        tokens_.Accept("SORT");
    } else if (typeRequired) {
        tokens_.Fail(902, ParseErrorText(902));
    }
    if (tokens_.Accept("DEFAULT")) {
        if (tokens_.IsWord("ON") && tokens_.IsWord("NULL", 1)) {
            throw NotSupportedAt("DEFAULT ON NULL", tokens_.Peek());
        }
        column.Default = ParseExpressionText();
    }
    if (tokens_.IsWord("GENERATED")) {
        tokens_.Next();
        if (tokens_.Accept("ALWAYS")) {
            column.Identity = "ALWAYS";
        } else {
            tokens_.Expect("BY");
            tokens_.Expect("DEFAULT");
            if (tokens_.IsWord("ON")) {
                throw NotSupportedAt("identity columns ON NULL", tokens_.Peek());
            }
            column.Identity = "BY DEFAULT";
        }
        tokens_.Expect("AS");
        if (!tokens_.Accept("IDENTITY")) {
            throw NotSupportedAt("virtual columns", tokens_.Peek());
        }
        if (!column.Type.IsNumeric()) {
            throw OraError(30675, "identity column must be a numeric type", column.Name.Pos.Line,
                           column.Name.Pos.Column);
        }
        if (tokens_.AcceptSymbol("(")) {
            ParseSequenceOptions(column.IdentitySequence, column.IdentityStart,
                                 column.IdentityMinSet, column.IdentityMaxSet, true);
            tokens_.ExpectSymbol(")");
        }
    } else if (tokens_.IsWord("AS")) {
        throw NotSupportedAt("virtual columns", tokens_.Peek());
    }
    ParseInlineConstraints(column);
    return column;
}

void TDdlParser::SkipPhysicalAttributes(std::initializer_list<std::string_view> stop) {
    static constexpr std::string_view kWithValue[] = {
        "TABLESPACE", "PCTFREE",      "PCTUSED",   "INITRANS", "MAXTRANS",   "PARALLEL",
        "COMPUTE",    "PCTTHRESHOLD", "FREELISTS", "FREELIST", "BUFFER_POOL"};
    static constexpr std::string_view kFlags[] = {
        "LOGGING",           "NOLOGGING",  "COMPRESS",   "NOCOMPRESS",   "CACHE",
        "NOCACHE",           "NOPARALLEL", "MONITORING", "NOMONITORING", "ROWDEPENDENCIES",
        "NOROWDEPENDENCIES", "ONLINE",     "REVERSE",    "NOSORT",       "VISIBLE",
        "INVISIBLE",         "STATISTICS", "LOCAL",      "GLOBAL",       "RESULT_CACHE"};
    for (;;) {
        const TToken& token = tokens_.Peek();
        if (token.Kind != TSqlTokenKind::Word) {
            return;
        }
        for (std::string_view word : stop) {
            if (token.Is(word)) {
                return;
            }
        }
        bool known = false;
        for (std::string_view word : kWithValue) {
            if (token.Is(word)) {
                tokens_.Next();
                if (tokens_.Peek().Kind == TSqlTokenKind::Number || tokens_.PeekIsIdentifier()) {
                    tokens_.Next();
                }
                known = true;
                break;
            }
        }
        for (std::string_view word : kFlags) {
            if (!known && token.Is(word)) {
                tokens_.Next();
                known = true;
            }
        }
        if (!known && (token.Is("STORAGE") || token.Is("LOB"))) {
            // STORAGE (...), LOB (col) STORE AS [name] (...)
            tokens_.Next();
            int depth = 0;
            do {
                if (tokens_.IsSymbol("(")) {
                    ++depth;
                } else if (tokens_.IsSymbol(")")) {
                    --depth;
                } else if (tokens_.AtEnd()) {
                    tokens_.Fail(907, ParseErrorText(907));
                }
                tokens_.Next();
            } while (depth > 0 || tokens_.IsSymbol("(") || tokens_.IsWord("STORE") ||
                     tokens_.IsWord("AS") || tokens_.IsWord("SECUREFILE") ||
                     tokens_.IsWord("BASICFILE") ||
                     (tokens_.PeekIsIdentifier() && tokens_.Previous().Is("AS")));
            known = true;
        }
        if (!known && token.Is("SEGMENT")) {
            tokens_.Next();
            tokens_.Expect("CREATION");
            if (!tokens_.Accept("IMMEDIATE")) {
                tokens_.Expect("DEFERRED");
            }
            known = true;
        }
        if (!known && token.Is("ORGANIZATION")) {
            // An index-organized table holds the same rows as a heap table.
            tokens_.Next();
            if (!tokens_.Accept("HEAP") && !tokens_.Accept("INDEX")) {
                throw NotSupportedAt("ORGANIZATION " + tokens_.Peek().Name(), tokens_.Peek());
            }
            known = true;
        }
        if (!known && token.Is("INCLUDING")) {
            tokens_.Next();
            tokens_.ExpectIdentifier();
            known = true;
        }
        if (!known && token.Is("OVERFLOW")) {
            tokens_.Next();
            known = true;
        }
        if (!known && token.Is("MAPPING")) {
            tokens_.Next();
            tokens_.Expect("TABLE");
            known = true;
        }
        if (!known && (token.Is("ENABLE") || token.Is("DISABLE")) && tokens_.IsWord("ROW", 1)) {
            tokens_.Next();
            tokens_.Next();
            tokens_.Expect("MOVEMENT");
            known = true;
        }
        if (!known && token.Is("PARTITION")) {
            throw NotSupportedAt("partitioning", token);
        }
        if (!known) {
            return;
        }
    }
}

void CompleteSequence(TSequenceRecord& sequence, std::optional<double> start, bool minSet,
                      bool maxSet) {
    constexpr double kMaxAscending = 9999999999999999999999999999.0;
    constexpr double kMinDescending = -99999999999999999999999999.0;
    const bool ascending = sequence.IncrementBy > 0;
    if (!minSet) {
        sequence.MinValue = ascending ? 1 : kMinDescending;
    }
    if (!maxSet) {
        sequence.MaxValue = ascending ? kMaxAscending : -1;
    }
    const double first = start.value_or(ascending ? sequence.MinValue : sequence.MaxValue);
    if (sequence.MinValue >= sequence.MaxValue) {
        throw OraError(4004, "MINVALUE must be less than MAXVALUE");
    }
    if (first < sequence.MinValue) {
        throw OraError(4006, "START WITH cannot be less than MINVALUE");
    }
    if (first > sequence.MaxValue) {
        throw OraError(4008, "START WITH cannot be more than MAXVALUE");
    }
    if (sequence.Cycle && sequence.CacheSize > std::ceil((sequence.MaxValue - sequence.MinValue) /
                                                         std::fabs(sequence.IncrementBy))) {
        throw OraError(4013, "number to CACHE must be less than one cycle");
    }
    sequence.LastNumber = first;
}

double TDdlParser::ParseSignedNumber() {
    const bool negative = tokens_.AcceptSymbol("-");
    tokens_.AcceptSymbol("+");
    const TToken& token = tokens_.Peek();
    double value = 0;
    if (token.Kind != TSqlTokenKind::Number || !TextToNumber(token.Text, value)) {
        tokens_.Fail(4001, "sequence parameter must be an integer");
    }
    tokens_.Next();
    if (value != std::trunc(value)) {
        throw OraErrorAt(4001, "sequence parameter must be an integer", token);
    }
    return negative ? -value : value;
}

void TDdlParser::ParseSequenceOptions(TSequenceRecord& sequence, std::optional<double>& start,
                                      bool& minSet, bool& maxSet, bool allowStart) {
    for (;;) {
        if (tokens_.IsWord("START")) {
            if (!allowStart) {
                tokens_.Fail(2283, "cannot alter starting sequence number");
            }
            tokens_.Next();
            tokens_.Expect("WITH");
            start = ParseSignedNumber();
        } else if (tokens_.Accept("INCREMENT")) {
            tokens_.Expect("BY");
            const TToken& at = tokens_.Peek();
            sequence.IncrementBy = ParseSignedNumber();
            if (sequence.IncrementBy == 0) {
                throw OraErrorAt(4002, "INCREMENT must be a non-zero integer", at);
            }
        } else if (tokens_.Accept("MINVALUE")) {
            sequence.MinValue = ParseSignedNumber();
            minSet = true;
        } else if (tokens_.Accept("NOMINVALUE")) {
            minSet = false;
        } else if (tokens_.Accept("MAXVALUE")) {
            sequence.MaxValue = ParseSignedNumber();
            maxSet = true;
        } else if (tokens_.Accept("NOMAXVALUE")) {
            maxSet = false;
        } else if (tokens_.Accept("CYCLE")) {
            sequence.Cycle = true;
        } else if (tokens_.Accept("NOCYCLE")) {
            sequence.Cycle = false;
        } else if (tokens_.Accept("CACHE")) {
            const TToken& at = tokens_.Peek();
            sequence.CacheSize = ParseSignedNumber();
            if (sequence.CacheSize < 2) {
                throw OraErrorAt(4010, "the number of values to CACHE must be greater than 1", at);
            }
        } else if (tokens_.Accept("NOCACHE")) {
            sequence.CacheSize = 0;
        } else if (tokens_.Accept("ORDER")) {
            sequence.Order = true;
        } else if (tokens_.Accept("NOORDER") || tokens_.Accept("NOKEEP") ||
                   tokens_.Accept("KEEP") || tokens_.Accept("NOSCALE") ||
                   tokens_.Accept("GLOBAL") || tokens_.Accept("SESSION")) {
        } else {
            return;
        }
    }
}

}  // namespace quillmark::sandbox
