#include "engine/VlOracleScript.h"

#include <stdexcept>
#include <utility>

#include "base/Cp1251.h"
#include "engine/SessionCommands.h"
#include "engine/SettingsCommands.h"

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
        ExecuteCommand(command);
        if (command.Status == csOracleError || command.Status == csCompiledWithErrors) {
            ++errorCount_;
        }
        if (AfterCommand) {
            bool handled = false;
            AfterCommand(*this, handled);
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
