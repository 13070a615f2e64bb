#include "app/LogonHandlers.h"

#include "app/AppText.h"
#include "app/LogonHistory.h"
#include "base/Cp1251.h"
#include "engine/VlOracleScript.h"
#include "oracle/OracleSession.h"

namespace quillmark {

std::string ConnectModeName(const TOracleSession& session) {
    return session.ConnectMode() == cmNormal ? std::string()
                                             : std::string(ConnectModeText(session.ConnectMode()));
}

THistoryItem& RecordLogon(THistoryItems& history, const TOracleSession& session) {
    return history.FindOrAdd(session.LogonUsername(), session.LogonPassword(),
                             ConnectModeName(session), session.LogonDatabase());
}

void PrintLogon(TVlOracleScript& script, const THistoryItem& logon, const std::string& banner) {
    script.AddOutput("Подключение: "_cp, clNavy, {}, 10, false);
    script.AddOutput(UpperCase1251(logon.DisplayText()), clNavy, {fsBold}, 10, true);
    script.AddOutput(banner, clNavy, {}, 10, true);
    script.AddSmallBlankLine(clNavy);
}

void PrintConnectRequest(TVlOracleScript& script, const TOracleSession& session) {
    script.AddOutput(script.Invitation() + " ", clMaroon, {fsBold}, 10, false);
    script.AddOutput("CONNECT " + UpperCase1251(session.LogonUsername() + "/*****@" +
                                                session.LogonDatabase() + ";"),
                     clBlack, {fsBold}, 10, true);
}

void PrintLogonResult(TVlOracleScript& script, int result) {
    switch (result) {
        case 1:
            script.AddLine("Подключение"_cp, clNavy);
            break;
        case 2:
            script.AddLine("Соединение отменено пользователем"_cp, clRed);
            break;
        case 7:
            script.AddLine("Ошибка соединения"_cp, clRed);
            break;
        default:
            break;
    }
}

bool IsOwnPassword(const std::string& userName, const TOracleSession& session) {
    return userName.empty() || SameText1251(userName, session.LogonUsername());
}

}  // namespace quillmark
