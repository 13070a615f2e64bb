// Parsing of the parts of DDL statements: data types, column and
// constraint definitions, physical attributes (accepted and ignored), and
// sequence options. Texts of expressions are kept as written, for the
// dictionary.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "oracle/sandbox/catalog/SandboxCatalog.h"
#include "oracle/sandbox/sql/SqlAst.h"
#include "oracle/sandbox/sql/TokenStream.h"
#include "oracle/sandbox/types/OracleTypes.h"

namespace quillmark::sandbox {

struct TConstraintClause {
    std::string Name;  // empty: a generated name
    TSqlPos Pos;
    // P primary key, U unique, R foreign key, C check, N not null, O null.
    char Type = 'C';
    std::vector<TIdent> Columns;
    std::vector<TIdent> ReferencedTable;
    std::vector<TIdent> ReferencedColumns;
    std::string DeleteRule;  // CASCADE, SET NULL; empty for NO ACTION
    std::string Condition;   // of a check, as written
    bool Disabled = false;
};

struct TColumnClause {
    TIdent Name;
    bool HasType = false;
    TOracleType Type;
    std::optional<std::string> Default;  // as written
    std::vector<TConstraintClause> Constraints;
    // GENERATED ALWAYS | BY DEFAULT AS IDENTITY [(options)]
    std::string Identity;
    TSequenceRecord IdentitySequence;
    std::optional<double> IdentityStart;
    bool IdentityMinSet = false;
    bool IdentityMaxSet = false;
};

// Gives a sequence Oracle's defaults for the bounds not set, checks it and
// sets its first value. Raises ORA-04004, ORA-04006, ORA-04008, ORA-04013.
void CompleteSequence(TSequenceRecord& sequence, std::optional<double> start, bool minSet,
                      bool maxSet);

class TDdlParser {
public:
    TDdlParser(TTokenStream& tokens, std::string_view text) : tokens_(tokens), text_(text) {}

    // A data type; raises ORA-00902 (and the length and precision errors).
    TOracleType ParseDataType();
    // name [type] [DEFAULT expr] [constraints]; the type is optional for
    // ALTER TABLE MODIFY.
    TColumnClause ParseColumn(bool typeRequired);
    // [CONSTRAINT name] PRIMARY KEY (..) | UNIQUE (..) | FOREIGN KEY .. | CHECK (..)
    TConstraintClause ParseTableConstraint();
    bool AtTableConstraint() const;
    // Physical attributes after a table or index definition, up to the end
    // or to a keyword in Stop.
    void SkipPhysicalAttributes(std::initializer_list<std::string_view> stop = {});
    // START WITH, INCREMENT BY, MINVALUE, ... into Sequence; Start gets START WITH.
    void ParseSequenceOptions(TSequenceRecord& sequence, std::optional<double>& start, bool& minSet,
                              bool& maxSet, bool allowStart);
    // The text of the statement from the token at FirstIndex to the one
    // before the current, as written.
    std::string TextFrom(int firstIndex) const;
    // The text of the expression at the current place, its tokens consumed.
    std::string ParseExpressionText();

private:
    void ParseInlineConstraints(TColumnClause& column);
    void ParseConstraintState(TConstraintClause& constraint);
    void ParseDeleteRule(TConstraintClause& constraint);
    void ParseCheckCondition(TConstraintClause& constraint);
    double ParseSignedNumber();

    TTokenStream& tokens_;
    std::string_view text_;
};

}  // namespace quillmark::sandbox
