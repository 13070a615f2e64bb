// Running one SQL statement or PL/SQL block: substitution and binding,
// execution, rows, feedback, elapsed time, and the reports of database and
// compilation errors.
#include <chrono>
#include <string>

#include "base/Cp1251.h"
#include "base/VlStrUtils.h"
#include "engine/CommandEcho.h"
#include "engine/Feedback.h"
#include "engine/VlOracleScript.h"
#include "oracle/OracleError.h"

namespace quillmark {

namespace {

constexpr int32_t kDictionaryListingWidth = 4000;

const char* const kCompilationErrorsQuery =
    "SELECT line,position,text FROM all_errors WHERE owner\r\n"
    "       LIKE NVL(:1,'%') AND name LIKE :2";

bool IsDataManipulation(int32_t kind) {
    return kind >= ckSelect && kind <= ckDelete;
}

}  // namespace

void TVlOracleScript::ExecuteStatement(TVlOracleCommand& command, TCommandContext& context,
                                       const std::string& text) {
    const bool isSelect = command.Kind == ckSelect;
    statementQuery_.Clear();
    if (ServerOutput) {
        EnableServerOutput();
    }
    const bool isDataManipulation = IsDataManipulation(command.Kind);
    const bool traced = autoTrace_.Contains(atAllCommand) || isDataManipulation;
    const bool withStatistics = traced && autoTrace_.Contains(atStatistics);
    if (withStatistics) {
        SnapshotStatistics(command, context);
    }
    // Only a text with "&" can hold a reference; any other is run as it is,
    // without a copy.
    std::string substituted;
    std::string_view statement = text;
    if (text.find('&') != std::string::npos) {
        substituted = SubstituteVariables(text);
        statement = substituted;
    }
    TOracleStatement& target = isSelect ? static_cast<TOracleStatement&>(selectDataSet_)
                                        : static_cast<TOracleStatement&>(statementQuery_);
    if (isSelect) {
        selectDataSet_.Close();
        selectDataSet_.Variables().Clear();
        selectDataSet_.SetSQL(statement);
    } else {
        if (withStatistics) {
            // The statistics snapshot ran a query of its own on it.
            statementQuery_.Clear();
        }
        statementQuery_.SetSQL(statement);
    }
    if (!bindVariables_.empty()) {
        BindDeclaredVariables(target);
    }

    try {
        context.StartTime = std::chrono::steady_clock::now();
        if (isSelect) {
            selectDataSet_.Open();
        } else {
            statementQuery_.Execute();
        }
        context.EndTime = std::chrono::steady_clock::now();
        ReadBackVariables(target);
        if (isSelect && !autoTrace_.Contains(atSuppress)) {
            PrintDataSet(command, context);
        }
        if (ServerOutput) {
            PrintServerOutput();
        }
        command.Status = csOk;
        AddSmallBlankLine();
        if (FeedBack) {
            PrintFeedback(isSelect);
        }
        if (Timing) {
            feedbackText_.clear();
            AppendElapsedTimeText(feedbackText_, context.EndTime - context.StartTime);
            AddLine(feedbackText_, clNavy);
        }
        if (!isSelect && (statementQuery_.WarningFlags() & wfCompiledWithErrors) != 0) {
            ReportCompilationErrors(command, context);
            command.Status = csCompiledWithErrors;
        }
    } catch (const EOracleError& error) {
        ReportDatabaseError(isSelect, error);
        command.Status = csOracleError;
    }

    if (withStatistics) {
        CollectStatistics(command, context);
    }
    if (isDataManipulation && autoTrace_.Contains(atExplain)) {
        PrintExplainPlan(command, context);
    }
    if (withStatistics) {
        PrintStatistics(command, context);
    }
    AddSmallBlankLine();
}

void TVlOracleScript::PrintFeedback(bool isSelect) {
    static const std::string selected = "Выбрано: "_cp;
    static const std::string shown = "Выведено: "_cp;
    feedbackText_.clear();
    if (!isSelect) {
        AppendFeedbackMessage(feedbackText_, statementQuery_.FunctionCode(),
                              statementQuery_.RowsProcessed());
        AddLine(feedbackText_, clNavy);
        return;
    }
    feedbackText_ += selected;
    AppendRowCountText(feedbackText_, selectDataSet_.RecordCount());
    AddLine(feedbackText_, clNavy);
    if (selectDataSet_.RecNo() > MaxRowCount) {
        feedbackText_.assign(shown);
        AppendRowCountText(feedbackText_, MaxRowCount);
        AddLine(feedbackText_, clRed);
    }
}

void TVlOracleScript::ReportDatabaseError(bool isSelect, const std::exception& error) {
    AddSmallBlankLine();
    const TOracleStatement& failed = isSelect
                                         ? static_cast<const TOracleStatement&>(selectDataSet_)
                                         : static_cast<const TOracleStatement&>(statementQuery_);
    const int line = failed.ErrorLine();
    if (line > 0) {
        const std::vector<std::string>& lines = failed.SQLLines();
        const std::size_t index = static_cast<std::size_t>(line) - 1;
        AddLine(index < lines.size() ? lines[index] : std::string(), clRed);
        const int position = failed.ErrorPosition();
        AddLine(std::string(position > 1 ? static_cast<std::size_t>(position - 1) : 0, ' ') + "*",
                clRed);
        AddLine("Ошибка в строке "_cp + std::to_string(line) + ":", clRed);
    }
    AddLine(TrimRight(error.what()), clRed);
}

void TVlOracleScript::ReportCompilationErrors(const TVlOracleCommand& command,
                                              TCommandContext& context) {
    AddLine("Внимание: объект "_cp + command.ObjectName() + " создан с ошибками компиляции."_cp,
            clRed);
    context.ListingWidth = kDictionaryListingWidth;
    PrintQuery(command, context, kCompilationErrorsQuery,
               {command.ObjectOwner(), command.ObjectName()});
}

}  // namespace quillmark
