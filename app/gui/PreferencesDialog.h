// The dialog "Настройки": six pages with their tabs on the left ("Общие",
// "Интерфейс", "Скрипт", "Вывод", "Журнал", "Безопасность") over the
// preferences' values, and "OK", "Отмена", "Применить". The rules (what is
// applied, in which order, the write checks) are TPreferences'; the dialog
// shows the values and asks.
#pragma once

#include <QDialog>
#include <QStringList>
#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QToolButton;

namespace quillmark {
class TPreferences;
}

namespace quillmark::gui {

class TMessageBoxes;

// How the journal name's button asks for a file: the filters (Qt's form),
// the one selected at first, the default suffix and the file name to show.
struct TLogFileDialog {
    QStringList Filters;
    int SelectedFilter = 0;
    QString DefaultSuffix;
    QString FileName;
};

// What the dialog's browse buttons ask the user; each gives nothing when the
// user cancels.
struct TPreferencesBrowse {
    // A file journal's name (a full path).
    std::function<std::optional<QString>(QWidget* parent, const TLogFileDialog& dialog)> LogFile;
    // A journal table: "schema.table".
    std::function<std::optional<QString>(QWidget* parent)> Table;
    // A folder, browsing from the desktop.
    std::function<std::optional<QString>(QWidget* parent, const QString& current)> Directory;
    // The error file, with the filters of ErrorFileFilters().
    std::function<std::optional<QString>(QWidget* parent, const QString& current)> ErrorFile;
};

// The journal formats' file dialogs: "Текстовый файл" (0) and "XML файл" (1)
// with the file name cleared and the first filter selected; for the table
// (2) and no format, nothing.
std::optional<TLogFileDialog> LogFileDialogFor(int formatIndex);
// The error file's filters: "All files", "Log".
QStringList ErrorFileFilters();
// The browse buttons as Qt's file dialogs; Table is the caller's.
TPreferencesBrowse DialogPreferencesBrowse();

class TPreferencesDialog : public QDialog {
    Q_OBJECT

public:
    // Preferences holds the values shown and applies them; Boxes shows the
    // reason when "Применить" cannot apply.
    TPreferencesDialog(TPreferences& preferences, TPreferencesBrowse browse, TMessageBoxes& boxes,
                       QWidget* parent = nullptr);

    QTabWidget& Pages() { return *pages_; }
    QSpinBox& RecentFilesCount() { return *seRecentFilesCount_; }
    QCheckBox& ExtendedBorders() { return *cbExtendedBorders_; }
    QCheckBox& Minimizing() { return *cbMinimizing_; }
    QLineEdit& ScriptDirectory() { return *deScriptDirectory_; }
    QLineEdit& BackupDirectory() { return *deBackupDirectory_; }
    QSpinBox& CharWidth() { return *seCharWidth_; }
    QSpinBox& MaxRowCount() { return *seMaxRowCount_; }
    QCheckBox& LogEnable() { return *cbLogEnable_; }
    QComboBox& LogFormat() { return *cmbLogFormat_; }
    QLineEdit& LogName() { return *cmbeLogName_; }
    QToolButton& LogNameButton() { return *logNameButton_; }
    // The full path of a file journal, or the note of a table journal.
    QLabel& LogNamePath() { return *logNamePath_; }
    QCheckBox& SaveError() { return *cbSaveError_; }
    QLineEdit& ErrorFileName() { return *feErrorFileName_; }
    QToolButton& ErrorFileButton() { return *errorFileButton_; }
    QLabel& ErrorFilePath() { return *errorFilePath_; }
    QCheckBox& AlertObjectChanged() { return *cbAlertObjectChanged_; }
    QCheckBox& AlertObjectDependent() { return *cbAlertObjectDependent_; }
    QPushButton& CriticalObjects() { return *btnCriticalObjects_; }
    QPushButton& OkButton() { return *btnOK_; }
    QPushButton& CancelButton() { return *btnCancel_; }
    QPushButton& ApplyButton() { return *btnApply_; }
    // How the journal name's button would ask for a file now (the open-file
    // dialog the dialog keeps); nothing for a table.
    const std::optional<TLogFileDialog>& LogFileDialog() const { return logFileDialog_; }

private:
    QWidget* BuildGeneralPage();
    QWidget* BuildInterfacePage();
    QWidget* BuildScriptPage();
    QWidget* BuildOutputPage();
    QWidget* BuildJournalPage();
    QWidget* BuildSecurityPage();
    void ShowValues();
    void ConnectChanges();
    void ReadValues();

    // Any change of an option: "Применить" on while the dialog is visible.
    void OptionsChange();
    void LogEnableClick();
    void SaveErrorClick();
    void LogFormatSelect();
    void LogNameButtonClick();
    void CriticalObjectsClick();
    void BrowseDirectory(QLineEdit& edit);
    void BrowseErrorFile();
    void ShowResolvedPaths();
    // False when the values could not be applied (the reason is shown).
    bool Apply();
    void Ok();

    TPreferences& preferences_;
    TPreferencesBrowse browse_;
    TMessageBoxes& boxes_;
    std::optional<TLogFileDialog> logFileDialog_;
    QTabWidget* pages_;
    QSpinBox* seRecentFilesCount_ = nullptr;
    QCheckBox* cbExtendedBorders_ = nullptr;
    QCheckBox* cbMinimizing_ = nullptr;
    QLineEdit* deScriptDirectory_ = nullptr;
    QLineEdit* deBackupDirectory_ = nullptr;
    QSpinBox* seCharWidth_ = nullptr;
    QSpinBox* seMaxRowCount_ = nullptr;
    QCheckBox* cbLogEnable_ = nullptr;
    QComboBox* cmbLogFormat_ = nullptr;
    QLineEdit* cmbeLogName_ = nullptr;
    QToolButton* logNameButton_ = nullptr;
    QLabel* logNamePath_ = nullptr;
    QCheckBox* cbSaveError_ = nullptr;
    QLineEdit* feErrorFileName_ = nullptr;
    QToolButton* errorFileButton_ = nullptr;
    QLabel* errorFilePath_ = nullptr;
    QCheckBox* cbAlertObjectChanged_ = nullptr;
    QCheckBox* cbAlertObjectDependent_ = nullptr;
    QPushButton* btnCriticalObjects_ = nullptr;
    QPushButton* btnOK_ = nullptr;
    QPushButton* btnCancel_ = nullptr;
    QPushButton* btnApply_ = nullptr;
};

}  // namespace quillmark::gui
