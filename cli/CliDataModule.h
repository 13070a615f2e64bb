// The data module as the command line uses it: on a session of its own, with
// the terminal front end, the script output printed as it comes, and
// everything printed also kept for the RTF document.
#pragma once

#include <memory>
#include <ostream>

#include "app/MainDM.h"
#include "cli/LpPrinter.h"
#include "cli/TerminalInput.h"
#include "cli/TerminalRenderer.h"
#include "cli/TerminalUi.h"
#include "engine/ScriptOutput.h"
#include "oracle/ConnectString.h"

namespace quillmark::cli {

// Where a command prints: the script's output on Out (colours when Colors,
// flushed line by line when FlushLines), the program's own messages, status
// texts and boxes on Err (a status line rewritten in place when
// StatusLine); questions on Input (null: there is no terminal, nothing is
// asked). Path is where lp is looked for (a PATH value).
struct TRunConsole {
    std::ostream& Out;
    std::ostream& Err;
    bool Colors = false;
    bool FlushLines = false;
    bool StatusLine = false;
    TTerminalInput* Input = nullptr;
    std::string Path = "/usr/local/bin:/usr/bin:/bin";
};

// "quillmark-cli: " and the message (UTF-8) on Err.
void Report(std::ostream& err, const std::string& utf8);

// A message of the core (Windows-1251) as UTF-8, without the line breaks and
// blanks Oracle's messages end in.
std::string CoreMessage(const std::exception& error);

// The logon as it may be shown: «scott/*****@ORCL as SYSDBA», five
// asterisks whatever the password.
std::string MaskedLogon(const TConnectString& logon);

class TCliDataModule {
public:
    // Takes the session (not connected); Settings must outlive the object.
    TCliDataModule(std::unique_ptr<TOracleSession> session, TSettings& settings,
                   const TRunConsole& console, bool assumeYes);
    TCliDataModule(const TCliDataModule&) = delete;
    TCliDataModule& operator=(const TCliDataModule&) = delete;
    ~TCliDataModule();

    TMainDM& Dm() { return *dm_; }
    TTerminalUi& Ui() { return ui_; }
    // Everything the script output printed since the object was made, the
    // logon included; TMainDM's own buffer starts again at every analysis.
    // Kept only while KeepTranscript is on (the default); a run that writes
    // no RTF file turns it off and saves building the document.
    const TScriptOutput& Transcript() const { return transcript_; }
    void SetKeepTranscript(bool keep) { keepTranscript_ = keep; }

    // Logs on; the data module's after-logon handler prints the logon. A
    // failure is reported on Err (password masked), the session logged off,
    // and false returned.
    bool LogOn(const TConnectString& logon);
    // Ends an unfinished output line and flushes; clears the status line.
    void FinishOutput();
    // Logs off; a failure is only reported.
    void LogOff();

private:
    const TRunConsole& console_;
    TTerminalRenderer renderer_;
    TScriptOutput transcript_;
    bool keepTranscript_ = true;
    TTerminalUi ui_;
    TLpPrinter printer_;
    std::unique_ptr<TMainDM> dm_;
};

}  // namespace quillmark::cli
