#include "app/MainDM.h"

#include <stdexcept>
#include <utility>

#include "app/DataModuleSql.h"
#include "app/ErrorListing.h"
#include "app/JournalViewer.h"
#include "app/LogonHandlers.h"
#include "app/LogonHistory.h"
#include "app/RunWorkflow.h"
#include "app/ScriptAnalysis.h"
#include "app/ServerVersion.h"
#include "app/WorkerCallRunner.h"
#include "base/Cp1251.h"
#include "base/Cp1251Case.h"
#include "journal/DataFileName.h"
#include "settings/Settings.h"

namespace quillmark {

TMainDM::TMainDM(std::unique_ptr<TOracleSession> session, TSettings& settings, TMainUi& ui)
    : settings_(settings),
      ui_(ui),
      session_(session ? std::move(session)
                       : throw std::invalid_argument("The data module needs a session")),
      odsObjects_(session_.get()),
      odsDependent_(session_.get()),
      odsInvalid_(session_.get()),
      query_(session_.get()),
      oqErrors_(session_.get()),
      oqCompile_(session_.get()),
      oqSource_(session_.get()),
      journal_(settings, session_.get(), ui),
      odsLog_(session_.get()),
      sqlfLog_(ui),
      backup_(oqSource_, ui),
      recompilation_(query_, oqCompile_, ui) {
    script_.SetSession(session_.get());
    script_.SetInvitation("SQL>");
    script_.SetSpool(false);
    script_.SetAutoTrace({});
    script_.CharWidth = settings_.CharWidth();
    script_.MaxRowCount = settings_.MaxRowCount();
    settings_.OnCharWidthSet = [this](int32_t value) { script_.CharWidth = value; };
    settings_.OnMaxRowCountSet = [this](int32_t value) { script_.MaxRowCount = value; };
    script_.AfterCommand = [this](TVlOracleScript& sender, bool& handled) {
        journal_.ScriptAfterCommand(sender, handled);
    };
    script_.OnLogon = [this](TOracleSession& logonSession) { ScriptLogon(logonSession); };
    script_.OnChangePassword = [this](TVlOracleScript&, std::string& userName,
                                      std::string& oldPassword, std::string& password,
                                      bool& handled) {
        ScriptChangePassword(userName, oldPassword, password, handled);
    };
    session_->AfterLogOn = [this](TOracleSession&) { SessionAfterLogOn(); };
    journal_.DataDirectory = ProgramDataDirectory();
    journal_.CurrentFileName = [this] { return Utf8ToCp1251(script_.ScriptFile.string()); };

    odsObjects_.SetSQLLines(dmsql::ChangedObjects());
    odsDependent_.SetSQLLines(dmsql::DependentObjects());
    odsDependent_.SetQueryAllRecords(true);
    odsInvalid_.SetSQLLines(dmsql::InvalidObjects());
    oqErrors_.SetSQLLines(dmsql::Errors());
    odsLog_.SetSQLLines(JournalLogSql());
    odsLog_.Variables().Declare("1", vtSubstitution);
    sqlfLog_.TimeCondition().SetFieldName(JournalTimeField);
    sqlfLog_.SetDataSet(&odsLog_);
    oqSource_.SetSQL(dmsql::kSource);
    for (const char* name : {"1", "2", "3"}) {
        oqSource_.Variables().Declare(name, vtString);
    }

    // Each count is written when its dataset opens or refreshes; every record
    // is counted, not only those fetched so far.
    auto counter = [this](TCountLabel TCountsPanel::*label, TCountLabel (*text)(int)) {
        return [this, label, text](TOracleDataSet& dataSet) {
            counts_.*label = text(dataSet.CountAllRecords());
            ui_.Changed(TMainView::Counts);
        };
    };
    odsObjects_.AfterOpen = odsObjects_.AfterRefresh =
        counter(&TCountsPanel::ObjectCount, &ObjectCountLabel);
    odsDependent_.AfterOpen = odsDependent_.AfterRefresh =
        counter(&TCountsPanel::DependentCount, &DependentCountLabel);
    odsInvalid_.AfterOpen = odsInvalid_.AfterRefresh =
        counter(&TCountsPanel::InvalidCount, &InvalidCountLabel);
}

TMainDM::~TMainDM() {
    oqCompile_.BreakThread();
    settings_.OnCharWidthSet = nullptr;
    settings_.OnMaxRowCountSet = nullptr;
    session_->AfterLogOn = nullptr;
}

std::string TMainDM::GetUserName() const {
    return UpperCase1251(session_->LogonUsername());
}

void TMainDM::SetCommandRows(std::vector<TCommandRow> rows) {
    commandRows_ = std::move(rows);
    ui_.Changed(TMainView::CommandList);
}

std::vector<TCommandRow> TMainDM::TakeCommandRows() {
    std::vector<TCommandRow> rows;
    rows.swap(commandRows_);
    return rows;
}

void TMainDM::SetErrorLines(std::vector<std::string> lines) {
    errorLines_ = std::move(lines);
    ui_.Changed(TMainView::ErrorListing);
}

void TMainDM::actRefresh(TStringList lines) {
    RefreshAnalysis(*this, std::move(lines));
}

void TMainDM::SetScriptFile(const std::filesystem::path& file) {
    script_.ScriptFile = file;
}

bool TMainDM::actRun(TStringList lines) {
    if (running_) {
        return false;
    }
    // In a live run the session's calls go to a worker and come back after it.
    struct TRunScope {
        TMainDM& Dm;
        explicit TRunScope(TMainDM& dm) : Dm(dm) {
            if (Dm.LiveRun) {
                Dm.session_->SetCallRunner(
                    std::make_shared<TWorkerCallRunner>([&dm] { dm.ui_.ProcessEvents(); }));
            }
            Dm.running_ = true;
        }
        TRunScope(const TRunScope&) = delete;
        TRunScope& operator=(const TRunScope&) = delete;
        ~TRunScope() {
            Dm.running_ = false;
            Dm.session_->SetCallRunner(nullptr);
        }
    } scope(*this);
    return RunScript(*this, std::move(lines));
}

void TMainDM::actRunBreak() {
    if (running_) {
        script_.Break();
    }
}

TCriticalObjectsFound TMainDM::FindCriticalObjects() {
    return quillmark::FindCriticalObjects(settings_, odsObjects_, odsDependent_);
}

void TMainDM::actCompileAll() {
    if (Compiling()) {
        return;
    }
    SetErrorLines({});
    recompilation_.Compile();
    actInvalidRefresh();
}

void TMainDM::actCompileBreak() {
    recompilation_.Break();
}

void TMainDM::actInvalidRefresh() {
    SetErrorLines({});
    if (odsInvalid_.Active()) {
        odsInvalid_.Refresh();
    } else {
        odsInvalid_.Open();
    }
    ui_.Changed(TMainView::InvalidObjects);
    if (odsInvalid_.RecordCount() == 0) {
        return;
    }
    SetErrorLines(ErrorListingLines(oqErrors_));
    if (settings_.SaveError) {
        SaveErrorListing(ResolveDataFileName(settings_.ErrorFileName, journal_.DataDirectory),
                         errorLines_);
    }
}

void TMainDM::LogOnAs(const THistoryItem& item) {
    const THistoryItem logon = item;
    session_->LogOff();
    session_->SetLogon(logon.Logon());
    try {
        session_->LogOn();
    } catch (...) {
        session_->LogOff();
        throw;
    }
}

void TMainDM::SessionAfterLogOn() {
    const std::string banner = session_->ServerVersion();
    serverVersion_ = ServerVersionNumber(banner);
    script_.ServerVersion = serverVersion_;
    logonDatabase_ = UpperCase1251(session_->LogonDatabase());
    currentLogon_ = &RecordLogon(LogonHistory(), *session_);
    ui_.Changed(TMainView::LogonHistory);
    ui_.Changed(TMainView::Title);
    PrintLogon(script_, *currentLogon_, banner);
    ui_.Changed(TMainView::Output);
    session_->SetClientInfo("Quillmark");
}

void TMainDM::ScriptLogon(TOracleSession& session) {
    PrintConnectRequest(script_, session);
    const int result = ui_.DatabaseLogon(session, false);
    PrintLogonResult(script_, result);
}

void TMainDM::ScriptChangePassword(const std::string& userName, std::string& oldPassword,
                                   std::string& password, bool& handled) {
    if (!ui_.ChangePasswordDialog(userName, oldPassword, password,
                                  IsOwnPassword(userName, *session_))) {
        handled = true;
    }
}

}  // namespace quillmark
