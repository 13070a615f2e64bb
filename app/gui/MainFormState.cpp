// The main window's own state in the settings store: restored at creation
// (last logon, placement, journal toggle, Open-dialog filter, the two
// toggles), the recent files at the first showing, all written at close.
// The keys and their order are TMainFormState's; here they meet the window.
#include <QAction>
#include <algorithm>
#include <string_view>

#include "app/gui/MainForm.h"
#include "settings/RegistryLayout.h"
#include "settings/Settings.h"

namespace quillmark::gui {
namespace {

namespace r = registry;

// The most entries the menus take, whatever the settings say.
constexpr int kMaxRecentItems = 100;

bool Skipped(const TMainFormState& state, std::string_view key) {
    const std::vector<std::string>& skipped = state.SkippedKeys();
    return std::find(skipped.begin(), skipped.end(), key) != skipped.end();
}

}  // namespace

void TMainForm::RestoreWindowState() {
    if (store_ == nullptr) {
        return;
    }
    state_.Load(*store_);
    if (!Skipped(state_, r::LastLogonKey)) {
        dm_->Session().SetLogonUsername(state_.LastLogonUserName);
        dm_->Session().SetLogonDatabase(state_.LastLogonDataBase);
    }
    if (!Skipped(state_, r::MainFormKey)) {
        move(state_.Left, state_.Top);
        resize(state_.Width, state_.Height);
        if (state_.WindowState == r::WindowStateMaximized) {
            setWindowState(Qt::WindowMaximized);
        } else if (state_.WindowState == r::WindowStateMinimized) {
            setWindowState(Qt::WindowMinimized);
        }
        actions_.actLog->setChecked(state_.ShowLog);
        ApplyLogToggle();
    }
    actions_.actAutoCompile->setChecked(state_.AutoCompile);
    actions_.actBackupObject->setChecked(state_.BackupObject);
}

void TMainForm::RestoreRecentFiles() {
    if (store_ == nullptr) {
        return;
    }
    state_.LoadRecentFiles(*store_, std::min(settings_.RecentFilesCount, kMaxRecentItems));
    RebuildRecentMenus();
}

void TMainForm::SaveWindowState() {
    state_.LastLogonUserName = dm_->GetUserName();
    state_.LastLogonDataBase = dm_->LogonDatabase();
    const Qt::WindowStates states = windowState();
    state_.WindowState = states.testFlag(Qt::WindowMaximized)   ? r::WindowStateMaximized
                         : states.testFlag(Qt::WindowMinimized) ? r::WindowStateMinimized
                                                                : r::WindowStateNormal;
    if (state_.Normal()) {
        state_.Left = pos().x();
        state_.Top = pos().y();
        state_.Width = width();
        state_.Height = height();
    }
    state_.ShowLog = actions_.actLog->isChecked();
    state_.AutoCompile = actions_.actAutoCompile->isChecked();
    state_.BackupObject = actions_.actBackupObject->isChecked();
    state_.Save(*store_);
}

}  // namespace quillmark::gui
