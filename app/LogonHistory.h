// The logons the program made in this run. Never stored: it lasts one run.
#pragma once

#include <deque>
#include <string>

#include "oracle/ConnectString.h"

namespace quillmark {

// One logon. The password is kept so that the logon can be repeated from
// the history; it never appears in DisplayText.
class THistoryItem {
public:
    std::string UserName;
    std::string Password;
    std::string Database;
    // Empty for a normal logon, "SYSDBA" or "SYSOPER".
    std::string Mode;

    // UserName, then "@" and Database when not empty, then " as " and Mode
    // when not empty.
    std::string DisplayText() const;

    // The logon to repeat: the mode is SYSDBA or SYSOPER when Mode names it
    // exactly, otherwise normal.
    TConnectString Logon() const;
};

class THistoryItems {
public:
    std::size_t Count() const { return items_.size(); }
    // Index in [0, Count()); raises std::out_of_range otherwise.
    THistoryItem& Items(std::size_t index) { return items_.at(index); }
    const THistoryItem& Items(std::size_t index) const { return items_.at(index); }

    // The item of that logon, added at the end when there is none. A user
    // name holding a whole connect string is split first (SplitConnectString:
    // its non-empty password and database and a mode other than NORMAL take
    // the place of the arguments). The key is the upper-case user name, "@"
    // and the database when not empty, " AS " and the mode when not empty; it
    // is compared with the upper-case display texts from the last item to the
    // first. The item's fields are then set from the split parts, so an
    // existing item gets the new password. Items stay where they are as
    // items are added. Raises std::invalid_argument for an unknown mode.
    THistoryItem& FindOrAdd(const std::string& userName, const std::string& password,
                            const std::string& modeName, const std::string& database);

private:
    std::deque<THistoryItem> items_;
};

// The program's one history, empty at start.
THistoryItems& LogonHistory();

}  // namespace quillmark
