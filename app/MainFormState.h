// What the main window keeps between runs: its placement and state, the
// journal page toggle, the Open dialog's filter, the skin options, the two
// script toggles, the last logon and the recent files. Read when the window
// is created and written when it closes, each in its fixed order of keys.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/RecentFiles.h"
#include "settings/RegistryLayout.h"
#include "settings/SettingsStore.h"

namespace quillmark {

class TMainFormState {
public:
    int32_t Left = registry::MainFormLeft.Default;
    int32_t Top = registry::MainFormTop.Default;
    int32_t Width = registry::MainFormWidth.Default;
    int32_t Height = registry::MainFormHeight.Default;
    // "wsNormal", "wsMinimized" or "wsMaximized".
    std::string WindowState{registry::WindowStateNormal};
    bool ShowLog = registry::ShowLog.Default;
    int32_t FilterIndex = registry::FilterIndex.Default;
    std::string SkinName{registry::SkinName.Default};
    bool ExtendedBorders = registry::ExtendedBorders.Default;
    bool Minimizing = registry::Minimizing.Default;
    bool AutoCompile = registry::AutoCompile.Default;
    bool BackupObject = registry::BackupObject.Default;
    // The session's logon user name and the database of the last logon;
    // written in upper case.
    std::string LastLogonUserName;
    std::string LastLogonDataBase;
    // Read apart (LoadRecentFiles, when the window is first shown), written
    // by Save.
    TRecentFiles RecentFiles;

    // At the window's creation, key by key: "Last Logon" (UserName,
    // DataBase); "Main Form" (Left, Top, Height, Width, WindowState, ShowLog);
    // "Preferences\General" (FilterIndex); "Preferences\General\User
    // Interface" (SkinName, ExtendedBorders); "...\AnimEffects" (Minimizing);
    // "Preferences\Script" (AutoCompile, BackupObject). Missing values give
    // the defaults; a window state of another name reads as "wsNormal". A key
    // that cannot be opened is skipped (SkippedKeys); a value of the wrong
    // type throws TSettingsError and what is not read yet stays.
    void Load(TSettingsStore& store);

    // The recent files, at most Count of them.
    void LoadRecentFiles(TSettingsStore& store, int32_t count);

    // At the window's close, key by key: "Last Logon"; "Main Form" (Left, Top,
    // Height, Width only while the state is normal, so that a maximized or
    // minimized window keeps its last normal placement; then WindowState and
    // ShowLog); "Preferences\General" (FilterIndex); "Preferences\General\User
    // Interface" (SkinName); "Preferences\Script" (AutoCompile, BackupObject);
    // then "Recent Files" deleted and written again. Skipped keys as in Load;
    // a store that cannot keep the values throws TSettingsError.
    void Save(TSettingsStore& store);

    bool Normal() const { return WindowState == registry::WindowStateNormal; }

    // The keys the last Load or Save could not open.
    const std::vector<std::string>& SkippedKeys() const { return skippedKeys_; }

private:
    std::vector<std::string> skippedKeys_;
};

}  // namespace quillmark
