// The main window: menus, toolbar, the pages "Скрипт", "Вывод",
// "Изменяемые", "Зависимые", "Инвалидные", "Журнал", the counts panel and the
// status bar. It only shows and asks: the work is the data module's, and the
// window is the data module's front end (TMainUi).
#pragma once

#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>

#include "app/DiskChange.h"
#include "app/ErrorLines.h"
#include "app/JournalFilters.h"
#include "app/JournalViewer.h"
#include "app/MainDM.h"
#include "app/MainFormState.h"
#include "app/MainUi.h"
#include "app/gui/EditorActions.h"
#include "app/gui/MainActions.h"
#include "base/ScriptFileEncoding.h"
#include "settings/SettingsStore.h"

class QComboBox;
class QFileSystemWatcher;
class QLabel;
class QMenu;
class QTabWidget;
class QToolButton;
class QWidget;

namespace quillmark {
class TSettings;
class TSettingsStore;
}  // namespace quillmark

namespace quillmark::shell {
class THelpWindow;
}

namespace quillmark::gui {

class TCommandListView;
class TDataSetGrid;
class TInvalidPage;
class TJournalPage;
class TFileChooser;
class TFindBar;
class TMessageBoxes;
class TOutputView;
class TScriptEditor;
class TWindowLogonForms;

struct TMainFormOptions {
    // The session of the data module (not connected).
    std::unique_ptr<TOracleSession> Session;
    TSettings* Settings = nullptr;
    // Where the window state, the recent files and the settings are read at
    // creation and written at close; null: nothing is read or written.
    TSettingsStore* Store = nullptr;
    TFileChooser* Chooser = nullptr;
    TMessageBoxes* Boxes = nullptr;
};

class TMainForm : public QMainWindow, public TMainUi {
    Q_OBJECT

public:
    explicit TMainForm(TMainFormOptions options, QWidget* parent = nullptr);
    TMainForm(const TMainForm&) = delete;
    TMainForm& operator=(const TMainForm&) = delete;
    ~TMainForm() override;

    // The logon of the window's creation: with no argument the logon dialog
    // (errors in boxes), otherwise the argument as the logon (a connect
    // string logs on directly; a user name, or a user and database without a
    // password, opens the dialog prefilled). When connected: "Скрипт" page,
    // the invalid objects, the compile type. False when the program is to end
    // (not connected after the dialog).
    bool LogOnAtStart(const QString& argument);

    // --- Parts, for the program and its tests
    TMainDM& Dm() { return *dm_; }
    const TMainActions& Actions() const { return actions_; }
    TScriptEditor& Editor() { return *editor_; }
    TCommandListView& CommandList() { return *commandList_; }
    TOutputView& OutputPage() { return *output_; }
    QTabWidget& Pages() { return *pages_; }
    QComboBox& LogonHistoryBox() { return *logonHistory_; }
    QMenu& ReopenMenu() { return *reopenMenu_; }
    QToolButton& OpenButton() { return *openButton_; }
    QWidget& CountsPanel() { return *countsPanel_; }
    const TEditorActions& EditorActions() const { return editorActions_; }
    TFindBar& FindBar() { return *findBar_; }
    // dbgObjects, dbgDependent and the page "Инвалидные" (dbgInvalid,
    // cmbCompileType, mErrors).
    TDataSetGrid& ObjectsGrid() { return *objectsGrid_; }
    TDataSetGrid& DependentGrid() { return *dependentGrid_; }
    TInvalidPage& InvalidPage() { return *invalidPage_; }
    TJournalPage& JournalPage() { return *journalPage_; }
    TJournalViewer& JournalViewer() { return *journalViewer_; }
    // Opens the journal Name of the format FormatCode ("txt", "xml", "db") on
    // the journal page, as "Открыть журнал..." does once its dialog is
    // confirmed.
    void OpenJournal(const QString& name, const QString& formatCode);
    // lCommandCount, lObjectCount, lDependentCount, lInvalidCount, lErrorCount.
    QLabel& CountLabel(int index);
    // The three status-bar panels.
    QLabel& StatusPanel(int index);
    // The full path of the file in the editor; empty while untitled.
    const QString& CurrentFileName() const { return currentFileName_; }
    // Whether a script runs.
    bool Running() const { return running_; }

    // --- Presentation shell (MainFormShell.cpp)
    // The help window with Topic ("page.html#anchor"; empty: the contents);
    // an error box when the help pages are missing.
    void ShowHelp(const QString& topic);
    // The help window once help was asked for; null before.
    shell::THelpWindow* HelpWindow() { return help_; }
    // The skin the window state names (applied by the program at start).
    const std::string& SkinName() const { return state_.SkinName; }

    // --- File commands (each asks first about unsaved text where it would drop it)
    void FileNew();
    // Opens Path (the Open dialog's acceptance).
    void OpenFile(const QString& path);
    // Reopens a recent file: loaded and marked modified. The reopen leaves the
    // page alone; the analysis it runs then shows "Скрипт", as every Refresh.
    void ReopenFile(const QString& path);
    // False when nothing was written (cancelled, or the text has characters
    // Windows-1251 lacks: then an error is raised).
    bool Save();
    bool SaveAs();
    // "Сохранить изменения?" when the text is modified: true to go on (saved
    // or discarded), false to keep everything as it is.
    bool ConfirmDropText();
    // Looks whether the open file changed on disk (the file watcher calls it
    // too): read again when the text is unmodified, asked about otherwise.
    void CheckFileOnDisk();

    // --- TMainUi
    void ShowError(const std::string& title, const std::string& text) override;
    void ShowMessage(const std::string& text) override;
    TWarningResult ConfirmCriticalObjects(const TCriticalObjectsFound& found) override;
    int DatabaseLogon(TOracleSession& session, bool errorsInBoxes) override;
    bool ChangePasswordDialog(const std::string& userName, std::string& oldPassword,
                              std::string& password, bool ownPassword) override;
    void SetStatusText(const std::string& text) override;
    void SetWaitCursor(bool waiting) override;
    void ProcessEvents() override;
    void Beep() override;
    void ShowScriptPage() override;
    void Changed(TMainView view) override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // Files dropped on the window or the editor (MainFormDrop.cpp): the first
    // opens, the others go to the recent list.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Runs Action; an error escaping it is shown in the application's error
    // box (title "Quillmark for Oracle"), never passed on to Qt.
    void Guarded(const std::function<void()>& action);
    void Connect(QAction* action, void (TMainForm::*handler)());

    void BuildPages();
    void BuildToolBar();
    void BuildCountsPanel();
    void BuildStatusBar();
    void BuildContextMenus();
    // The editor's actions, the find bar and the caret panel (MainFormEditor.cpp).
    void BuildEditorTools();
    void OpenFindBar(bool replace);
    void GoToLineCommand();
    void ShowCaretPosition(int line, int column);
    void ConnectActions();
    // The grids on the pages "Изменяемые", "Зависимые" and "Инвалидные" (on
    // the data module's datasets, so after it exists).
    void BuildGridPages();
    TDataSetGrid* AddGrid(int page, const QString& name, TOracleDataSet& dataSet);
    // A title click: the dataset sorted by that column, then the marker.
    void SortGrid(TDataSetGrid& grid, int column);
    void ShowErrorListing();

    // The journal page (MainFormJournal.cpp).
    void BuildJournalPage();
    void ShowJournal();
    void OpenLog();
    void RefreshLog();
    void EditTimeFilter();
    void EditSimpleFilter();
    void DisableLogSimpleFilter();
    TFilterColumns JournalFilterColumns();
    // "schema.table" chosen in the object picker; nothing when cancelled or
    // when the dictionary cannot be read (the error is shown).
    std::optional<QString> PickJournalTable(QWidget* parent);

    // The preferences, help, context help (Ctrl+F1 in the editor) and the
    // site link (MainFormShell.cpp).
    void BuildShellActions();
    void EditPreferences();
    void ContextHelp();
    void OpenSite();

    // Action handlers.
    void Logon();
    void OpenWithDialog();
    void SaveCommand();
    void SaveAsCommand();
    void EditCommand(const char* slot);
    void ClearOutput();
    void ToggleLog();
    void Run();
    void RunBreak();
    void CompileAll();
    void CompileBreak();
    void Refresh();
    void InvalidRefresh();
    void LogonHistoryActivated(int index);

    // The editor's text in Windows-1251; raises an error naming the first
    // character the code page lacks.
    std::string ScriptTextForCore() const;
    TStringList ScriptLinesForCore() const;
    // Loads the editor from Path; the name, title and recent list are the
    // caller's (they change only after a successful load).
    // Returns the status-bar note on the file's encoding (empty for none).
    QString LoadEditor(const QString& path);
    // The analysis of a file just loaded, then Note in the status bar.
    void RefreshLoaded(const QString& note);
    void WriteFile(const QString& path);
    // The file's encoding and byte order mark, kept for Save.
    void ApplyFileEncoding(TScriptFileEncoding encoding, bool bom);
    // The editor's text as the file's bytes.
    std::string FileBytes() const;
    void SetCurrentFileName(const QString& path);
    void AddRecentFile(const QString& path);
    void RebuildRecentMenus();
    void UpdateTitle();
    void ReloadOutput();
    // Shows a piece the script printed on the "Вывод" page as it comes.
    void ShowPiece(const TOutputPiece& piece);
    void UpdateCounts();
    void UpdateLogonHistory();
    // The file in the editor watched from its load or save on
    // (MainFormDiskChange.cpp).
    void WatchCurrentFile();
    void ReloadFromDisk();
    void AcceptFileDrops();
    void OpenDroppedFiles(const QStringList& paths);
    // Errors in the output that lead to script lines (MainFormErrorLines.cpp).
    void BuildErrorLines();
    void GoToOutputLine(int line);
    void MarkFailedCommands();
    // Enables and disables the actions for the state of run and compile.
    void UpdateActionStates();
    void ApplyLogToggle();
    void RestoreWindowState();
    void RestoreRecentFiles();
    void SaveWindowState();

    TSettings& settings_;
    TSettingsStore* store_;
    TFileChooser& chooser_;
    TMessageBoxes& boxes_;
    TMainActions actions_;
    TScriptEditor* editor_ = nullptr;
    TCommandListView* commandList_ = nullptr;
    TOutputView* output_ = nullptr;
    QTabWidget* pages_ = nullptr;
    QWidget* logPage_ = nullptr;
    QComboBox* logonHistory_ = nullptr;
    QMenu* reopenMenu_ = nullptr;
    QMenu* openDropDown_ = nullptr;
    QToolButton* openButton_ = nullptr;
    QWidget* countsPanel_ = nullptr;
    TDataSetGrid* objectsGrid_ = nullptr;
    TDataSetGrid* dependentGrid_ = nullptr;
    TInvalidPage* invalidPage_ = nullptr;
    QList<QLabel*> countLabels_;
    QList<QLabel*> statusPanels_;
    QMenu* editMenu_ = nullptr;
    TEditorActions editorActions_;
    TFindBar* findBar_ = nullptr;
    QMenu* outputMenu_ = nullptr;
    // Wakes the event wait of ProcessEvents while a compile or a run goes on.
    QTimer pollTimer_;
    // Shows the output printed so far while a script runs.
    QTimer outputTimer_;
    bool outputPending_ = false;
    std::unique_ptr<TMainDM> dm_;
    QString currentFileName_;
    TScriptFileEncoding fileEncoding_ = TScriptFileEncoding::Cp1251;
    bool fileBom_ = false;
    // Placement, toggles, the Open dialog's filter and the recent files, as
    // read at creation and written at close.
    TMainFormState state_;
    std::unique_ptr<TWindowLogonForms> logonForms_;
    bool running_ = false;
    bool firstShown_ = false;
    TJournalPage* journalPage_ = nullptr;
    // The settings store of the journal viewer and the preferences when the
    // window has none.
    std::unique_ptr<TSettingsStore> journalStore_;
    std::unique_ptr<TJournalViewer> journalViewer_;
    shell::THelpWindow* help_ = nullptr;
    std::unique_ptr<TErrorLines> errorLines_;
    QFileSystemWatcher* fileWatcher_ = nullptr;
    TFileStamp knownStamp_;
    bool checkingDisk_ = false;
};

}  // namespace quillmark::gui
