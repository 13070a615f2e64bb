// The main window's own state in the settings store: restored at creation
// (last logon, placement, journal toggle, Open-dialog filter, the two
// toggles), the recent files at the first showing, all written at close.
#include <QAction>
#include <QWindow>
#include <algorithm>

#include "settings/RegistryLayout.h"
#include "settings/Settings.h"
#include "settings/SettingsKey.h"
#include "app/gui/GuiText.h"
#include "app/gui/MainForm.h"

namespace quillmark::gui {
namespace {

namespace r = registry;

constexpr int kMaxRecentItems = 100;

}  // namespace

void TMainForm::RestoreWindowState() {
    if (store_ == nullptr) {
        return;
    }
    if (std::optional<TSettingsKey> key = TSettingsKey::Open(*store_, r::LastLogonKey)) {
        dm_->Session().SetLogonUsername(key->Read(r::LastLogonUserName));
        dm_->Session().SetLogonDatabase(key->Read(r::LastLogonDataBase));
    }
    if (std::optional<TSettingsKey> key = TSettingsKey::Open(*store_, r::MainFormKey)) {
        move(key->Read(r::MainFormLeft), key->Read(r::MainFormTop));
        resize(key->Read(r::MainFormWidth), key->Read(r::MainFormHeight));
        const std::string state = key->Read(r::MainFormWindowState);
        if (state == r::WindowStateMaximized) {
            setWindowState(Qt::WindowMaximized);
        } else if (state == r::WindowStateMinimized) {
            setWindowState(Qt::WindowMinimized);
        }
        actions_.actLog->setChecked(key->Read(r::ShowLog));
        ApplyLogToggle();
    }
    if (std::optional<TSettingsKey> key = TSettingsKey::Open(*store_, r::GeneralKey)) {
        filterIndex_ = key->Read(r::FilterIndex);
    }
    if (std::optional<TSettingsKey> key = TSettingsKey::Open(*store_, r::ScriptKey)) {
        actions_.actAutoCompile->setChecked(key->Read(r::AutoCompile));
        actions_.actBackupObject->setChecked(key->Read(r::BackupObject));
    }
}

void TMainForm::RestoreRecentFiles() {
    if (store_ == nullptr) {
        return;
    }
    if (std::optional<TSettingsKey> key = TSettingsKey::Open(*store_, r::RecentFilesKey)) {
        recentFiles_.clear();
        for (const std::string& name : key->ValueNames()) {
            if (recentFiles_.size() >= std::min(settings_.RecentFilesCount, kMaxRecentItems)) {
                break;
            }
            const std::string path = key->ReadString(name, {});
            if (!path.empty()) {
                recentFiles_.append(FromCore(path));
            }
        }
        RebuildRecentMenus();
    }
}

void TMainForm::SaveWindowState() {
    if (std::optional<TSettingsKey> key = TSettingsKey::Open(*store_, r::LastLogonKey)) {
        key->Write(r::LastLogonUserName, dm_->GetUserName());
        key->Write(r::LastLogonDataBase, dm_->LogonDatabase());
    }
    if (std::optional<TSettingsKey> key = TSettingsKey::Open(*store_, r::MainFormKey)) {
        const Qt::WindowStates states = windowState();
        if (!states.testFlag(Qt::WindowMaximized) && !states.testFlag(Qt::WindowMinimized)) {
            key->Write(r::MainFormLeft, pos().x());
            key->Write(r::MainFormTop, pos().y());
            key->Write(r::MainFormHeight, height());
            key->Write(r::MainFormWidth, width());
        }
        key->Write(r::MainFormWindowState,
                   states.testFlag(Qt::WindowMaximized)   ? r::WindowStateMaximized
                   : states.testFlag(Qt::WindowMinimized) ? r::WindowStateMinimized
                                                          : r::WindowStateNormal);
        key->Write(r::ShowLog, actions_.actLog->isChecked());
    }
    if (std::optional<TSettingsKey> key = TSettingsKey::Open(*store_, r::GeneralKey)) {
        key->Write(r::FilterIndex, filterIndex_);
    }
    if (std::optional<TSettingsKey> key = TSettingsKey::Open(*store_, r::ScriptKey)) {
        key->Write(r::AutoCompile, actions_.actAutoCompile->isChecked());
        key->Write(r::BackupObject, actions_.actBackupObject->isChecked());
    }
    store_->DeleteKey(r::RecentFilesKey);
    if (std::optional<TSettingsKey> key = TSettingsKey::Open(*store_, r::RecentFilesKey)) {
        for (int i = 0; i < recentFiles_.size(); ++i) {
            key->WriteString("Item" + std::to_string(i), ToCore(recentFiles_[i]));
        }
    }
}

}  // namespace quillmark::gui
