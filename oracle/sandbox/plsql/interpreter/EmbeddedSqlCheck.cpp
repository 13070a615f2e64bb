#include "oracle/sandbox/plsql/interpreter/EmbeddedSqlCheck.h"

#include <algorithm>
#include <set>
#include <string>

#include "base/AsciiText.h"
#include "oracle/sandbox/sql/ErrorMapper.h"
#include "oracle/sandbox/sql/SqlParser.h"
#include "oracle/sandbox/sql/SqlTranslator.h"
#include "oracle/sandbox/sql/TokenStream.h"
#include "oracle/sandbox/state/SandboxResolver.h"
#include "oracle/sandbox/state/SessionState.h"

namespace quillmark::sandbox {

namespace {

using plsql::TPlSqlBlock;
using plsql::TPlSqlDeclaration;
using plsql::TPlSqlStatement;
using plsql::TPlSqlToken;
using plsql::TSqlStatement;
using plsql::TStatementList;

// The errors a statement gives whatever values its PL/SQL names hold.
bool IsCompileError(const EOracleError& error) {
    switch (error.ErrorCode()) {
        case 904: {
            // A qualified name may be a package's variable the statement binds.
            const std::string text = error.what();
            return text.find("\".\"") == std::string::npos;
        }
        case 942:
        case 913:
        case 947:
        case 957:
        case 2289:
            return true;
        default:
            return false;
    }
}

class TEmbeddedSqlChecker {
public:
    TEmbeddedSqlChecker(const plsql::TPlSqlUnit& unit, TSessionState& session,
                        TSandboxResolver& resolver)
        : unit_(unit), session_(session), resolver_(resolver) {}

    std::vector<TUnitError> Check() {
        if (unit_.Block) {
            CollectBlock(*unit_.Block);
        }
        for (const TSqlStatement* sql : statements_) {
            CheckStatement(*sql);
        }
        return errors_;
    }

private:
    // The names the block declares anywhere, and its SQL statements.
    void CollectBlock(const TPlSqlBlock& block) {
        for (const TPlSqlDeclaration& declaration : block.Declarations) {
            declared_.insert(declaration.Name.Name);
            for (const plsql::TParameter& parameter : declaration.Parameters) {
                declared_.insert(parameter.Name.Name);
            }
            if (declaration.Query) {
                statements_.push_back(declaration.Query.get());
            }
            if (declaration.Subprogram) {
                for (const plsql::TParameter& parameter : declaration.Subprogram->Parameters) {
                    declared_.insert(parameter.Name.Name);
                }
                if (declaration.Subprogram->Body) {
                    CollectBlock(*declaration.Subprogram->Body);
                }
            }
        }
        CollectStatements(block.Statements);
        for (const plsql::TExceptionHandler& handler : block.Handlers) {
            CollectStatements(handler.Statements);
        }
    }

    void CollectStatements(const TStatementList& statements) {
        for (const auto& statement : statements) {
            Collect(*statement);
        }
    }

    void Collect(const TPlSqlStatement& statement) {
        if (!statement.Index.Empty()) {
            declared_.insert(statement.Index.Name);
        }
        if (statement.Sql && statement.Kind != plsql::TStatementKind::OpenFor) {
            statements_.push_back(statement.Sql.get());
        }
        for (const plsql::TConditionalBranch& branch : statement.Branches) {
            CollectStatements(branch.Statements);
        }
        CollectStatements(statement.Else);
        CollectStatements(statement.Body);
        if (statement.Block) {
            CollectBlock(*statement.Block);
        }
    }

    // The columns of the tables and views the statement names: such a
    // name is a column, not a PL/SQL name.
    std::set<std::string> Columns(const TSqlStatement& sql) {
        std::set<std::string> columns;
        for (const plsql::TSqlObjectRef& table : sql.Tables) {
            if (table.Remote || table.Name.size() > 2) {
                continue;
            }
            const std::string owner = table.Name.size() == 2 ? table.Name[0].Name : std::string();
            const auto object =
                resolver_.FindObject(owner, table.Name.back().Name, session_.Schema(), nullptr);
            if (!object) {
                continue;
            }
            if (object->Type == "TABLE") {
                for (const TColumnDefinition& column : session_.Catalog().Columns(object->Id)) {
                    columns.insert(column.Name);
                }
            } else if (object->Type == "VIEW") {
                for (const std::string& column : session_.Catalog().ViewColumnNames(object->Id)) {
                    columns.insert(column);
                }
            }
        }
        return columns;
    }

    // The statement's text with its PL/SQL names as bind variables.
    std::string Text(const TSqlStatement& sql) {
        const std::set<std::string> columns = Columns(sql);
        const std::vector<TPlSqlToken>& tokens = unit_.Tokens;
        std::string text;
        int binds = 0;
        for (std::size_t i = sql.FirstToken; i < sql.EndToken; ++i) {
            if (i >= sql.IntoFirst && i < sql.IntoEnd) {
                continue;
            }
            const TPlSqlToken& token = tokens[i];
            const bool afterDot = i > sql.FirstToken && tokens[i - 1].IsSymbol(".");
            const bool fieldFollows =
                i + 2 < sql.EndToken && tokens[i + 1].IsSymbol(".") && tokens[i + 2].IsName();
            const bool callFollows = i + 1 < sql.EndToken && tokens[i + 1].IsSymbol("(");
            const bool plsqlName = token.IsName() && !afterDot &&
                                   declared_.count(token.Value) != 0 &&
                                   columns.count(token.Value) == 0;
            if (token.Kind == plsql::TTokenKind::BindVariable || plsqlName) {
                text += (text.empty() ? ":QMB" : " :QMB") + std::to_string(++binds);
                if (fieldFollows) {
                    // rec.field, collection.COUNT
                    i += 2;
                } else if (callFollows && plsqlName) {
                    // collection(subscript)
                    int depth = 0;
                    do {
                        ++i;
                        depth += tokens[i].IsSymbol("(") ? 1 : (tokens[i].IsSymbol(")") ? -1 : 0);
                    } while (depth > 0 && i + 1 < sql.EndToken);
                }
                continue;
            }
            text += (text.empty() ? "" : " ") + token.Text;
        }
        return text;
    }

    // Where the error's name is in the statement (its start when not found).
    plsql::TSourcePos PlaceOf(const TSqlStatement& sql, const EOracleError& error) {
        const std::string text = error.what();
        const std::size_t open = text.find('"');
        const std::size_t close = open == std::string::npos ? open : text.find('"', open + 1);
        if (close != std::string::npos) {
            const std::string name = text.substr(open + 1, close - open - 1);
            for (std::size_t i = sql.FirstToken; i < sql.EndToken; ++i) {
                const TPlSqlToken& token = unit_.Tokens[i];
                if (token.IsName() && token.Value == name) {
                    return token.Pos;
                }
            }
        }
        return sql.Pos;
    }

    void CheckStatement(const TSqlStatement& sql) {
        const std::string& kind = sql.Kind;
        if (kind != "SELECT" && kind != "INSERT" && kind != "UPDATE" && kind != "DELETE" &&
            kind != "MERGE") {
            return;
        }
        try {
            TTokenStream stream(Tokenize(Text(sql)));
            TSqlParser parser(stream);
            TSqlTranslator translator(resolver_, session_.Schema(), stream.Tokens());
            std::vector<TTranslation> translations;
            if (kind == "SELECT") {
                translations.push_back(translator.TranslateQuery(*parser.ParseSelectStatement()));
            } else if (kind == "INSERT") {
                translations.push_back(translator.TranslateInsert(*parser.ParseInsertStatement()));
            } else if (kind == "UPDATE") {
                translations.push_back(translator.TranslateUpdate(*parser.ParseUpdateStatement()));
            } else if (kind == "DELETE") {
                translations.push_back(translator.TranslateDelete(*parser.ParseDeleteStatement()));
            } else {
                translations = translator.TranslateMerge(*parser.ParseMergeStatement());
            }
            for (const TTranslation& translation : translations) {
                TErrorContext context;
                context.Translation = &translation;
                try {
                    session_.Db().Prepare(translation.Sql);
                } catch (const ESqliteError& error) {
                    throw MapSqliteError(error, context);
                }
            }
        } catch (const EOracleError& error) {
            if (!IsCompileError(error)) {
                return;
            }
            const plsql::TSourcePos place = PlaceOf(sql, error);
            errors_.push_back(
                TUnitError{sql.Pos.Line, sql.Pos.Column, "PL/SQL: SQL Statement ignored"});
            std::string text = error.what();
            text = text.substr(0, text.find('\n'));
            errors_.push_back(TUnitError{place.Line, place.Column, "PL/SQL: " + text});
        }
    }

    const plsql::TPlSqlUnit& unit_;
    TSessionState& session_;
    TSandboxResolver& resolver_;
    std::set<std::string> declared_;
    std::vector<const TSqlStatement*> statements_;
    std::vector<TUnitError> errors_;
};

}  // namespace

std::vector<TUnitError> CheckEmbeddedSql(const plsql::TPlSqlUnit& unit, TSessionState& session,
                                         TSandboxResolver& resolver) {
    return TEmbeddedSqlChecker(unit, session, resolver).Check();
}

}  // namespace quillmark::sandbox
