/*
 * The main window. It builds the script editor with its command list, the output view, three
 * placeholder grid pages, a hidden journal tab, the toolbar, the status bar, the counts panel and
 * the menus. It then creates the TMainDM data module with the window as its user interface and
 * routes actions through Guarded, so exceptions become error boxes. The methods under TMainUi are
 * the window's side of that interface, and Changed maps each kind of view change to a refresh.
 * running_ together with dm_->Compiling() makes the window busy, and UpdateActionStates applies
 * that to the session actions, the grids, the drop-downs and the editor.
 */
#include "app/gui/MainForm.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <exception>

#include "app/LogonHistory.h"
#include "app/gui/CommandListView.h"
#include "app/gui/DataSetGrid.h"
#include "app/gui/FileChooser.h"
#include "app/gui/GuiText.h"
#include "app/gui/InvalidPage.h"
#include "app/gui/LogonForms.h"
#include "app/gui/MessageBoxes.h"
#include "app/gui/OutputView.h"
#include "app/gui/ScriptEditor.h"
#include "base/Cp1251Case.h"
#include "settings/Settings.h"
#include "shell/WindowPresets.h"

namespace quillmark::gui {
namespace {

// The command list's starting height, the logon box width, the event-wait timer interval and the
// output reload interval. The last one is the tab index of "Журнал": Скрипт 0, Вывод 1, Изменяемые
// 2, Зависимые 3, Инвалидные 4, Журнал 5, so it must match the tab order in BuildPages.
constexpr int kCommandListHeight = 110;
constexpr int kLogonHistoryWidth = 180;
constexpr int kPollMilliseconds = 15;
constexpr int kOutputRefreshMilliseconds = 200;
constexpr int kLogPageIndex = 5;

// Gives the output view's color index for a core color: red 1, navy 2, maroon 3, any other color
// 0.
int OutputColorIndex(TColor color) {
    switch (color) {
        case clRed:
            return 1;
        case clNavy:
            return 2;
        case clMaroon:
            return 3;
        default:
            return 0;
    }
}

QLabel* NewLabel(const QString& name, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    return label;
}

}  // namespace

// The order matters. The actions must exist before the menu. Pages come before the toolbar and the
// context menus, which use editor_ and output_. The data module comes before the grid and journal
// pages, which need its datasets. Settings are loaded last, inside Guarded, so a bad settings
// store is reported and construction still finishes with a new text and fresh states.
TMainForm::TMainForm(TMainFormOptions options, QWidget* parent)
    : QMainWindow(parent),
      settings_(*options.Settings),
      store_(options.Store),
      chooser_(*options.Chooser),
      boxes_(*options.Boxes),
      actions_(CreateMainActions(this)) {
    setObjectName(QStringLiteral("MainForm"));
    setMinimumSize(640, 480);
    addActions(actions_.All());
    reopenMenu_ = new QMenu(QStringLiteral("Открыть повторно"), this);
    reopenMenu_->setObjectName(QStringLiteral("miReopen"));
    reopenMenu_->setEnabled(false);
    openDropDown_ = new QMenu(this);
    BuildMainMenu(*menuBar(), actions_, *reopenMenu_);
    BuildPages();
    BuildToolBar();
    BuildStatusBar();
    BuildContextMenus();
    BuildEditorTools();

    // When the logon forms report an output change, the whole output view is reloaded.
    logonForms_ = std::make_unique<TWindowLogonForms>(*this, boxes_, [this] { ReloadOutput(); });
    dm_ = std::make_unique<TMainDM>(std::move(options.Session), settings_, *this);
    // A run keeps the window's events going; its output shows as it comes.
    dm_->LiveRun = true;
    // Each output piece is appended as it arrives; see ShowPiece.
    dm_->Script().Output().AddObserver([this](const TOutputPiece& piece) { ShowPiece(piece); });
    // The journal asks for the file name when it needs it, so it always gets the name current at
    // that moment.
    dm_->Journal().CurrentFileName = [this] { return ToCore(currentFileName_); };
    BuildErrorLines();
    AcceptFileDrops();

    pollTimer_.setInterval(kPollMilliseconds);
    outputTimer_.setInterval(kOutputRefreshMilliseconds);
    // The timer reloads only if ShowPiece has marked output pending since the reload check; Run
    // starts and stops the timer.
    connect(&outputTimer_, &QTimer::timeout, this, [this] {
        if (outputPending_) {
            ReloadOutput();
        }
    });
    BuildGridPages();
    BuildJournalPage();
    ConnectActions();
    // Any change of the editor's modified flag recomputes the states, which enables or disables
    // Save.
    connect(editor_, &TScriptEditor::TextModifiedChanged, actions_.actFileSave,
            [this](bool) { UpdateActionStates(); });
    Guarded([this] {
        RestoreWindowState();
        if (store_ != nullptr) {
            settings_.Load(*store_);
        }
    });
    editor_->NewText();
    UpdateTitle();
    UpdateCounts();
    UpdateActionStates();
}

TMainForm::~TMainForm() = default;

// Indexes 0 to 4 are the labels lCommandCount, lObjectCount, lDependentCount, lInvalidCount and
// lErrorCount, in that order.
QLabel& TMainForm::CountLabel(int index) {
    return *countLabels_.at(index);
}

// Indexes 0 to 2 are sbPanel1 to sbPanel3, 350, 100 and 50 wide.
QLabel& TMainForm::StatusPanel(int index) {
    return *statusPanels_.at(index);
}

void TMainForm::BuildPages() {
    pages_ = new QTabWidget(this);
    pages_->setObjectName(QStringLiteral("pcMain"));

    auto* splitter = new QSplitter(Qt::Vertical);
    splitter->setObjectName(QStringLiteral("tsScript"));
    editor_ = new TScriptEditor(splitter);
    commandList_ = new TCommandListView(splitter);
    splitter->addWidget(editor_);
    splitter->addWidget(commandList_);
    // Stretch 1 against 0 gives extra height to the editor only. The sizes give starting heights
    // of 400 and 110, and neither pane can be collapsed to nothing.
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 0);
    splitter->setSizes({400, kCommandListHeight});
    splitter->setChildrenCollapsible(false);
    pages_->addTab(splitter, QStringLiteral("Скрипт"));

    output_ = new TOutputView;
    pages_->addTab(output_, QStringLiteral("Вывод"));

    // Filled once the data module's datasets exist (BuildGridPages); the
    // journal viewer has a page of its own.
    for (const char* name : {"Изменяемые", "Зависимые", "Инвалидные", "Журнал"}) {
        auto* page = new QWidget;
        page->setObjectName(QString::fromUtf8(name));
        pages_->addTab(page, QString::fromUtf8(name));
    }
    // logPage_ is the journal tab, hidden until actLog is checked.
    logPage_ = pages_->widget(kLogPageIndex);
    pages_->setTabVisible(kLogPageIndex, false);

    BuildCountsPanel();
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(pages_, 1);
    layout->addWidget(countsPanel_);
    setCentralWidget(central);

    // The counts panel is hidden while the journal tab is current and shown for every other tab.
    connect(pages_, &QTabWidget::currentChanged, this,
            [this](int index) { countsPanel_->setVisible(pages_->widget(index) != logPage_); });
    // A double-click scrolls the editor so that the command's start line is the first visible
    // line. A row at or beyond the data module's command count does nothing.
    connect(commandList_, &QListView::doubleClicked, this, [this](const QModelIndex& index) {
        Guarded([this, index] {
            const TVlOracleCommands& commands = dm_->Script().Commands();
            if (index.row() < static_cast<int>(commands.Count())) {
                editor_->setFirstVisibleLine(
                    commands.Items(static_cast<std::size_t>(index.row())).StartLine);
            }
        });
    });
}

void TMainForm::BuildToolBar() {
    QToolBar* bar = addToolBar(QStringLiteral("Панель инструментов"));
    bar->setObjectName(QStringLiteral("tbMain"));
    bar->setMovable(false);
    // Pictures where the style has one (the caption is the tool tip), text elsewhere,
    // so that the whole bar fits an 800-pixel window.
    bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    // Pictures come from the current style's standard icons.
    const struct {
        QAction* Action;
        QStyle::StandardPixmap Picture;
    } pictures[] = {{actions_.actFileNew, QStyle::SP_FileIcon},
                    {actions_.actFileOpen, QStyle::SP_DialogOpenButton},
                    {actions_.actFileSave, QStyle::SP_DialogSaveButton},
                    {actions_.actRun, QStyle::SP_MediaPlay},
                    {actions_.actRunBreak, QStyle::SP_MediaStop},
                    {actions_.actRefresh, QStyle::SP_BrowserReload}};
    for (const auto& picture : pictures) {
        picture.Action->setIcon(style()->standardIcon(picture.Picture));
    }
    bar->addAction(actions_.actFileNew);
    openButton_ = new QToolButton(bar);
    openButton_->setObjectName(QStringLiteral("tbOpen"));
    openButton_->setDefaultAction(actions_.actFileOpen);
    // MenuButtonPopup splits the button: clicking its face runs actFileOpen, and its arrow opens
    // the button's menu.
    openButton_->setPopupMode(QToolButton::MenuButtonPopup);
    bar->addWidget(openButton_);
    bar->addAction(actions_.actFileSave);
    bar->addSeparator();
    bar->addAction(actions_.actEditCut);
    bar->addAction(actions_.actEditCopy);
    bar->addAction(actions_.actEditPaste);
    bar->addSeparator();
    logonHistory_ = new QComboBox(bar);
    logonHistory_->setObjectName(QStringLiteral("cmbLogonHistory"));
    logonHistory_->setFixedWidth(kLogonHistoryWidth);
    logonHistory_->setToolTip(QStringLiteral("Текущее подключение"));
    logonHistory_->setEditable(false);
    bar->addWidget(logonHistory_);
    bar->addSeparator();
    bar->addAction(actions_.actBackupObject);
    bar->addAction(actions_.actAutoCompile);
    bar->addSeparator();
    bar->addAction(actions_.actRun);
    bar->addAction(actions_.actRunBreak);
    bar->addAction(actions_.actRefresh);
    // activated fires only when the user picks an entry, not when UpdateLogonHistory sets the
    // index, so the logon question is never asked by code.
    connect(logonHistory_, &QComboBox::activated, this, &TMainForm::LogonHistoryActivated);
}

void TMainForm::BuildCountsPanel() {
    countsPanel_ = new QWidget;
    countsPanel_->setObjectName(QStringLiteral("pnlCounts"));
    auto* layout = new QHBoxLayout(countsPanel_);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->setSpacing(0);
    const char* names[] = {"lCommandCount", "lObjectCount", "lDependentCount", "lInvalidCount",
                           "lErrorCount"};
    for (const char* name : names) {
        // A separator goes before every label but the first: four separators between five labels.
        if (!countLabels_.isEmpty()) {
            layout->addWidget(new QLabel(QStringLiteral("  |  "), countsPanel_));
        }
        QLabel* label = NewLabel(QString::fromUtf8(name), countsPanel_);
        countLabels_.append(label);
        layout->addWidget(label);
    }
    layout->addStretch(1);
}

void TMainForm::BuildStatusBar() {
    for (int width : {350, 100, 50}) {
        // The name is built from the count so far plus one, giving sbPanel1, sbPanel2 and
        // sbPanel3.
        QLabel* panel = NewLabel(QStringLiteral("sbPanel%1").arg(statusPanels_.size() + 1), this);
        panel->setFixedWidth(width);
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        statusBar()->addWidget(panel);
        statusPanels_.append(panel);
    }
    statusBar()->setSizeGripEnabled(true);
}

void TMainForm::BuildContextMenus() {
    editMenu_ = new QMenu(this);
    editMenu_->addAction(actions_.actEditUndo);
    editMenu_->addSeparator();
    editMenu_->addAction(actions_.actEditCut);
    editMenu_->addAction(actions_.actEditCopy);
    editMenu_->addAction(actions_.actEditPaste);
    editMenu_->addAction(actions_.actEditSelectAll);
    connect(editor_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { editMenu_->popup(editor_->mapToGlobal(at)); });
    outputMenu_ = new QMenu(this);
    outputMenu_->addAction(actions_.actClearOutput);
    connect(output_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { outputMenu_->popup(output_->mapToGlobal(at)); });
}

// No exception leaves an action into the Qt event loop. A std::exception shows its what() text,
// and anything else shows a fixed text, both under the application's box title.
void TMainForm::Guarded(const std::function<void()>& action) {
    try {
        action();
    } catch (const std::exception& error) {
        boxes_.Error(this, kApplicationBoxTitle, FromCore(error.what()));
    } catch (...) {
        boxes_.Error(this, kApplicationBoxTitle, QStringLiteral("Неизвестная ошибка"));
    }
}

// Binds an action to a member handler run inside Guarded; the inner lambda is called at once, so
// capturing by reference is enough.
void TMainForm::Connect(QAction* action, void (TMainForm::*handler)()) {
    connect(action, &QAction::triggered, this,
            [this, handler] { Guarded([&] { (this->*handler)(); }); });
}

void TMainForm::ConnectActions() {
    const TMainActions& a = actions_;
    Connect(a.actLogon, &TMainForm::Logon);
    Connect(a.actFileNew, &TMainForm::FileNew);
    Connect(a.actFileOpen, &TMainForm::OpenWithDialog);
    Connect(a.actFileSave, &TMainForm::SaveCommand);
    Connect(a.actFileSaveAs, &TMainForm::SaveAsCommand);
    connect(a.actExit, &QAction::triggered, this, &QWidget::close);
    // Edit commands call the slot of that name on whatever widget has the focus, so the same
    // actions serve the editor and other text widgets. If there is no focus widget nothing
    // happens, and if the widget has no such slot invokeMethod just returns false.
    connect(a.actEditUndo, &QAction::triggered, this, [this] { EditCommand("undo"); });
    connect(a.actEditCut, &QAction::triggered, this, [this] { EditCommand("cut"); });
    connect(a.actEditCopy, &QAction::triggered, this, [this] { EditCommand("copy"); });
    connect(a.actEditPaste, &QAction::triggered, this, [this] { EditCommand("paste"); });
    connect(a.actEditSelectAll, &QAction::triggered, this, [this] { EditCommand("selectAll"); });
    Connect(a.actClearOutput, &TMainForm::ClearOutput);
    Connect(a.actLog, &TMainForm::ToggleLog);
    Connect(a.actRun, &TMainForm::Run);
    Connect(a.actRunBreak, &TMainForm::RunBreak);
    Connect(a.actCompileAll, &TMainForm::CompileAll);
    Connect(a.actCompileBreak, &TMainForm::CompileBreak);
    Connect(a.actRefresh, &TMainForm::Refresh);
    Connect(a.actInvalidRefresh, &TMainForm::InvalidRefresh);
    // The checkable options copy their state straight into the data module's flags, outside
    // Guarded.
    connect(a.actAutoCompile, &QAction::toggled, this, [this](bool on) { dm_->AutoCompile = on; });
    connect(a.actBackupObject, &QAction::toggled, this,
            [this](bool on) { dm_->BackupObject = on; });
    connect(a.actWindow800x600, &QAction::triggered, this,
            [this] { resize(shell::kWindow800x600); });
    connect(a.actWindow640x480, &QAction::triggered, this,
            [this] { resize(shell::kWindow640x480); });
    // The shell helper works out the golden-section size from the current size.
    connect(a.actWindowCold, &QAction::triggered, this,
            [this] { resize(shell::GoldenSectionSize(size())); });
    BuildShellActions();
}

void TMainForm::EditCommand(const char* slot) {
    QWidget* focused = QApplication::focusWidget();
    if (focused != nullptr) {
        QMetaObject::invokeMethod(focused, slot);
    }
}

void TMainForm::ClearOutput() {
    dm_->Script().ClearOutput();
    output_->Clear();
}

void TMainForm::ToggleLog() {
    ApplyLogToggle();
}

// Showing the journal tab also makes it current; hiding it leaves the choice of the current tab to
// the tab widget.
void TMainForm::ApplyLogToggle() {
    const bool show = actions_.actLog->isChecked();
    pages_->setTabVisible(kLogPageIndex, show);
    if (show) {
        pages_->setCurrentIndex(kLogPageIndex);
    }
}

void TMainForm::Logon() {
    DatabaseLogon(dm_->Session(), false);
    ReloadOutput();
}

void TMainForm::Refresh() {
    dm_->actRefresh(ScriptLinesForCore());
}

// The lines are taken before the window turns busy. TRunEnd's destructor runs whether actRun
// returns or throws, and also if BeginRun throws. It clears running_, ends the error-line run,
// stops both timers, restores the states and reloads the output. Any exception then reaches
// Guarded. Failed commands are marked only when actRun returns true.
void TMainForm::Run() {
    TStringList lines = ScriptLinesForCore();
    running_ = true;
    UpdateActionStates();
    outputTimer_.start();
    struct TRunEnd {
        TMainForm& Form;
        ~TRunEnd() {
            Form.running_ = false;
            Form.errorLines_->EndRun();
            Form.outputTimer_.stop();
            Form.pollTimer_.stop();
            Form.UpdateActionStates();
            Form.ReloadOutput();
        }
    } runEnd{*this};
    errorLines_->BeginRun();
    if (dm_->actRun(std::move(lines))) {
        MarkFailedCommands();
    }
}

void TMainForm::RunBreak() {
    // Ignored unless a run is going on.
    if (running_) {
        dm_->actRunBreak();
    }
}

void TMainForm::CompileAll() {
    dm_->actCompileAll();
}

void TMainForm::CompileBreak() {
    dm_->actCompileBreak();
}

void TMainForm::InvalidRefresh() {
    dm_->actInvalidRefresh();
}

// The question comes first. The entry's data is an index into LogonHistory, or -1 for an entry
// UpdateLogonHistory added for a logon that is not in the history. A -1 or out-of-range index does
// not log on. If LogOnAs throws, the box is set back to the current logon and the exception goes
// on to Guarded.
void TMainForm::LogonHistoryActivated(int index) {
    Guarded([this, index] {
        const QString text = logonHistory_->itemText(index);
        const bool yes =
            boxes_.Question(this, QStringLiteral("Подключение"),
                            QStringLiteral("Подключиться как ") + text + QStringLiteral(" ?"));
        const int item = logonHistory_->itemData(index).toInt();
        if (yes && item >= 0 && static_cast<std::size_t>(item) < LogonHistory().Count()) {
            try {
                dm_->LogOnAs(LogonHistory().Items(static_cast<std::size_t>(item)));
            } catch (...) {
                UpdateLogonHistory();
                throw;
            }
        }
        // The box always shows the logon the session is on.
        UpdateLogonHistory();
    });
}

void TMainForm::UpdateActionStates() {
    // A compile makes the window busy just as a run does. Save, Save As, Run Break and the
    // editor's read-only flag depend on running_ alone.
    const bool busy = running_ || dm_->Compiling();
    for (QAction* action : actions_.SessionActions()) {
        action->setEnabled(!busy);
    }
    // Save needs no run and a modified text. Compile Break is enabled only while compiling. The
    // reopen menu also needs at least one entry.
    actions_.actFileSave->setEnabled(!running_ && editor_->TextModified());
    actions_.actFileSaveAs->setEnabled(!running_);
    actions_.actRunBreak->setEnabled(running_);
    actions_.actCompileBreak->setEnabled(dm_->Compiling());
    reopenMenu_->setEnabled(!busy && !reopenMenu_->isEmpty());
    if (invalidPage_ != nullptr) {
        // invalidPage_ is set only once the grid pages are built, and all three grids are then
        // taken as existing.
        for (TDataSetGrid* grid : {objectsGrid_, dependentGrid_, &invalidPage_->Grid()}) {
            grid->SetSessionFree(!busy);
        }
    }
    openDropDown_->setEnabled(!busy);
    logonHistory_->setEnabled(!busy);
    editor_->setReadOnly(running_);
}

void TMainForm::UpdateCounts() {
    // The core labels are listed in the same order as countLabels_. A Red label is drawn in red;
    // any other gets the application palette's window text color.
    const TCountsPanel& counts = dm_->Counts();
    const TCountLabel* labels[] = {&counts.CommandCount, &counts.ObjectCount,
                                   &counts.DependentCount, &counts.InvalidCount,
                                   &counts.ErrorCount};
    for (int i = 0; i < countLabels_.size(); ++i) {
        QLabel* label = countLabels_[i];
        label->setText(FromCore(labels[i]->Text));
        QPalette palette = label->palette();
        palette.setColor(
            QPalette::WindowText,
            labels[i]->Red ? QColor(Qt::red) : QApplication::palette().color(QPalette::WindowText));
        label->setPalette(palette);
    }
}

void TMainForm::UpdateLogonHistory() {
    const THistoryItem* current = dm_->CurrentLogon();
    // With no current logon the box shows no entry.
    if (current == nullptr) {
        logonHistory_->setCurrentIndex(-1);
        return;
    }
    // The current logon's display text is upper-cased with the cp1251 rules and looked up among
    // the entries; the entry for it is added only if it is not there yet.
    const QString text = FromCore(UpperCase1251(current->DisplayText()));
    int index = logonHistory_->findText(text);
    if (index < 0) {
        int item = -1;
        // The history item is found by address, not by text; if the current logon is the third
        // history item, the new entry's data is 2, otherwise -1.
        for (std::size_t i = 0; i < LogonHistory().Count(); ++i) {
            if (&LogonHistory().Items(i) == current) {
                item = static_cast<int>(i);
            }
        }
        logonHistory_->addItem(text, item);
        index = logonHistory_->count() - 1;
    }
    logonHistory_->setCurrentIndex(index);
}

// The piece's size is doubled into half points, so 10 becomes 20. The text is cut at each '\n':
// every complete line is appended as a run that ends its paragraph. The tail after the last '\n'
// ends a paragraph only if the piece's NewLine is set. "a\r\nb" gives "a" ending a paragraph, then
// "b", and "abc\n" gives "abc" and then an empty tail.
void TMainForm::ShowPiece(const TOutputPiece& piece) {
    TOutputStyle style;
    style.Color = OutputColorIndex(piece.Color);
    style.Bold = piece.Style.Contains(fsBold);
    style.Italic = piece.Style.Contains(fsItalic);
    style.Underline = piece.Style.Contains(fsUnderline);
    style.StrikeOut = piece.Style.Contains(fsStrikeOut);
    style.HalfPoints = piece.Size * 2;
    // A line break inside the text ends a paragraph; a carriage return shows nothing.
    std::string_view rest = piece.Text;
    for (;;) {
        const std::size_t lineEnd = rest.find('\n');
        std::string_view line = rest.substr(0, lineEnd);
        std::string text;
        text.reserve(line.size());
        for (char c : line) {
            if (c != '\r') {
                text.push_back(c);
            }
        }
        if (lineEnd == std::string_view::npos) {
            output_->AppendRun(FromCore(text), style, piece.NewLine);
            break;
        }
        output_->AppendRun(FromCore(text), style, true);
        rest.remove_prefix(lineEnd + 1);
    }
    // The pending mark lets outputTimer_ reload the view on its next tick.
    outputPending_ = true;
}

// --- TMainUi

void TMainForm::ShowError(const std::string& title, const std::string& text) {
    boxes_.Error(this, FromCore(title), FromCore(text));
}

void TMainForm::ShowMessage(const std::string& text) {
    boxes_.Message(this, kApplicationBoxTitle, FromCore(text));
}

void TMainForm::SetStatusText(const std::string& text) {
    statusPanels_[0]->setText(FromCore(text));
    // repaint draws at once rather than waiting for the event loop, so the text shows during long
    // core work.
    statusPanels_[0]->repaint();
}

// Calls must come in pairs, because Qt keeps override cursors on a stack.
void TMainForm::SetWaitCursor(bool waiting) {
    if (waiting) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
    } else {
        QApplication::restoreOverrideCursor();
    }
}

// WaitForMoreEvents blocks until some event arrives. The 15 ms poll timer guarantees one, so the
// core's loop goes round at that pace. The timer is stopped when a run ends and when Changed
// learns that a compile has finished.
void TMainForm::ProcessEvents() {
    // A timer wakes the wait, so the core's loop goes round without using the
    // processor while nothing happens.
    if (!pollTimer_.isActive()) {
        pollTimer_.start();
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

void TMainForm::Beep() {
    QApplication::beep();
}

void TMainForm::ShowScriptPage() {
    // Index 0 is the "Скрипт" tab.
    pages_->setCurrentIndex(0);
}

// Grid refreshes are skipped until BuildGridPages has created the grids.
void TMainForm::Changed(TMainView view) {
    switch (view) {
        case TMainView::CommandList:
            commandList_->SetRows(dm_->CommandRows());
            break;
        case TMainView::Counts:
            UpdateCounts();
            break;
        case TMainView::Output:
            ReloadOutput();
            break;
        case TMainView::CompileActions:
            if (!dm_->Compiling()) {
                pollTimer_.stop();
            }
            UpdateActionStates();
            break;
        case TMainView::LogonHistory:
            UpdateLogonHistory();
            break;
        case TMainView::Title:
            UpdateTitle();
            break;
        case TMainView::ChangedObjects:
            if (objectsGrid_ != nullptr) {
                objectsGrid_->Reload();
                dependentGrid_->Reload();
            }
            break;
        case TMainView::InvalidObjects:
            if (invalidPage_ != nullptr) {
                invalidPage_->Grid().Reload();
            }
            break;
        case TMainView::ErrorListing:
            if (invalidPage_ != nullptr) {
                ShowErrorListing();
            }
            break;
    }
}

void TMainForm::closeEvent(QCloseEvent* event) {
    // Closing is refused, with a warning, while a compile or a run goes on; ConfirmDropText may
    // also cancel it.
    if (dm_->Compiling() || running_) {
        event->ignore();
        boxes_.Warning(this, kApplicationBoxTitle,
                       QStringLiteral("Перед закрытием формы завершите все выполняемые процессы!"));
        return;
    }
    if (!ConfirmDropText()) {
        event->ignore();
        return;
    }
    // A settings file that cannot be written is reported; the window closes.
    Guarded([this] {
        if (store_ != nullptr) {
            settings_.Save(*store_);
            SaveWindowState();
        }
    });
    event->accept();
}

void TMainForm::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Recent files are restored and the editor focused only on the first show; later shows, such
    // as restoring from minimized, skip this.
    if (!firstShown_) {
        firstShown_ = true;
        Guarded([this] { RestoreRecentFiles(); });
        editor_->setFocus();
    }
}

}  // namespace quillmark::gui
