// "quillmark-cli run": logs on and runs a script through the data module's
// run workflow (analysis, critical-objects check, backup, execution, row
// marks, error count, invalid objects, automatic compile), printing the
// script's output as it is produced.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "cli/CliDataModule.h"
#include "cli/CliOptions.h"
#include "cli/ExitStatus.h"
#include "cli/RunSettings.h"
#include "oracle/ConnectString.h"
#include "oracle/OracleSession.h"
#include "settings/Settings.h"

namespace quillmark::cli {

// The toggles and choices of the run workflow.
struct TRunWorkflow {
    // "Сохранять резервную копию объекта" and "Автоматическая компиляция".
    bool Backup = false;
    bool AutoCompile = false;
    // "Вид компиляции"; none keeps the default.
    std::optional<int> CompileMethod;
    // Answer the critical-objects warning with "Продолжить".
    bool AssumeYes = false;
};

// One run: the script, where to log on and where the RTF document goes.
struct TRunJob {
    // The program's settings (journal, critical objects, backup directory,
    // error listing); none: the defaults, without a journal.
    TSettings* ProgramSettings = nullptr;
    // The script file's full path (Windows-1251) for the journal.
    std::string ScriptPath;
    // Windows-1251 bytes, as read from the file.
    std::string Script;
    TConnectString Logon;
    TRunSettings Settings;
    TRunWorkflow Workflow;
    // Empty: no document is written.
    std::string RtfFile;
};

// The logon of a command, in Windows-1251: Connect (UTF-8, as typed) split
// by SplitConnectString, with the default sandbox when it names no database;
// without Connect the default user of Settings on the default sandbox.
// Raises TUsageError for an unknown connect mode.
TConnectString ResolveLogon(const std::optional<std::string>& connect,
                            const TRunSettings& settings);

// 0 when no command failed, 1 otherwise (also for counts a byte cannot hold).
int ExitStatus(int32_t errorCount);
// A run ended by EXIT (or WHENEVER ... EXIT) exits with its value when that
// lies in 0 to 255 and with 1 for any other value; any other run as above.
int ExitStatus(int32_t errorCount, std::optional<int64_t> exitValue);

// Logs Session (not connected) on with the job's logon, runs the script by
// the run workflow, prints the marked command list and "Ошибок: N" after
// the output, writes the RTF document of everything printed when asked
// (also when commands failed) and logs off. Returns the exit status (3 when
// the critical-objects warning stopped the run, 2 for an empty script);
// every failure is reported on Err.
int RunScript(const TRunJob& job, std::unique_ptr<TOracleSession> session,
              const TRunConsole& console);

// The whole command: reads the script file, checks the RTF destination,
// makes the session for the database (CreateSession) and runs;
// ProgramSettings (may be null) are the program's settings.
int RunCommand(const TCliOptions& options, const TRunSettings& settings, const TRunConsole& console,
               TSettings* programSettings = nullptr);

// Raises TCliError when an output the run will write cannot be written: the
// RTF document (--rtf), the journal file of the settings (Settings may be
// null: none) and the backup folder with --backup.
void CheckRunOutputs(const TCliOptions& options, const TSettings* settings);

// Makes the session for the logon's database (CreateSession); null after
// reporting why not on Err.
std::unique_ptr<TOracleSession> SessionFor(const TConnectString& logon, std::ostream& err);

}  // namespace quillmark::cli
