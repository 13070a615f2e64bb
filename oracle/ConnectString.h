// Connect strings: «user/password@database [as SYSDBA|SYSOPER]».
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quillmark {

enum TConnectMode : uint8_t {
    cmNormal = 0,
    cmSysDba = 1,
    cmSysOper = 2,
};

struct TConnectString {
    std::string Username;
    std::string Password;
    std::string Database;
    TConnectMode Mode = cmNormal;

    bool operator==(const TConnectString&) const = default;
};

// Splits a connect string into its parts. The mode follows the last " as "
// (any letter case) outside double quotes. The user name ends at the first
// "/" or "@" outside double quotes; after a "/" the password runs up to the
// next such "@"; the database is everything after that "@", so it may hold
// "/" and ":" («host:1521/orcl»). Double quotes protect "/", "@" and " as "
// and are dropped from the parts; each part is trimmed of blanks.
// «/ as sysdba» gives an empty user name and password and cmSysDba.
// An unknown mode word raises std::invalid_argument.
TConnectString SplitConnectString(std::string_view text);

// "NORMAL", "SYSDBA" or "SYSOPER" in any letter case, blanks around ignored;
// an empty text is cmNormal. Any other text raises std::invalid_argument.
TConnectMode ConnectModeFromText(std::string_view text);

// "NORMAL", "SYSDBA" or "SYSOPER".
std::string_view ConnectModeText(TConnectMode mode);

}  // namespace quillmark
