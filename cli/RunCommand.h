// "quillmark-cli run": logs on, runs a script through the script component
// and prints its output as it is produced.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

#include "app/Settings.h"
#include "cli/CliOptions.h"
#include "oracle/ConnectString.h"
#include "oracle/OracleSession.h"

namespace quillmark::cli {

// Exit statuses of run.
inline constexpr int kExitOk = 0;
inline constexpr int kExitCommandsFailed = 1;
inline constexpr int kExitFailure = 2;

// What a run takes from the program's settings. Texts are Windows-1251.
struct TRunSettings {
    // The most rows a query prints, and the widest column in characters.
    int32_t MaxRowCount = 50000;
    int32_t CharWidth = 1000;
    // The logon of a run without a connect string: this user on the default
    // sandbox.
    std::string DefaultUsername = "quillmark";
    std::string DefaultPassword = "quillmark";
};

// One run: the script, where to log on and where the RTF document goes.
struct TRunJob {
    // The settings whose journal options apply (LogEnable, LogFormat,
    // LogName); none: no journal.
    TSettings* Journal = nullptr;
    // The script file's full path (Windows-1251) for the journal.
    std::string ScriptPath;
    // Windows-1251 bytes, as read from the file.
    std::string Script;
    TConnectString Logon;
    TRunSettings Settings;
    // Empty: no document is written.
    std::string RtfFile;
};

// Where a run prints: the script's output on Out (colours when Colors,
// flushed line by line when FlushLines), the program's own messages on Err.
struct TRunConsole {
    std::ostream& Out;
    std::ostream& Err;
    bool Colors = false;
    bool FlushLines = false;
};

// The logon of a run, in Windows-1251: Connect (UTF-8, as typed) split by
// SplitConnectString, with the default sandbox when it names no database;
// without Connect the default user of Settings on the default sandbox.
// Raises TUsageError for an unknown connect mode.
TConnectString ResolveLogon(const std::optional<std::string>& connect,
                            const TRunSettings& settings);

// The logon as it may be shown: «scott/*****@ORCL as SYSDBA», five
// asterisks whatever the password.
std::string MaskedLogon(const TConnectString& logon);

// 0 when no command failed, 1 otherwise (also for counts a byte cannot hold).
int ExitStatus(int32_t errorCount);

// Logs Session (not connected) on with the job's logon, runs the script,
// writes the RTF document when asked (also when commands failed) and logs
// off. Returns the exit status; every failure is reported on Err.
int RunScript(const TRunJob& job, TOracleSession& session, const TRunConsole& console);

// The run's limits from the program's settings.
TRunSettings RunSettingsFrom(const TSettings& settings);

// The whole command: reads the script file, checks the RTF destination,
// makes the session for the database (CreateSession) and runs; Journal
// (may be null) gives the journal settings.
int RunCommand(const TCliOptions& options, const TRunSettings& settings, const TRunConsole& console,
               TSettings* journal = nullptr);

}  // namespace quillmark::cli
