// The script engine component: holds the script text and its parsed
// commands, runs them against an Oracle session with SQL*Plus semantics and
// prints everything through one output entry.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/TextLines.h"
#include "engine/AutoTraceStatistics.h"
#include "engine/CommandContext.h"
#include "engine/ScriptOutput.h"
#include "engine/ScriptParser.h"
#include "engine/TextFilePrinter.h"
#include "engine/VlOracleCommand.h"
#include "oracle/OracleDataSet.h"
#include "oracle/OracleQuery.h"
#include "oracle/OracleSession.h"

namespace quillmark {

class TVlOracleScript;

// Automatic tracing flags (a set of them, as bits).
enum TAutoTrace : uint8_t { atStatistics, atExplain, atSuppress, atAllCommand };

class TAutoTraceSet {
public:
    constexpr TAutoTraceSet() = default;
    constexpr TAutoTraceSet(std::initializer_list<TAutoTrace> flags) {
        for (TAutoTrace flag : flags) {
            bits_ |= static_cast<uint8_t>(1u << flag);
        }
    }
    constexpr bool Contains(TAutoTrace flag) const { return (bits_ & (1u << flag)) != 0; }
    // This set with Flag added.
    constexpr TAutoTraceSet With(TAutoTrace flag) const {
        TAutoTraceSet result = *this;
        result.bits_ |= static_cast<uint8_t>(1u << flag);
        return result;
    }
    constexpr bool Empty() const { return bits_ == 0; }
    constexpr uint8_t Bits() const { return bits_; }
    constexpr bool operator==(const TAutoTraceSet&) const = default;

private:
    uint8_t bits_ = 0;
};

// A bind variable declared by VARIABLE: the external type code of its type
// (see TypeCode), its value (Null until assigned) and, for a CLOB, the
// locator bound in its place.
struct TVariableData {
    int32_t DataType = 0;
    TOracleValue Value;
    std::shared_ptr<TLobLocator> Locator;
};

struct TBindVariable {
    std::string Name;
    TVariableData Data;
};

using TVlOracleScriptCommandEvent = std::function<void(TVlOracleScript& sender, bool& handled)>;
using TVlOracleScriptChangePasswordEvent =
    std::function<void(TVlOracleScript& sender, std::string& userName, std::string& oldPassword,
                       std::string& password, bool& handled)>;
using TOracleSessionEvent = std::function<void(TOracleSession& session)>;

// The handler of one SQL*Plus command kind.
using TCommandHandler = std::function<void(TVlOracleScript& script, TVlOracleCommand& command,
                                           TCommandContext& context)>;

class TVlOracleScript {
public:
    TVlOracleScript();
    TVlOracleScript(const TVlOracleScript&) = delete;
    TVlOracleScript& operator=(const TVlOracleScript&) = delete;
    virtual ~TVlOracleScript();

    // --- Events
    TVlOracleScriptCommandEvent AfterCommand;
    TVlOracleScriptCommandEvent OnCommand;
    TVlOracleScriptChangePasswordEvent OnChangePassword;
    TOracleSessionEvent OnLogon;

    // --- Properties
    TAutoTraceSet AutoTrace() const { return autoTrace_; }
    // Stores the set; adding atStatistics logs a second session on with the
    // logon of Session, removing it logs that session off.
    void SetAutoTrace(TAutoTraceSet autoTrace);
    bool Debug = false;
    bool HistorySave = false;
    // Reads "SQL>" while empty.
    std::string Invitation() const { return invitation_.empty() ? "SQL>" : invitation_; }
    void SetInvitation(std::string invitation) { invitation_ = std::move(invitation); }
    TOracleSession* Session() const { return session_; }
    void SetSession(TOracleSession* session);
    bool Spool() const { return output_.Spool(); }
    void SetSpool(bool spool) { output_.SetSpool(spool); }
    const std::string& SpoolFile() const { return output_.SpoolFile(); }
    void SetSpoolFile(std::string fileName) { output_.SetSpoolFile(std::move(fileName)); }
    bool Timing = true;
    bool FeedBack = true;
    bool Wrap = false;
    // Prints the spool file on paper for SPOOL OUT; supplied by the front end.
    TTextFilePrinter* TextFilePrinter = nullptr;
    // The file the script was read from, if any: "@" looks for relative
    // names in its folder first.
    std::filesystem::path ScriptFile;
    // 0 for a script the user runs; one more for each "@" level below it.
    int32_t NestingLevel = 0;

    // --- SQL*Plus emulation settings
    int32_t CharWidth = 1000;
    int32_t MaxRowCount = 0;
    bool Echo = true;
    bool Heading = true;
    bool ServerOutput = false;
    int32_t ServerOutputSize = 1000;
    bool ShowTime = false;
    // The release as ServerVersionNumber forms it (10.2.0.1.0 is 1002000100);
    // 64 bits, as releases from 21.5 on are beyond a 32-bit integer.
    int64_t ServerVersion = 0;

    // --- Script text and commands
    const TStringList& Lines() const { return lines_; }
    // Copies the lines and parses them.
    void SetLines(TStringList lines);
    // Handing the commands out for change means Execute parses them afresh.
    TVlOracleCommands& Commands() {
        commandsFresh_ = false;
        return commands_;
    }
    const TVlOracleCommands& Commands() const { return commands_; }
    TVlOracleCommand* CurrentCommand() const { return currentCommand_; }
    int32_t ErrorCount() const { return errorCount_; }
    TStringList& Defines() { return defines_; }
    void SetDefines(TStringList defines) { defines_ = std::move(defines); }
    std::vector<TBindVariable>& BindVariables() { return bindVariables_; }
    const TStringList& History() const { return history_; }
    int32_t HistoryIndex() const { return historyIndex_; }

    // --- Statement objects
    TOracleQuery& StatementQuery() { return statementQuery_; }
    TOracleDataSet& SelectDataSet() { return selectDataSet_; }
    TOracleSession* StatisticsSession() const { return statisticsSession_.get(); }
    TOracleQuery* StatisticsQuery() const { return statisticsQuery_.get(); }

    // --- Operations
    // Rebuilds Commands from Lines.
    void Parse();
    // Parses (unless the commands are still as the last Parse left them),
    // then executes every command in order (see ExecuteCommand),
    // counting failed ones in ErrorCount and raising AfterCommand after each.
    void Execute();
    // Asks the running Execute to stop: the statement running now is broken
    // (the session's Break; it fails with ORA-01013) and no command after the
    // current one runs. Safe to call from any thread, also while no run is
    // going on (the request then applies to nothing: Execute forgets it when
    // it starts). Not async-signal-safe: a signal handler sets a
    // std::atomic<bool> that a thread of the program turns into this call.
    void Break();
    // Ends the run after the current command, for the reason given (the navy
    // line printed as the last line of the run's output). A script run by "@"
    // stops the run that started it too. The first reason given stays.
    void StopRun(std::string reason);
    // Whether the run stops after the current command.
    bool StopRequested() const;
    // What stopped the last run; empty when it ran to its last command.
    const std::string& StopReason() const { return Root().stopReason_; }
    // The script whose "@" command runs this one, or null for the script the
    // user runs.
    TVlOracleScript* ParentScript = nullptr;
    // Echoes one command, lets OnCommand veto it and runs it by kind. Every
    // error of the command itself is caught and printed in red.
    void ExecuteCommand(TVlOracleCommand& command);
    // Runs one SQL statement or PL/SQL block on behalf of Command, prints its
    // rows, feedback and time, and sets the command's Status.
    void ExecuteStatement(TVlOracleCommand& command, TCommandContext& context,
                          const std::string& text);
    // Prints the open SelectDataSet from its current record on.
    void PrintDataSet(const TVlOracleCommand& command, const TCommandContext& context);
    // Runs a query of the program's own with positional string parameters
    // :1, :2, ... in SelectDataSet and prints it; database errors are printed.
    void PrintQuery(const TVlOracleCommand& command, const TCommandContext& context,
                    const std::string& query, const std::vector<std::string>& parameters);

    // The handler of a SQL*Plus command kind (1 to 999); replaces any other.
    void SetCommandHandler(int32_t kind, TCommandHandler handler);

    // --- Output
    void AddOutput(std::string_view text, TColor color, TFontStyles style, int32_t size,
                   bool newLine) {
        output_.AddOutput(text, color, style, size, newLine);
    }
    // Prints text in Color, no style, size 10, on a line of its own.
    void AddLine(std::string_view text, TColor color) { AddOutput(text, color, {}, 10, true); }
    // A small blank line: CR LF at size 4, in Color, continuing the line.
    void AddSmallBlankLine(TColor color = clBlack) { AddOutput("\r\n", color, {}, 4, false); }
    void ClearOutput() { output_.ClearOutput(); }
    const TStringList& OutputLines() const { return output_.OutputLines(); }
    std::string OutputStream() const { return output_.OutputStream(); }
    TScriptOutput& Output() { return output_; }

    // --- Server output, and the hooks of automatic tracing
    void EnableServerOutput();
    void PrintServerOutput();
    void SnapshotStatistics(TVlOracleCommand& command, TCommandContext& context);
    void CollectStatistics(TVlOracleCommand& command, TCommandContext& context);
    void PrintStatistics(TVlOracleCommand& command, TCommandContext& context);
    void PrintExplainPlan(TVlOracleCommand& command, TCommandContext& context);

    // --- Variables
    // The statement text with substitution variables and field references replaced.
    std::string SubstituteVariables(const std::string& text);
    // Declares on Statement the script's bind variables that Text names.
    void BindDeclaredVariables(TOracleStatement& statement);
    // Copies the values of bound variables back into the script's variables.
    void ReadBackVariables(TOracleStatement& statement);
    // The bind variable of that name (ASCII case ignored); null when none.
    TBindVariable* FindBindVariable(std::string_view name);

private:
    TVlOracleScript& Root() { return ParentScript != nullptr ? ParentScript->Root() : *this; }
    const TVlOracleScript& Root() const {
        return ParentScript != nullptr ? ParentScript->Root() : *this;
    }
    // Marks the commands after Index as not run.
    void MarkNotRun(std::size_t index);
    void DispatchCommand(TVlOracleCommand& command, TCommandContext& context);
    void RunExecuteCommand(TVlOracleCommand& command, TCommandContext& context);
    void MeasureFetchedRecord(TOracleDataSet& dataSet);
    void PrintFeedback(bool isSelect);
    void ReportDatabaseError(bool isSelect, const std::exception& error);
    void ReportCompilationErrors(const TVlOracleCommand& command, TCommandContext& context);

    TAutoTraceSet autoTrace_;
    std::string invitation_;
    TOracleSession* session_ = nullptr;

    TStringList lines_;
    TStringList defines_;
    TVlOracleCommands commands_;
    TScriptParser parser_;
    // Commands is what Parse made of Lines, not yet run nor handed out for
    // change: the analysis before a run has parsed the same lines already.
    bool commandsFresh_ = false;
    TVlOracleCommand* currentCommand_ = nullptr;
    int32_t errorCount_ = 0;
    std::atomic<bool> breakRequested_{false};
    std::string stopReason_;
    std::vector<TBindVariable> bindVariables_;
    TStringList history_;
    int32_t historyIndex_ = -1;

    TOracleQuery statementQuery_;
    TOracleDataSet selectDataSet_;
    std::unique_ptr<TOracleSession> statisticsSession_;
    std::unique_ptr<TOracleQuery> statisticsQuery_;
    TAutoTraceStatistics statistics_;

    TScriptOutput output_;
    // The feedback and elapsed-time lines are written here, one after another.
    std::string feedbackText_;
    std::map<int32_t, TCommandHandler> commandHandlers_;
};

}  // namespace quillmark
