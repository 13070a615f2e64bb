#include "app/MainFormState.h"

#include <functional>
#include <string_view>

#include "app/AppText.h"
#include "settings/SettingsKey.h"

namespace quillmark {

namespace {

bool IsWindowStateName(std::string_view name) {
    return name == registry::WindowStateNormal || name == registry::WindowStateMinimized ||
           name == registry::WindowStateMaximized;
}

// Opens a key, lets Work read or write it and closes it; a key that cannot be
// opened is noted in Skipped.
void WithKey(TSettingsStore& store, std::vector<std::string>& skipped, std::string_view name,
             const std::function<void(TSettingsKey&)>& work) {
    auto key = TSettingsKey::Open(store, name);
    if (!key) {
        skipped.emplace_back(name);
        return;
    }
    work(*key);
    key->Close();
}

}  // namespace

void TMainFormState::Load(TSettingsStore& store) {
    namespace r = registry;
    skippedKeys_.clear();
    WithKey(store, skippedKeys_, r::LastLogonKey, [&](TSettingsKey& key) {
        LastLogonUserName = key.Read(r::LastLogonUserName);
        LastLogonDataBase = key.Read(r::LastLogonDataBase);
    });
    WithKey(store, skippedKeys_, r::MainFormKey, [&](TSettingsKey& key) {
        Left = key.Read(r::MainFormLeft);
        Top = key.Read(r::MainFormTop);
        Height = key.Read(r::MainFormHeight);
        Width = key.Read(r::MainFormWidth);
        WindowState = key.Read(r::MainFormWindowState);
        if (!IsWindowStateName(WindowState)) {
            WindowState = r::WindowStateNormal;
        }
        ShowLog = key.Read(r::ShowLog);
    });
    WithKey(store, skippedKeys_, r::GeneralKey,
            [&](TSettingsKey& key) { FilterIndex = key.Read(r::FilterIndex); });
    WithKey(store, skippedKeys_, r::UserInterfaceKey, [&](TSettingsKey& key) {
        SkinName = key.Read(r::SkinName);
        ExtendedBorders = key.Read(r::ExtendedBorders);
    });
    WithKey(store, skippedKeys_, r::AnimEffectsKey,
            [&](TSettingsKey& key) { Minimizing = key.Read(r::Minimizing); });
    WithKey(store, skippedKeys_, r::ScriptKey, [&](TSettingsKey& key) {
        AutoCompile = key.Read(r::AutoCompile);
        BackupObject = key.Read(r::BackupObject);
    });
}

void TMainFormState::LoadRecentFiles(TSettingsStore& store, int32_t count) {
    RecentFiles.Load(store, count);
}

void TMainFormState::Save(TSettingsStore& store) {
    namespace r = registry;
    skippedKeys_.clear();
    WithKey(store, skippedKeys_, r::LastLogonKey, [&](TSettingsKey& key) {
        key.Write(r::LastLogonUserName, UpperCase1251(LastLogonUserName));
        key.Write(r::LastLogonDataBase, UpperCase1251(LastLogonDataBase));
    });
    WithKey(store, skippedKeys_, r::MainFormKey, [&](TSettingsKey& key) {
        if (Normal()) {
            key.Write(r::MainFormLeft, Left);
            key.Write(r::MainFormTop, Top);
            key.Write(r::MainFormHeight, Height);
            key.Write(r::MainFormWidth, Width);
        }
        key.Write(r::MainFormWindowState, WindowState);
        key.Write(r::ShowLog, ShowLog);
    });
    WithKey(store, skippedKeys_, r::GeneralKey,
            [&](TSettingsKey& key) { key.Write(r::FilterIndex, FilterIndex); });
    WithKey(store, skippedKeys_, r::UserInterfaceKey,
            [&](TSettingsKey& key) { key.Write(r::SkinName, SkinName); });
    WithKey(store, skippedKeys_, r::ScriptKey, [&](TSettingsKey& key) {
        key.Write(r::AutoCompile, AutoCompile);
        key.Write(r::BackupObject, BackupObject);
    });
    if (!RecentFiles.Save(store)) {
        skippedKeys_.emplace_back(r::RecentFilesKey);
    }
}

}  // namespace quillmark
