// The data module: owns the session, the script component and every dataset
// and query of the application, keeps what the window shows of them (the
// command list, the counts, the error listing) and carries out the actions
// of analysis, run, recompilation and logon. The work itself is done by
// ScriptAnalysis, RunWorkflow, StoredCodeBackup, Recompilation and the logon
// units; the front end implements TMainUi.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/CommandRows.h"
#include "app/CountsPanel.h"
#include "app/CriticalObjects.h"
#include "app/MainUi.h"
#include "app/Recompilation.h"
#include "app/ScriptAnalysisCalls.h"
#include "app/StoredCodeBackup.h"
#include "base/TextLines.h"
#include "engine/VlOracleScript.h"
#include "journal/JournalWriter.h"
#include "oracle/OracleDataSet.h"
#include "oracle/OracleQuery.h"
#include "oracle/OracleSession.h"

namespace quillmark {

class THistoryItem;
class TSettings;

class TMainDM {
public:
    // Takes the session (not connected yet); Settings and Ui must outlive the
    // data module. The script component follows Settings' CharWidth and
    // MaxRowCount from now on.
    TMainDM(std::unique_ptr<TOracleSession> session, TSettings& settings, TMainUi& ui);
    TMainDM(const TMainDM&) = delete;
    TMainDM& operator=(const TMainDM&) = delete;
    ~TMainDM();

    // --- Components
    TOracleSession& Session() { return *session_; }
    const TOracleSession& Session() const { return *session_; }
    TVlOracleScript& Script() { return script_; }
    // Changed, dependent and invalid objects.
    TOracleDataSet& odsObjects() { return odsObjects_; }
    TOracleDataSet& odsDependent() { return odsDependent_; }
    TOracleDataSet& odsInvalid() { return odsInvalid_; }
    // What a compile goes through; the compilation errors; the compile
    // statement (threaded); the stored source for backups.
    TOracleQuery& Query() { return query_; }
    TOracleQuery& oqErrors() { return oqErrors_; }
    TOracleQuery& oqCompile() { return oqCompile_; }
    TOracleQuery& oqSource() { return oqSource_; }
    TJournalWriter& Journal() { return journal_; }
    TStoredCodeBackup& Backup() { return backup_; }
    TSettings& Options() { return settings_; }
    TMainUi& Ui() { return ui_; }

    // --- The last logon
    // The session's logon user name in upper case.
    std::string GetUserName() const;
    // The server's release (ServerVersionNumber) and the logon database in
    // upper case, as of the last logon.
    int64_t ServerVersion() const { return serverVersion_; }
    const std::string& LogonDatabase() const { return logonDatabase_; }
    // The logon history's item of the last logon; null before the first.
    const THistoryItem* CurrentLogon() const { return currentLogon_; }

    // --- What the window shows
    // The toggles "Сохранять резервную копию объекта" and "Автоматическая компиляция".
    bool BackupObject = false;
    bool AutoCompile = false;
    const std::vector<TCommandRow>& CommandRows() const { return commandRows_; }
    void SetCommandRows(std::vector<TCommandRow> rows);
    // Hands the command rows over to be changed without a copy; there are
    // none until SetCommandRows gives them back.
    std::vector<TCommandRow> TakeCommandRows();
    // The "@", "@@" and START calls the last analysis followed or could not
    // follow, in the order a run meets them (ScriptCallRows shows them); the
    // analysis sets them before the command rows, so they are current when
    // TMainView::CommandList is announced.
    const std::vector<TScriptCall>& ScriptCalls() const { return scriptCalls_; }
    void SetScriptCalls(std::vector<TScriptCall> calls) { scriptCalls_ = std::move(calls); }
    TCountsPanel& Counts() { return counts_; }
    const TCountsPanel& Counts() const { return counts_; }
    // The compilation errors of the invalid objects ("Инвалидные" page).
    const std::vector<std::string>& ErrorLines() const { return errorLines_; }

    // --- The open file
    // The file in the editor (empty for an untitled text), as the file
    // system names it: "@" looks for relative names in its folder first, and
    // the journal records it (in Windows-1251).
    void SetScriptFile(const std::filesystem::path& file);
    const std::filesystem::path& ScriptFile() const { return script_.ScriptFile; }

    // --- Actions
    // Script analysis of the editor's lines ("Обновить").
    // The lines are taken over by the script (a temporary is moved, not copied).
    void actRefresh(TStringList lines);
    // Runs the script in the editor ("Выполнить"): analysis, critical-objects
    // check, backup, execution, row marks, error count, invalid objects and
    // the automatic compile. False when the check stopped it before anything
    // ran. An empty script raises "Скрипт пустой". With LiveRun the run
    // stays on this thread, but each of its server calls runs on a worker
    // thread while this one calls TMainUi::ProcessEvents, so the window stays
    // alive and the output observers receive the pieces as they are printed.
    // Running() is true during the run; the front end keeps everything that
    // uses the session or the script disabled then, except actRunBreak.
    bool actRun(TStringList lines);
    // Whether actRun keeps the front end's events going (the window: true;
    // the command line, which has no events to handle: false, the default).
    bool LiveRun = false;
    bool Running() const { return running_; }
    // "Прервать выполнение": breaks the statement that runs (it fails with
    // ORA-01013) and stops the run after it; the commands not reached are
    // marked " Не выполнена". Safe from ProcessEvents during a run; nothing
    // otherwise.
    void actRunBreak();
    // The critical objects among the changed and dependent objects, as the
    // settings ask for them; no dialog.
    TCriticalObjectsFound FindCriticalObjects();
    // "Компилировать всё": compile by the current type, then actInvalidRefresh.
    // Does nothing while a compile runs.
    void actCompileAll();
    // "Прервать компиляцию".
    void actCompileBreak();
    // "Обновить список инвалидных объектов": the invalid objects and the
    // error listing, written to ErrorFileName when SaveError is set.
    void actInvalidRefresh();
    bool Compiling() const { return recompilation_.Compiling(); }
    int CompileType() const { return recompilation_.CompileType(); }
    // The selection in "Вид компиляции" (0, 1 or 2).
    void SetCompileType(int compileType) { recompilation_.SetCompileType(compileType); }

    // --- Logon
    // Logs the session off and on again with the logon of a history item
    // (the selection in the logon-history box, once the user agreed).
    void LogOnAs(const THistoryItem& item);

private:
    void SessionAfterLogOn();
    void ScriptLogon(TOracleSession& session);
    void ScriptChangePassword(const std::string& userName, std::string& oldPassword,
                              std::string& password, bool& handled);
    void SetErrorLines(std::vector<std::string> lines);

    TSettings& settings_;
    TMainUi& ui_;
    std::unique_ptr<TOracleSession> session_;
    TVlOracleScript script_;
    TOracleDataSet odsObjects_;
    TOracleDataSet odsDependent_;
    TOracleDataSet odsInvalid_;
    TOracleQuery query_;
    TOracleQuery oqErrors_;
    TOracleQuery oqCompile_;
    TOracleQuery oqSource_;
    TJournalWriter journal_;
    TStoredCodeBackup backup_;
    TRecompilation recompilation_;

    bool running_ = false;
    int64_t serverVersion_ = 0;
    std::string logonDatabase_;
    const THistoryItem* currentLogon_ = nullptr;
    std::vector<TCommandRow> commandRows_;
    std::vector<TScriptCall> scriptCalls_;
    TCountsPanel counts_;
    std::vector<std::string> errorLines_;
};

}  // namespace quillmark
