// DDL of tables and indexes: CREATE TABLE (with constraints, defaults and
// AS SELECT), ALTER TABLE, DROP TABLE, TRUNCATE, RENAME, CREATE, ALTER and
// DROP INDEX, ANALYZE. The dictionary holds a table's definition; its
// SQLite table is made from it and, when a change SQLite cannot make in
// place is asked for, rebuilt with the rows copied over.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "oracle/sandbox/ddl/DdlParser.h"
#include "oracle/sandbox/state/SandboxResolver.h"
#include "oracle/sandbox/state/SessionState.h"

namespace quillmark::sandbox {

class TTableDdl {
public:
    TTableDdl(TSessionState& session, TSandboxResolver& resolver, std::string_view text)
        : session_(session), resolver_(resolver), text_(text) {}

    // The stream stands after the words that name the statement
    // (CREATE TABLE, ALTER TABLE, ...).
    void CreateTable(TTokenStream& tokens);
    void AlterTable(TTokenStream& tokens);
    void DropTable(TTokenStream& tokens);
    void TruncateTable(TTokenStream& tokens);
    void CreateIndex(TTokenStream& tokens, bool unique);
    void AlterIndex(TTokenStream& tokens);
    void DropIndex(TTokenStream& tokens);
    void Analyze(TTokenStream& tokens);
    // RENAME of a table (the statement checked the names).
    void RenameTable(const TObjectRecord& table, const std::string& newName);
    // Drops a table and what belongs to it; with CascadeConstraints the
    // foreign keys of other tables that reference it go too.
    void DropTableObject(const TObjectRecord& table, bool cascadeConstraints);

private:
    struct TTableModel {
        TObjectRecord Object;
        std::vector<TColumnDefinition> Columns;
        std::vector<TConstraintRecord> Constraints;
        std::vector<TIndexRecord> Indexes;
    };

    TObjectRecord RequireTable(const std::vector<TIdent>& name);
    TTableModel Load(const TObjectRecord& table);
    std::string OwnerOf(const std::vector<TIdent>& name) const;
    std::string SqlName(const std::string& owner, const std::string& table);
    std::string TranslateExpression(const std::string& text, const std::string& owner,
                                    bool condition);
    std::string ColumnSql(const TTableModel& model, const TColumnDefinition& column);
    std::string CreateSql(const std::string& sqlName, const TTableModel& model);
    std::string IndexSql(const TTableModel& model, const TIndexRecord& index);
    // Creates the indexes that hold the unique keys of several columns
    // against rows with a NULL part (see NullPartKeySql).
    void CreateNullPartKeys(const TTableModel& model);
    TConstraintRecord MakeConstraint(const TConstraintClause& clause, TTableModel& model);
    void AddColumnClause(TTableModel& model, const TColumnClause& clause);
    // Replaces the SQLite table by one made from New, filling each column
    // from Sources (SQL over the old row "QM$OLD"), and updates the dictionary.
    void Rebuild(const TTableModel& old, const TTableModel& updated,
                 const std::map<std::string, std::string>& sources);
    void CheckForeignKeys(const std::string& owner, const std::string& table,
                          const std::string& constraintName);

    // ALTER TABLE: each clause reads its words and changes the plan.
    struct TAlterPlan;
    // How a clause ends: a comma may follow it; no comma is read after it;
    // it renamed the table, and the statement is over.
    enum class TClauseEnd { MayHaveComma, NoComma, TableRenamed };
    void AlterAdd(TTokenStream& tokens, TDdlParser& parser, TAlterPlan& plan);
    void AlterModify(TTokenStream& tokens, TDdlParser& parser, TAlterPlan& plan, const TToken& at);
    void AlterDrop(TTokenStream& tokens, TAlterPlan& plan, const TToken& at);
    TClauseEnd AlterRename(TTokenStream& tokens, TAlterPlan& plan);
    TClauseEnd AlterEnableDisable(TTokenStream& tokens, TAlterPlan& plan);
    // The changes to the plan; End is the last token of the column's clause.
    void AddColumn(TAlterPlan& plan, const TColumnClause& clause, const TToken& end);
    void ModifyColumn(TAlterPlan& plan, const TColumnClause& clause);
    void DropColumn(TAlterPlan& plan, const TIdent& column);
    void AddConstraint(TAlterPlan& plan, const TConstraintClause& clause);
    void DropConstraint(TAlterPlan& plan, const std::string& constraintName, bool cascade,
                        const TToken& at);
    // Whether the table has a row where Condition holds.
    bool HasRows(const TAlterPlan& plan, const std::string& condition);

    TSessionState& session_;
    TSandboxResolver& resolver_;
    std::string_view text_;
};

}  // namespace quillmark::sandbox
