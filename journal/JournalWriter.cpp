#include "journal/JournalWriter.h"

#include <stdexcept>

#include "base/Cp1251.h"
#include "base/VlStrUtils.h"
#include "engine/VlOracleScript.h"
#include "journal/DataFileName.h"
#include "journal/TextJournal.h"
#include "journal/XmlJournal.h"
#include "oracle/OracleError.h"
#include "oracle/OracleSession.h"
#include "settings/Settings.h"

namespace quillmark {

namespace {

bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && SameTextAscii(text.substr(0, prefix.size()), prefix);
}

}  // namespace

TJournalWriter::TJournalWriter(TSettings& settings, TOracleSession* session,
                               TJournalMessages& messages)
    : settings_(settings), session_(session), messages_(messages), tableJournal_(session) {}

void TJournalWriter::ScriptAfterCommand(TVlOracleScript& sender, bool&) {
    if (!settings_.LogEnable || sender.CurrentCommand() == nullptr) {
        return;
    }
    const TVlOracleCommand& command = *sender.CurrentCommand();
    if (StartsWithIgnoringCase(command.Caption, "ALTER USER") ||
        StartsWithIgnoringCase(command.Caption, "CREATE USER")) {
        return;
    }
    WriteLog(command.ObjectOwner(), command.ObjectName(), command.Caption);
}

void TJournalWriter::WriteLog(const std::string& owner, const std::string& objectName,
                              const std::string& caption) {
    const std::string name(Trim(settings_.LogName));
    if (name.empty()) {
        DisableWithError("Ошибка"_cp,
                         "Имя отчёта не задано. Протоколирование команд будет выключено."_cp);
        return;
    }
    TJournalRecord record;
    record.TimeStamp = Clock();
    record.Owner = owner;
    record.ObjectName = objectName;
    record.Command = caption;
    record.UserName = session_ != nullptr ? UpperCaseAscii(session_->LogonUsername()) : "";
    record.FileName = CurrentFileName ? CurrentFileName() : std::string();

    const std::string& format = settings_.LogFormat;
    if (SameTextAscii(format, "txt")) {
        AppendTextJournal(ResolveDataFileName(settings_.LogName, DataDirectory), record);
    } else if (SameTextAscii(format, "xml")) {
        AppendXmlJournal(ResolveDataFileName(settings_.LogName, DataDirectory), record);
    } else if (SameTextAscii(format, "db")) {
        try {
            tableJournal_.Write(name, record);
        } catch (const std::invalid_argument& error) {
            DisableWithError("Ошибка"_cp,
                             error.what() + "\r\nПротоколирование команд будет выключено."_cp);
        } catch (const EOracleError& error) {
            DisableWithError("Ошибка Oracle"_cp,
                             error.what() + "\r\nПротоколирование команд будет выключено."_cp);
        }
    }
}

void TJournalWriter::DisableWithError(const std::string& title, const std::string& text) {
    settings_.LogEnable = false;
    messages_.ShowError(title, text);
}

}  // namespace quillmark
