#include "cli/RunCommand.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <exception>
#include <filesystem>
#include <optional>
#include <stdexcept>

#include "app/MainDM.h"
#include "base/AsciiText.h"
#include "base/Cp1251.h"
#include "base/TextLines.h"
#include "cli/AtomicFile.h"
#include "cli/LogonPassword.h"
#include "cli/RunInterrupt.h"
#include "cli/ScriptFileText.h"
#include "cli/TerminalRenderer.h"
#include "cli/TerminalScriptInput.h"
#include "cli/TerminalText.h"
#include "engine/ExitActions.h"
#include "engine/ScriptFiles.h"
#include "engine/VlOracleScript.h"
#include "journal/DataFileName.h"
#include "oracle/SessionFactory.h"

namespace quillmark::cli {

namespace {

// Adds a line of the core, in red when colours are on, to Buffer.
void AddColouredLine(std::string& buffer, const std::string& cp1251, bool red, bool colors) {
    const bool coloured = red && colors;
    if (coloured) {
        buffer += StyleSequence(clRed, {});
    }
    AppendTerminalText(buffer, cp1251);
    if (coloured) {
        buffer += kStyleReset;
    }
    buffer += '\n';
}

// After the output: the command list with its marks and the error count,
// written in pieces of some size (a list of many thousand commands is
// written in a few calls).
void PrintRunSummary(TMainDM& dm, const TRunConsole& console) {
    constexpr std::size_t kPiece = 32 * 1024;
    std::string buffer;
    const auto writeBuffer = [&console, &buffer] {
        console.Out.write(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        buffer.clear();
    };
    for (const TCommandRow& row : dm.CommandRows()) {
        AddColouredLine(buffer, row.Text, row.Color == clRed, console.Colors);
        if (buffer.size() >= kPiece) {
            writeBuffer();
        }
    }
    const TCountLabel& errors = dm.Counts().ErrorCount;
    AddColouredLine(buffer, errors.Text, errors.Red, console.Colors);
    writeBuffer();
    console.Out.flush();
}

// The journal file a run appends to: a text journal that exists only needs
// to take writing; an XML journal is replaced in one step, so its folder
// must take a new file too.
void CheckJournalFile(const TSettings& settings) {
    const bool text = SameTextAscii(settings.LogFormat, "txt");
    if (!settings.LogEnable || (!text && !SameTextAscii(settings.LogFormat, "xml")) ||
        Trim(settings.LogName).empty()) {
        return;
    }
    const std::string path = ResolveDataFileName(settings.LogName, ProgramDataDirectory());
    std::error_code error;
    if (text && std::filesystem::is_regular_file(path, error)) {
        if (::access(path.c_str(), W_OK) != 0) {
            throw TCliError("нельзя записать журнал \"" + path +
                            "\": " + std::error_code(errno, std::generic_category()).message());
        }
        return;
    }
    CheckOutputFile(path);
}

}  // namespace

void CheckRunOutputs(const TCliOptions& options, const TSettings* settings) {
    if (!options.RtfFile.empty()) {
        CheckOutputFile(options.RtfFile);
    }
    if (settings != nullptr) {
        CheckJournalFile(*settings);
        if (options.Backup) {
            CheckOutputFolder(Cp1251ToUtf8(settings->BackupDirectory));
        }
    }
}

TConnectString ResolveLogon(const std::optional<std::string>& connect,
                            const TRunSettings& settings) {
    TConnectString logon;
    if (!connect) {
        logon.Username = settings.DefaultUsername;
        logon.Password = settings.DefaultPassword;
    } else {
        try {
            logon = SplitConnectString(Utf8ToCp1251(*connect));
        } catch (const std::invalid_argument&) {
            throw TUsageError(
                "неизвестный режим подключения в --connect; допустимы NORMAL, SYSDBA и SYSOPER");
        }
    }
    if (logon.Database.empty()) {
        logon.Database = std::string(kDefaultDatabase);
    }
    return logon;
}

int ExitStatus(int32_t errorCount) {
    return errorCount > 0 ? kExitCommandsFailed : kExitOk;
}

int ExitStatus(int32_t errorCount, std::optional<int64_t> exitValue) {
    return exitValue ? ProcessExitStatus(*exitValue) : ExitStatus(errorCount);
}

int RunScript(const TRunJob& job, std::unique_ptr<TOracleSession> session,
              const TRunConsole& console) {
    TSettings defaults;
    TSettings& settings = job.ProgramSettings != nullptr ? *job.ProgramSettings : defaults;
    settings.SetMaxRowCount(job.Settings.MaxRowCount);
    settings.SetCharWidth(job.Settings.CharWidth);
    TCliDataModule cli(std::move(session), settings, console, job.Workflow.AssumeYes);
    cli.SetKeepTranscript(!job.RtfFile.empty());
    TMainDM& dm = cli.Dm();
    dm.Journal().CurrentFileName = [&job] { return job.ScriptPath; };
    // "@" and "@@" look for relative names next to the script first, as the
    // analysis before the run does.
    if (!job.ScriptPath.empty()) {
        dm.SetScriptFile(PathOfName(job.ScriptPath));
    }
    dm.BackupObject = job.Workflow.Backup;
    dm.AutoCompile = job.Workflow.AutoCompile;
    if (job.Workflow.CompileMethod) {
        dm.SetCompileType(*job.Workflow.CompileMethod);
    }
    if (!cli.LogOn(job.Logon)) {
        return kExitFailure;
    }
    TTerminalScriptInput input;
    dm.Script().Input = &input;

    // Ctrl+C or SIGTERM: the command running is broken from the watcher
    // thread (ORA-01013) and the run stops after it; a command about to
    // begin is skipped, so that none begins after the signal.
    std::atomic<bool> commandRunning{false};
    const TRunInterrupt interrupt([&dm, &commandRunning] {
        if (!commandRunning.load()) {
            return false;
        }
        dm.Script().Break();
        return true;
    });
    TVlOracleScript& script = dm.Script();
    script.OnCommand = [&interrupt, &commandRunning](TVlOracleScript&, bool& handled) {
        commandRunning.store(true);
        if (interrupt.Signal() != 0) {
            commandRunning.store(false);
            handled = true;
        }
    };
    script.AfterCommand = [&interrupt, &commandRunning, journal = script.AfterCommand](
                              TVlOracleScript& sender, bool& handled) {
        const bool ran = commandRunning.exchange(false);
        if (ran && journal) {
            journal(sender, handled);
        }
        if (interrupt.Signal() != 0) {
            sender.StopRun("Выполнение скрипта прервано"_cp);
        }
    };

    int status = kExitOk;
    try {
        if (dm.actRun(SplitLines(job.Script))) {
            TVlOracleScript& script = dm.Script();
            if (!script.ExitValue() && script.StopReason().empty()) {
                // As at the end of a SQL*Plus session: what is left open is
                // committed (rolled back under SET EXITCOMMIT OFF).
                try {
                    script.FinishTransaction();
                } catch (const std::exception& error) {
                    script.AddLine(error.what(), clRed);
                }
            }
            // "Скрипт выполнен" (or the compile's last text) stays in sight.
            cli.Ui().KeepStatusLine();
            cli.FinishOutput();
            PrintRunSummary(dm, console);
            status = ExitStatus(dm.Script().ErrorCount(), dm.Script().ExitValue());
        } else {
            cli.FinishOutput();
            Report(console.Err, "скрипт не выполнен: найдены критичные объекты");
            status = kExitCriticalObjects;
        }
    } catch (const std::exception& error) {
        // What the workflow lets escape: an empty script, a backup file that
        // cannot be written, a spool file that cannot be written.
        cli.FinishOutput();
        Report(console.Err, "выполнение прервано: " + CoreMessage(error));
        status = kExitFailure;
        if (interrupt.Signal() != 0) {
            PrintRunSummary(dm, console);
        }
    }
    cli.FinishOutput();

    if (!job.RtfFile.empty()) {
        try {
            WriteFileAtomically(job.RtfFile, cli.Transcript().OutputStream());
        } catch (const TCliError& error) {
            Report(console.Err, error.what());
            status = kExitFailure;
        }
    }
    if (interrupt.Signal() != 0) {
        status = SignalExitStatus(interrupt.Signal());
    }
    cli.LogOff();
    return status;
}

std::unique_ptr<TOracleSession> SessionFor(const TConnectString& logon, std::ostream& err) {
    try {
        return CreateSession(logon.Database);
    } catch (const std::exception& error) {
        Report(err, "не удалось подключиться как " + Cp1251ToUtf8(MaskedLogon(logon)) + ": " +
                        CoreMessage(error));
        return nullptr;
    }
}

int RunCommand(const TCliOptions& options, const TRunSettings& settings, const TRunConsole& console,
               TSettings* programSettings) {
    TRunJob job;
    job.ProgramSettings = programSettings;
    {
        std::error_code error;
        const std::filesystem::path full = std::filesystem::absolute(options.File, error);
        job.ScriptPath = Utf8ToCp1251(error ? options.File : full.lexically_normal().string());
    }
    try {
        job.Script = ReadScriptText(options.File, options.Encoding, settings.MaxScriptBytes);
    } catch (const std::exception& error) {
        Report(console.Err, CoreMessage(error));
        return kExitFailure;
    }
    job.Settings = settings;
    job.RtfFile = options.RtfFile;
    try {
        CheckRunOutputs(options, programSettings);
        job.Logon = ResolveLogon(options.Connect, settings);
        if (options.Connect) {
            CompletePasswordFromEnvironment(job.Logon, console.Input);
        }
    } catch (const TCliError& error) {
        Report(console.Err, error.what());
        return kExitFailure;
    }
    job.Workflow = {.Backup = options.Backup,
                    .AutoCompile = options.AutoCompile,
                    .CompileMethod = options.CompileMethod,
                    .AssumeYes = options.AssumeYes};
    std::unique_ptr<TOracleSession> session = SessionFor(job.Logon, console.Err);
    if (!session) {
        return kExitFailure;
    }
    return RunScript(job, std::move(session), console);
}

}  // namespace quillmark::cli
