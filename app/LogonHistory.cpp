#include "app/LogonHistory.h"

#include "app/AppText.h"
#include "oracle/ConnectString.h"

namespace quillmark {

TConnectString THistoryItem::Logon() const {
    TConnectString logon{UserName, Password, Database, cmNormal};
    for (const TConnectMode mode : {cmSysDba, cmSysOper}) {
        if (Mode == ConnectModeText(mode)) {
            logon.Mode = mode;
        }
    }
    return logon;
}

std::string THistoryItem::DisplayText() const {
    std::string text = UserName;
    if (!Database.empty()) {
        text += "@" + Database;
    }
    if (!Mode.empty()) {
        text += " as " + Mode;
    }
    return text;
}

THistoryItem& THistoryItems::FindOrAdd(const std::string& userName, const std::string& password,
                                       const std::string& modeName, const std::string& database) {
    const TConnectString split = SplitConnectString(userName);
    THistoryItem logon;
    logon.UserName = split.Username;
    logon.Password = split.Password.empty() ? password : split.Password;
    logon.Database = split.Database.empty() ? database : split.Database;
    const TConnectMode mode = split.Mode != cmNormal ? split.Mode : ConnectModeFromText(modeName);
    logon.Mode = mode == cmNormal ? std::string() : std::string(ConnectModeText(mode));

    std::string key = UpperCase1251(logon.UserName);
    if (!logon.Database.empty()) {
        key += "@" + UpperCase1251(logon.Database);
    }
    if (!logon.Mode.empty()) {
        key += " AS " + UpperCase1251(logon.Mode);
    }
    for (auto item = items_.rbegin(); item != items_.rend(); ++item) {
        if (UpperCase1251(item->DisplayText()) == key) {
            *item = std::move(logon);
            return *item;
        }
    }
    return items_.emplace_back(std::move(logon));
}

THistoryItems& LogonHistory() {
    static THistoryItems history;
    return history;
}

}  // namespace quillmark
