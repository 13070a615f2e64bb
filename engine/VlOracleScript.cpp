#include "engine/VlOracleScript.h"

#include <charconv>
#include <stdexcept>
#include <utility>

#include "base/Cp1251.h"
#include "base/VlStrUtils.h"
#include "engine/RunControlCommands.h"
#include "engine/SessionCommands.h"
#include "engine/SettingsCommands.h"
#include "oracle/OracleError.h"

namespace quillmark {

namespace {

constexpr int kSelectReadAhead = 1000;

}  // namespace

TVlOracleScript::TVlOracleScript() : commands_(this) {
    selectDataSet_.SetQueryAllRecords(true);
    selectDataSet_.SetReadAhead(kSelectReadAhead);
    selectDataSet_.AfterFetchRecord = [this](TOracleDataSet& dataSet) {
        MeasureFetchedRecord(dataSet);
    };
    RegisterSettingsCommands(*this);
    RegisterSessionCommands(*this);
    RegisterRunControlCommands(*this);
}

TVlOracleScript::~TVlOracleScript() {
    if (statisticsSession_) {
        try {
            statisticsSession_->LogOff();
        } catch (...) {
            // The session goes away with the component either way.
        }
    }
}

void TVlOracleScript::SetSession(TOracleSession* session) {
    session_ = session;
    statementQuery_.SetSession(session);
    selectDataSet_.SetSession(session);
}

void TVlOracleScript::SetAutoTrace(TAutoTraceSet autoTrace) {
    autoTrace_ = autoTrace;
    if (autoTrace.Contains(atStatistics) && !statisticsSession_) {
        if (session_ == nullptr) {
            throw std::logic_error("Для статистики нужен сеанс скрипта"_cp);
        }
        std::unique_ptr<TOracleSession> statistics = session_->CreateSession();
        statistics->SetLogon(session_->Logon());
        statistics->LogOn();
        statisticsQuery_ = std::make_unique<TOracleQuery>(statistics.get());
        statisticsSession_ = std::move(statistics);
    } else if (!autoTrace.Contains(atStatistics) && statisticsSession_) {
        statisticsQuery_.reset();
        std::unique_ptr<TOracleSession> statistics = std::move(statisticsSession_);
        statistics->LogOff();
    }
}

void TVlOracleScript::SetLines(TStringList lines) {
    lines_ = std::move(lines);
    Parse();
}

void TVlOracleScript::Parse() {
    parser_.Parse(lines_, commands_);
    commandsFresh_ = true;
}

void TVlOracleScript::Execute() {
    errorCount_ = 0;
    if (ParentScript == nullptr) {
        breakRequested_.store(false);
        stopReason_.clear();
        exitValue_.reset();
        transactionOpen_ = false;
        sqlCode_ = 0;
        osCode_ = 0;
    }
    if (HistorySave) {
        history_.push_back(JoinLines(lines_));
        historyIndex_ = static_cast<int32_t>(history_.size()) - 1;
    }
    if (!commandsFresh_) {
        Parse();
    }
    commandsFresh_ = false;
    for (std::size_t i = 0; i < commands_.Count(); ++i) {
        TVlOracleCommand& command = commands_.Items(i);
        currentCommand_ = &command;
        osFailed_ = false;
        ExecuteCommand(command);
        if (command.Status == csOracleError || command.Status == csCompiledWithErrors) {
            ++errorCount_;
        }
        if (AfterCommand) {
            bool handled = false;
            AfterCommand(*this, handled);
        }
        if (!StopRequested()) {
            ApplyWhenever(command);
        }
        if (StopRequested()) {
            MarkNotRun(i + 1);
            break;
        }
    }
    if (ParentScript == nullptr && StopRequested()) {
        if (stopReason_.empty()) {
            stopReason_ = "Выполнение скрипта прервано"_cp;
        }
        AddLine(stopReason_, clNavy);
    }
}

void TVlOracleScript::Break() {
    TVlOracleScript& root = Root();
    root.breakRequested_.store(true);
    if (TOracleSession* session = root.session_) {
        session->Break();
    }
}

void TVlOracleScript::StopRun(std::string reason) {
    TVlOracleScript& root = Root();
    if (root.stopReason_.empty()) {
        root.stopReason_ = std::move(reason);
    }
}

bool TVlOracleScript::StopRequested() const {
    const TVlOracleScript& root = Root();
    return root.breakRequested_.load() || !root.stopReason_.empty();
}

void TVlOracleScript::RecordOsFailure(int32_t code) {
    osFailed_ = true;
    Root().osCode_ = code;
}

void TVlOracleScript::ApplyWhenever(const TVlOracleCommand& command) {
    const bool failed = command.Status == csOracleError || command.Status == csCompiledWithErrors;
    const TWheneverAction* action = nullptr;
    std::string cause;
    if (osFailed_) {
        action = &WheneverOsError;
        cause = "WHENEVER OSERROR";
    } else if (failed && command.Kind != ckRunScript && command.Kind != ckStart) {
        // A script file whose commands failed has applied the setting to each.
        action = &WheneverSqlError;
        cause = "WHENEVER SQLERROR";
    } else {
        return;
    }
    try {
        if (action->Exit) {
            ExitRun(action->ExitAction, cause);
        } else if (action->Transaction != TTransactionEnd::None) {
            EndTransaction(action->Transaction);
        }
    } catch (const std::exception& error) {
        AddLine(error.what(), clRed);
    }
}

int64_t TVlOracleScript::EvaluateExitValue(const std::string& value) {
    if (value == "SUCCESS") {
        return 0;
    }
    if (value == "FAILURE") {
        return 1;
    }
    if (value == "WARNING") {
        return 2;
    }
    if (value == "SQL.SQLCODE") {
        return SqlCode();
    }
    if (value == "SQL.OSCODE") {
        return OsCode();
    }
    std::string number = value;
    if (!value.empty() && value.front() == ':') {
        const TBindVariable* variable = FindBindVariable(std::string_view(value).substr(1));
        if (variable == nullptr) {
            throw std::runtime_error("Переменная "_cp + value.substr(1) + " не объявлена"_cp);
        }
        number = std::string(Trim(variable->Data.Value.AsText()));
    }
    std::string_view digits = number;
    if (!digits.empty() && digits.front() == '+') {
        digits.remove_prefix(1);
    }
    int64_t result = 0;
    const char* end = digits.data() + digits.size();
    const auto [stop, error] = std::from_chars(digits.data(), end, result);
    if (digits.empty() || error != std::errc() || stop != end) {
        throw std::runtime_error("Значение \""_cp + number +
                                 "\" не является допустимым кодом завершения"_cp);
    }
    return result;
}

void TVlOracleScript::ExitRun(const TExitAction& action, const std::string& cause) {
    const int64_t value = EvaluateExitValue(action.Value);
    TTransactionEnd end = action.Transaction;
    if (end == TTransactionEnd::ByExitCommit) {
        end = ExitCommit ? TTransactionEnd::Commit : TTransactionEnd::Rollback;
    }
    std::string reason = "Выполнение скрипта остановлено командой "_cp + cause +
                         ", код завершения "_cp + std::to_string(value);
    if (session_ != nullptr && session_->Connected()) {
        EndTransaction(end);
        reason += end == TTransactionEnd::Commit ? ", изменения зафиксированы"_cp
                                                 : ", изменения отменены"_cp;
    }
    Root().exitValue_ = value;
    StopRun(std::move(reason));
}

void TVlOracleScript::FinishTransaction() {
    if (session_ == nullptr || !session_->Connected() || !TransactionOpen()) {
        return;
    }
    EndTransaction(ExitCommit ? TTransactionEnd::Commit : TTransactionEnd::Rollback);
    AddLine(ExitCommit ? "Изменения сеанса зафиксированы (COMMIT)"_cp
                       : "Изменения сеанса отменены (ROLLBACK)"_cp,
            clNavy);
}

void TVlOracleScript::EndTransaction(TTransactionEnd end) {
    if (session_ == nullptr || !session_->Connected()) {
        return;
    }
    if (end == TTransactionEnd::Commit) {
        session_->Commit();
    } else if (end == TTransactionEnd::Rollback) {
        TOracleQuery rollback(session_);
        rollback.SetSQL("ROLLBACK");
        rollback.Execute();
    }
    Root().transactionOpen_ = false;
}

void TVlOracleScript::CopySettingsTo(TVlOracleScript& other) const {
    other.Debug = Debug;
    other.Timing = Timing;
    other.FeedBack = FeedBack;
    other.Wrap = Wrap;
    other.TextFilePrinter = TextFilePrinter;
    other.CharWidth = CharWidth;
    other.MaxRowCount = MaxRowCount;
    other.Echo = Echo;
    other.Heading = Heading;
    other.ServerOutput = ServerOutput;
    other.ServerOutputSize = ServerOutputSize;
    other.ShowTime = ShowTime;
    other.ServerVersion = ServerVersion;
    other.WheneverSqlError = WheneverSqlError;
    other.WheneverOsError = WheneverOsError;
    other.DefineChar = DefineChar;
    other.Substitution = Substitution;
    other.AutoCommit = AutoCommit;
    other.ExitCommit = ExitCommit;
    other.Columns = Columns;
    other.Input = Input;
    other.invitation_ = invitation_;
    other.defines_ = defines_;
    other.bindVariables_ = bindVariables_;
}

void TVlOracleScript::MarkNotRun(std::size_t index) {
    for (std::size_t i = index; i < commands_.Count(); ++i) {
        commands_.Items(i).Status = csNotRun;
    }
}

void TVlOracleScript::SetCommandHandler(int32_t kind, TCommandHandler handler) {
    commandHandlers_[kind] = std::move(handler);
}

void TVlOracleScript::MeasureFetchedRecord(TOracleDataSet& dataSet) {
    if (dataSet.RecNo() > MaxRowCount) {
        return;
    }
    for (int i = 0; i < dataSet.FieldCount(); ++i) {
        TOracleField& field = dataSet.Field(i);
        if (field.IsNull() || field.DataType() == ftBlob) {
            continue;
        }
        const int length = static_cast<int>(dataSet.FieldText(i).size());
        if (length > field.Tag()) {
            field.SetTag(length);
        }
    }
}

}  // namespace quillmark
