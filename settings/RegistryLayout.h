// Where the program keeps what must survive a restart: the keys below the
// root key of the current user, and every value's key, name, type and
// default. Every reader and writer takes them from here.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quillmark {

struct TIntegerValue {
    std::string_view Key;
    std::string_view Name;
    int32_t Default;
};

// Stored as a DWORD 0 or 1; any non-zero DWORD reads as true.
struct TBooleanValue {
    std::string_view Key;
    std::string_view Name;
    bool Default;
};

struct TStringValue {
    std::string_view Key;
    std::string_view Name;
    std::string_view Default;
};

namespace registry {

// Below HKEY_CURRENT_USER.
inline constexpr std::string_view RootKey = "Software\\Varnel Software\\Quillmark for Oracle";

inline constexpr std::string_view GeneralKey = "Preferences\\General";
inline constexpr std::string_view UserInterfaceKey = "Preferences\\General\\User Interface";
inline constexpr std::string_view AnimEffectsKey =
    "Preferences\\General\\User Interface\\AnimEffects";
inline constexpr std::string_view ScriptKey = "Preferences\\Script";
inline constexpr std::string_view LogKey = "Preferences\\Log";
inline constexpr std::string_view SecurityKey = "Preferences\\Security";
inline constexpr std::string_view MainFormKey = "Main Form";
// The journal viewer's filter; "dbgLog" is the journal grid's name.
inline constexpr std::string_view LogFilterKey = "Main Form\\dbgLog\\Filter";
inline constexpr std::string_view LastLogonKey = "Last Logon";
// Values "Item0", "Item1", ...: full paths of the recent files in menu order.
inline constexpr std::string_view RecentFilesKey = "Recent Files";

// Read and written by TSettings.
inline constexpr TIntegerValue RecentFilesCount{GeneralKey, "RecentFilesCount", 5};
inline constexpr TIntegerValue CharWidth{ScriptKey, "CharWidth", 1000};
inline constexpr TIntegerValue MaxRowCount{ScriptKey, "MaxRowCount", 50000};
inline constexpr TStringValue ScriptDirectory{ScriptKey, "ScriptDirectory", ""};
// Its default is computed (DefaultBackupDirectory); the empty text here is no default.
inline constexpr TStringValue BackupDirectory{ScriptKey, "BackupDirectory", ""};
inline constexpr TBooleanValue LogEnable{LogKey, "LogEnable", false};
inline constexpr TStringValue LogFormat{LogKey, "LogFormat", "txt"};
inline constexpr TStringValue LogName{LogKey, "LogName", "quillmark.log"};
inline constexpr TBooleanValue SaveError{LogKey, "SaveError", false};
inline constexpr TStringValue ErrorFileName{LogKey, "ErrorFileName", "quillmark.err"};
inline constexpr TBooleanValue AlertObjectChanged{SecurityKey, "AlertObjectChanged", false};
inline constexpr TBooleanValue AlertObjectDependent{SecurityKey, "AlertObjectDependent", false};
// One entry per line, every line ended by CR LF.
inline constexpr TStringValue CriticalObjects{SecurityKey, "CriticalObjects", ""};

// The main window's own state and the preferences dialog's skin options.
inline constexpr TIntegerValue FilterIndex{GeneralKey, "FilterIndex", 0};
inline constexpr TStringValue SkinName{UserInterfaceKey, "SkinName", "Web"};
inline constexpr TBooleanValue ExtendedBorders{UserInterfaceKey, "ExtendedBorders", false};
inline constexpr TBooleanValue Minimizing{AnimEffectsKey, "Minimizing", false};
inline constexpr TBooleanValue AutoCompile{ScriptKey, "AutoCompile", false};
inline constexpr TBooleanValue BackupObject{ScriptKey, "BackupObject", false};
inline constexpr TIntegerValue MainFormLeft{MainFormKey, "Left", 50};
inline constexpr TIntegerValue MainFormTop{MainFormKey, "Top", 50};
inline constexpr TIntegerValue MainFormHeight{MainFormKey, "Height", 600};
inline constexpr TIntegerValue MainFormWidth{MainFormKey, "Width", 800};
// One of the three window state names below.
inline constexpr TStringValue MainFormWindowState{MainFormKey, "WindowState", "wsNormal"};
inline constexpr TBooleanValue ShowLog{MainFormKey, "ShowLog", false};
// Upper case.
inline constexpr TStringValue LastLogonUserName{LastLogonKey, "UserName", ""};
inline constexpr TStringValue LastLogonDataBase{LastLogonKey, "DataBase", ""};

inline constexpr std::string_view WindowStateNormal = "wsNormal";
inline constexpr std::string_view WindowStateMinimized = "wsMinimized";
inline constexpr std::string_view WindowStateMaximized = "wsMaximized";

// "Item" followed by Index (the entry's position in the menu, from 0).
inline std::string RecentFilesItemName(std::size_t index) {
    return "Item" + std::to_string(index);
}

}  // namespace registry
}  // namespace quillmark
