#include "cli/CliDataModule.h"

#include "base/Cp1251.h"
#include "engine/VlOracleScript.h"

namespace quillmark::cli {

void Report(std::ostream& err, const std::string& utf8) {
    err << "quillmark-cli: " << utf8 << '\n';
    err.flush();
}

std::string CoreMessage(const std::exception& error) {
    std::string text = error.what();
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) {
        text.pop_back();
    }
    return Cp1251ToUtf8(text);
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

TCliDataModule::TCliDataModule(std::unique_ptr<TOracleSession> session, TSettings& settings,
                               const TRunConsole& console, bool assumeYes)
    : console_(console),
      renderer_(console.Out, console.Colors, console.FlushLines),
      ui_(TTerminalUiOptions{.Err = console.Err,
                             .StatusLine = console.StatusLine,
                             .Input = console.Input,
                             .AssumeYes = assumeYes}),
      printer_(console.Err, console.Path),
      dm_(std::make_unique<TMainDM>(std::move(session), settings, ui_)) {
    ui_.Attach(*dm_);
    printer_.BeforeMessage = [this] { ui_.ClearStatusLine(); };
    TVlOracleScript& script = dm_->Script();
    script.TextFilePrinter = &printer_;
    // The output reaches the terminal and the transcript through the
    // observer; the script's own RTF buffer would never be read.
    script.Output().SetKeepLines(false);
    script.Output().AddObserver([this](const TOutputPiece& piece) {
        ui_.ClearStatusLine();
        renderer_.Write(piece);
        if (keepTranscript_) {
            transcript_.AddOutput(piece.Text, piece.Color, piece.Style, piece.Size, piece.NewLine);
        }
    });
}

TCliDataModule::~TCliDataModule() {
    dm_.reset();
    renderer_.Finish();
}

bool TCliDataModule::LogOn(const TConnectString& logon) {
    TOracleSession& session = dm_->Session();
    session.SetLogon(logon);
    try {
        session.LogOn();
    } catch (const std::exception& error) {
        FinishOutput();
        Report(console_.Err, "не удалось подключиться как " + Cp1251ToUtf8(MaskedLogon(logon)) +
                                 ": " + CoreMessage(error));
        LogOff();
        return false;
    }
    if (!session.LogonWarning().empty()) {
        FinishOutput();
        Report(console_.Err, "внимание: " + Cp1251ToUtf8(session.LogonWarning()));
    }
    return true;
}

void TCliDataModule::FinishOutput() {
    ui_.ClearStatusLine();
    renderer_.Finish();
}

void TCliDataModule::LogOff() {
    try {
        dm_->Session().LogOff();
    } catch (const std::exception& error) {
        Report(console_.Err, "ошибка при отключении: " + CoreMessage(error));
    }
}

}  // namespace quillmark::cli
