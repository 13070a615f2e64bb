#include "cli/RunCommand.h"

#include <exception>
#include <filesystem>
#include <optional>
#include <stdexcept>

#include "cli/AtomicFile.h"
#include "cli/LogonOutput.h"
#include "cli/TerminalRenderer.h"
#include "engine/Cp1251.h"
#include "engine/TextLines.h"
#include "engine/VlOracleScript.h"
#include "journal/JournalWriter.h"
#include "oracle/SessionFactory.h"

namespace quillmark::cli {

namespace {

// A message of the core (Windows-1251) for stderr: UTF-8, without the line
// breaks and blanks Oracle's messages end in.
std::string CoreMessage(const std::exception& error) {
    std::string text = error.what();
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) {
        text.pop_back();
    }
    return Cp1251ToUtf8(text);
}

void Report(std::ostream& err, const std::string& utf8) {
    err << "quillmark-cli: " << utf8 << '\n';
    err.flush();
}

// Logging off ends the run whatever happens; a failure is only reported.
void LogOffQuietly(TOracleSession& session, std::ostream& err) {
    try {
        session.LogOff();
    } catch (const std::exception& error) {
        Report(err, "ошибка при отключении: " + CoreMessage(error));
    }
}

// Binds the session's after-logon event to the script for as long as the run
// lasts; the session may outlive both.
class TAfterLogonBinding {
public:
    TAfterLogonBinding(TOracleSession& session, TVlOracleScript& script) : session_(session) {
        session_.AfterLogOn = [&script](TOracleSession& loggedOn) {
            PrintAfterLogon(script, loggedOn);
        };
    }
    TAfterLogonBinding(const TAfterLogonBinding&) = delete;
    TAfterLogonBinding& operator=(const TAfterLogonBinding&) = delete;
    ~TAfterLogonBinding() { session_.AfterLogOn = nullptr; }

private:
    TOracleSession& session_;
};

}  // namespace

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

std::string MaskedLogon(const TConnectString& logon) {
    std::string text = logon.Username + "/*****";
    if (!logon.Database.empty()) {
        text += "@" + logon.Database;
    }
    if (logon.Mode != cmNormal) {
        text += " as " + std::string(ConnectModeText(logon.Mode));
    }
    return text;
}

// Journal problems go to the program's own messages.
class TConsoleJournalMessages : public TJournalMessages {
public:
    explicit TConsoleJournalMessages(std::ostream& err) : err_(err) {}
    void ShowError(const std::string& title, const std::string& text) override {
        Report(err_, Cp1251ToUtf8(title) + ": " + Cp1251ToUtf8(text));
    }

private:
    std::ostream& err_;
};

TRunSettings RunSettingsFrom(const TSettings& settings) {
    TRunSettings run;
    run.MaxRowCount = settings.MaxRowCount();
    run.CharWidth = settings.CharWidth();
    return run;
}

int ExitStatus(int32_t errorCount) {
    return errorCount > 0 ? kExitCommandsFailed : kExitOk;
}

int RunScript(const TRunJob& job, TOracleSession& session, const TRunConsole& console) {
    // Declared before the script, so that it outlives the script's observers.
    TTerminalRenderer renderer(console.Out, console.Colors, console.FlushLines);
    TVlOracleScript script;
    script.MaxRowCount = job.Settings.MaxRowCount;
    script.CharWidth = job.Settings.CharWidth;
    script.SetSession(&session);
    script.Output().AddObserver([&renderer](const TOutputPiece& piece) { renderer.Write(piece); });
    // The echo of each command shows before the command runs, also in a pipe.
    script.OnCommand = [&console](TVlOracleScript&, bool&) { console.Out.flush(); };
    const TAfterLogonBinding binding(session, script);
    TConsoleJournalMessages journalMessages(console.Err);
    std::optional<TJournalWriter> journal;
    if (job.Journal != nullptr) {
        journal.emplace(*job.Journal, &session, journalMessages);
        journal->CurrentFileName = [&job] { return job.ScriptPath; };
        script.AfterCommand = [&journal](TVlOracleScript& sender, bool& handled) {
            journal->ScriptAfterCommand(sender, handled);
        };
    }

    session.SetLogonUsername(job.Logon.Username);
    session.SetLogonPassword(job.Logon.Password);
    session.SetLogonDatabase(job.Logon.Database);
    session.SetConnectMode(job.Logon.Mode);
    try {
        session.LogOn();
    } catch (const std::exception& error) {
        renderer.Finish();
        Report(console.Err, "не удалось подключиться как " + Cp1251ToUtf8(MaskedLogon(job.Logon)) +
                                ": " + CoreMessage(error));
        LogOffQuietly(session, console.Err);
        return kExitFailure;
    }
    if (!session.LogonWarning().empty()) {
        Report(console.Err, "внимание: " + Cp1251ToUtf8(session.LogonWarning()));
    }

    int status = kExitOk;
    script.SetLines(SplitLines(job.Script));
    try {
        script.Execute();
        status = ExitStatus(script.ErrorCount());
    } catch (const std::exception& error) {
        // Only what the script component lets escape comes here: a spool
        // file that cannot be written, for one.
        renderer.Finish();
        Report(console.Err, "выполнение прервано: " + CoreMessage(error));
        status = kExitFailure;
    }
    renderer.Finish();

    if (!job.RtfFile.empty()) {
        try {
            WriteFileAtomically(job.RtfFile, script.OutputStream());
        } catch (const TCliError& error) {
            Report(console.Err, error.what());
            status = kExitFailure;
        }
    }
    LogOffQuietly(session, console.Err);
    return status;
}

int RunCommand(const TCliOptions& options, const TRunSettings& settings, const TRunConsole& console,
               TSettings* journal) {
    TRunJob job;
    job.Journal = journal;
    {
        std::error_code error;
        const std::filesystem::path full = std::filesystem::absolute(options.File, error);
        job.ScriptPath = Utf8ToCp1251(error ? options.File : full.lexically_normal().string());
    }
    try {
        job.Script = ReadScriptFile(options.File);
    } catch (const std::exception& error) {
        Report(console.Err, CoreMessage(error));
        return kExitFailure;
    }
    job.Settings = settings;
    job.RtfFile = options.RtfFile;
    std::unique_ptr<TOracleSession> session;
    try {
        if (!job.RtfFile.empty()) {
            CheckOutputFile(job.RtfFile);
        }
        job.Logon = ResolveLogon(options.Connect, settings);
    } catch (const TCliError& error) {
        Report(console.Err, error.what());
        return kExitFailure;
    }
    try {
        session = CreateSession(job.Logon.Database);
    } catch (const std::exception& error) {
        Report(console.Err, "не удалось подключиться как " + Cp1251ToUtf8(MaskedLogon(job.Logon)) +
                                ": " + CoreMessage(error));
        return kExitFailure;
    }
    return RunScript(job, *session, console);
}

}  // namespace quillmark::cli
