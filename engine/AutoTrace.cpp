// Automatic tracing: statistics of traced statements and execution plans of
// data manipulation statements (SET AUTOTRACE).
#include <stdexcept>
#include <string>

#include "base/Cp1251.h"
#include "base/VlStrUtils.h"
#include "engine/VlOracleScript.h"
#include "oracle/OracleError.h"

namespace quillmark {

namespace {

const std::string kRule(50, '-');

// Release 10 and later explain through DBMS_XPLAN.
constexpr int64_t kFirstXplanVersion = 1000000000;

const char* const kXplanQuery = "SELECT plan_table_output FROM TABLE (dbms_xplan.display)";

// The plan rows of earlier releases, indented by level. Identifier holds
// digits only (see PrintExplainPlan).
std::string HierarchicalPlanQuery(const std::string& identifier) {
    return "SELECT id||'  '||parent_id||'  '||LPAD(' ',2*(LEVEL-1))||operation||"
           "DECODE(other_tag,NULL,'','*')||DECODE(options,NULL,'',' ('||options||')')||"
           "DECODE(object_name,NULL,'',' OF '||object_name||'')||"
           "DECODE(object_type,NULL,'',' ('||object_type||')')||"
           "DECODE(id,0,DECODE(optimizer,NULL,'',' Optimizer='||optimizer))||"
           "DECODE(cost,NULL,'',' (Cost='||cost||DECODE(cardinality,NULL,'',' Card='||"
           "cardinality)||DECODE(bytes,NULL,'',' Bytes='||bytes)||')') FROM plan_table "
           "START WITH id=0 AND statement_id='" +
           identifier + "' CONNECT BY PRIOR id=parent_id AND statement_id='" + identifier +
           "' ORDER BY id,position";
}

bool IsDigits(const std::string& text) {
    if (text.empty()) {
        return false;
    }
    for (char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    return true;
}

// The query of the statistics session; it exists while AutoTrace holds
// atStatistics, unless that session failed to log on.
TOracleQuery& RequireStatisticsQuery(TOracleQuery* query) {
    if (query == nullptr) {
        throw std::runtime_error(
            "Сеанс статистики не открыт: включите статистику снова (SET AUTOTRACE ON)"_cp);
    }
    return *query;
}

void RunStatement(TOracleQuery& query, const std::string& text) {
    query.Clear();
    query.SetSQL(text);
    query.Execute();
}

}  // namespace

void TVlOracleScript::SnapshotStatistics(TVlOracleCommand&, TCommandContext&) {
    statistics_.Snapshot(statementQuery_, RequireStatisticsQuery(statisticsQuery_.get()));
}

void TVlOracleScript::CollectStatistics(TVlOracleCommand&, TCommandContext&) {
    statistics_.Collect(RequireStatisticsQuery(statisticsQuery_.get()));
}

void TVlOracleScript::PrintStatistics(TVlOracleCommand&, TCommandContext&) {
    AddSmallBlankLine();
    AddLine("Статистика:"_cp, clNavy);
    AddLine(kRule, clNavy);
    // One piece: its line ends become line breaks of the output.
    AddLine(TrimRight(statistics_.Text()), clNavy);
}

void TVlOracleScript::PrintExplainPlan(TVlOracleCommand& command, TCommandContext&) {
    AddSmallBlankLine();
    AddLine("План выполнения:"_cp, clNavy);
    AddLine(kRule, clNavy);
    try {
        if (session_ == nullptr) {
            throw NotConnectedError();
        }
        // The plan rows of this connection are marked with its audit session
        // id. STATEMENT_ID of EXPLAIN PLAN takes no bind variable, so the id
        // is pasted as a literal, and only when it is a plain number.
        const std::string identifier = session_->AuditSessionId();
        if (!IsDigits(identifier)) {
            AddLine("Ошибка: недопустимый идентификатор сеанса \""_cp + identifier + "\"", clRed);
            return;
        }
        RunStatement(statementQuery_,
                     "DELETE FROM plan_table WHERE statement_id='" + identifier + "'");
        RunStatement(statementQuery_,
                     "EXPLAIN PLAN SET STATEMENT_ID='" + identifier + "' FOR " + command.Text);
        RunStatement(statementQuery_, ServerVersion > kFirstXplanVersion
                                          ? std::string(kXplanQuery)
                                          : HierarchicalPlanQuery(identifier));
        while (!statementQuery_.Eof()) {
            AddLine(statementQuery_.Field(0).AsText(), clNavy);
            statementQuery_.Next();
        }
    } catch (const EOracleError& error) {
        AddLine("Ошибка: "_cp + std::string(TrimRight(error.what())), clRed);
    }
}

}  // namespace quillmark
