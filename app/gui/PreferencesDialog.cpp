/*
 * Edits a TPreferences object in a six-page dialog. ShowValues copies its Values into the
 * controls, and ReadValues copies them back. ConnectChanges routes every edit to OptionsChange,
 * which marks the preferences changed and enables Apply while the dialog is visible. File, folder
 * and table choices go through the TPreferencesBrowse callbacks, so a callback left empty makes
 * its button do nothing; DialogPreferencesBrowse supplies QFileDialog versions. Apply and OK write
 * the controls into Values, call preferences_.Apply and show any exception in an error box. Grey
 * labels under the journal and error-file names show the names as preferences_ resolves them.
 */
#include "app/gui/PreferencesDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <exception>
#include <initializer_list>

#include "app/Preferences.h"
#include "app/gui/AddObjectDialog.h"
#include "app/gui/GuiText.h"
#include "app/gui/MessageBoxes.h"

namespace quillmark::gui {

namespace {

// The maximum length of the path edits; chosen folders and files are cut to it as well.
constexpr int kPathLength = 255;
// Combo index of the third journal format, whose name is chosen by browse_.Table instead of a file
// dialog.
constexpr int kTableFormat = 2;

QToolButton* NewBrowseButton(const QString& name) {
    auto* button = new QToolButton;
    button->setObjectName(name);
    button->setText(QStringLiteral("..."));
    return button;
}

// An edit with its browse button on one row.
QHBoxLayout* EditRow(QLineEdit* edit, QToolButton* button) {
    auto* row = new QHBoxLayout;
    row->setSpacing(2);
    row->addWidget(edit, 1);
    row->addWidget(button);
    return row;
}

// A grey line under an edit that shows where its name leads.
QLabel* NewPathLabel(const QString& name) {
    auto* label = new QLabel;
    label->setObjectName(name);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Ignored horizontally, so a long path wraps inside the page instead of widening the dialog.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    QPalette palette = label->palette();
    // Copies the disabled text colour into the normal one, so the label looks grey even while
    // enabled.
    palette.setColor(QPalette::WindowText, palette.color(QPalette::Disabled, QPalette::WindowText));
    label->setPalette(palette);
    return label;
}

QSpinBox* NewSpin(const QString& name, int minimum, int maximum) {
    auto* spin = new QSpinBox;
    spin->setObjectName(name);
    spin->setRange(minimum, maximum);
    // Holding an arrow steps faster, which helps across the output page's range up to 1000000.
    spin->setAccelerated(true);
    return spin;
}

QLineEdit* NewPathEdit(const QString& name) {
    auto* edit = new QLineEdit;
    edit->setObjectName(name);
    edit->setMaxLength(kPathLength);
    return edit;
}

std::optional<QString> ChooseFile(QWidget* parent, QFileDialog::AcceptMode mode,
                                  const QStringList& filters, int selectedFilter,
                                  const QString& defaultSuffix, const QString& fileName) {
    QFileDialog dialog(parent);
    dialog.setAcceptMode(mode);
    dialog.setFileMode(QFileDialog::AnyFile);
    // No overwrite prompt when an existing file is picked in save mode.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setNameFilters(filters);
    // An out-of-range filter index is ignored and the dialog's own first filter stays selected.
    if (selectedFilter >= 0 && selectedFilter < filters.size()) {
        dialog.selectNameFilter(filters.at(selectedFilter));
    }
    dialog.setDefaultSuffix(defaultSuffix);
    if (!fileName.isEmpty()) {
        dialog.selectFile(fileName);
    }
    // Cancelling or an empty selection gives nullopt; otherwise the first selected file is
    // returned.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return dialog.selectedFiles().front();
}

}  // namespace

std::optional<TLogFileDialog> LogFileDialogFor(int formatIndex) {
    // Only the two file formats, 0 and 1, have a file dialog. Any other index, including the table
    // format 2, gives nullopt, and LogNameButtonClick then opens no file dialog.
    switch (formatIndex) {
        case 0:
            return TLogFileDialog{
                {QStringLiteral("Текстовые файлы (*.log)"), QStringLiteral("Все файлы (*)")},
                0,
                QStringLiteral("log"),
                {}};
        case 1:
            return TLogFileDialog{
                {QStringLiteral("XML файлы (*.xml)"), QStringLiteral("Все файлы (*)")},
                0,
                QStringLiteral("xml"),
                {}};
        default:
            return std::nullopt;
    }
}

QStringList ErrorFileFilters() {
    return {QStringLiteral("All files (*)"), QStringLiteral("Log (*.log)")};
}

// Table is left unset here, so the table format's browse button does nothing unless the caller
// supplies it.
TPreferencesBrowse DialogPreferencesBrowse() {
    TPreferencesBrowse browse;
    // A journal file may be new: the dialog takes a name that does not exist yet.
    browse.LogFile = [](QWidget* parent, const TLogFileDialog& dialog) {
        return ChooseFile(parent, QFileDialog::AcceptOpen, dialog.Filters, dialog.SelectedFilter,
                          dialog.DefaultSuffix, dialog.FileName);
    };
    // The current text is ignored; the folder dialog always starts on the desktop, and its empty
    // result on cancel becomes nullopt.
    browse.Directory = [](QWidget* parent, const QString&) -> std::optional<QString> {
        const QString folder = QFileDialog::getExistingDirectory(
            parent, QStringLiteral("Выбор каталога"),
            QStandardPaths::writableLocation(QStandardPaths::DesktopLocation));
        if (folder.isEmpty()) {
            return std::nullopt;
        }
        return folder;
    };
    // Opens in save mode on the current name, with "All files" selected first.
    browse.ErrorFile = [](QWidget* parent, const QString& current) {
        return ChooseFile(parent, QFileDialog::AcceptSave, ErrorFileFilters(), 0, {}, current);
    };
    return browse;
}

TPreferencesDialog::TPreferencesDialog(TPreferences& preferences, TPreferencesBrowse browse,
                                       TMessageBoxes& boxes, QWidget* parent)
    : QDialog(parent),
      preferences_(preferences),
      browse_(std::move(browse)),
      boxes_(boxes),
      pages_(new QTabWidget) {
    setObjectName(QStringLiteral("PreferencesForm"));
    setWindowTitle(QStringLiteral("Настройки"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    pages_->setObjectName(QStringLiteral("pcPreferences"));
    pages_->setTabPosition(QTabWidget::West);
    pages_->setStyleSheet(QStringLiteral("QTabBar::tab:selected { font-weight: bold; }"));
    pages_->addTab(BuildGeneralPage(), QStringLiteral("Общие"));
    pages_->addTab(BuildInterfacePage(), QStringLiteral("Интерфейс"));
    pages_->addTab(BuildScriptPage(), QStringLiteral("Скрипт"));
    pages_->addTab(BuildOutputPage(), QStringLiteral("Вывод"));
    pages_->addTab(BuildJournalPage(), QStringLiteral("Журнал"));
    pages_->addTab(BuildSecurityPage(), QStringLiteral("Безопасность"));
    // Every tab shows without scroll arrows.
    pages_->setMinimumHeight(pages_->tabBar()->sizeHint().height() + 16);

    btnOK_ = new QPushButton(QStringLiteral("OK"));
    btnOK_->setObjectName(QStringLiteral("btnOK"));
    btnOK_->setDefault(true);
    btnCancel_ = new QPushButton(QStringLiteral("Отмена"));
    btnCancel_->setObjectName(QStringLiteral("btnCancel"));
    btnApply_ = new QPushButton(QStringLiteral("Применить"));
    btnApply_->setObjectName(QStringLiteral("btnApply"));
    // Only OK stays able to be the default, so Enter in any field reaches Ok.
    for (QPushButton* button : {btnCancel_, btnApply_}) {
        button->setAutoDefault(false);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOK_);
    buttons->addWidget(btnCancel_);
    buttons->addWidget(btnApply_);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pages_, 1);
    layout->addLayout(buttons);
    // The width is fixed at 600 and the height is the smallest the pages need.
    resize(600, minimumSizeHint().height());

    // Values are shown before ConnectChanges, so filling the controls fires none of the change
    // handlers. Apply starts disabled until a real edit.
    ShowValues();
    btnApply_->setEnabled(false);
    ConnectChanges();
    connect(btnOK_, &QPushButton::clicked, this, &TPreferencesDialog::Ok);
    connect(btnCancel_, &QPushButton::clicked, this, &QDialog::reject);
    // The result of Apply is not needed here; on failure it has already shown the error.
    connect(btnApply_, &QPushButton::clicked, this, [this] { Apply(); });
}

QWidget* TPreferencesDialog::BuildGeneralPage() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tsGeneral"));
    // The range 1–100 matches the 100 entries the main window's recent-file menus take.
    seRecentFilesCount_ = NewSpin(QStringLiteral("seRecentFilesCount"), 1, 100);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Помнить список из")));
    row->addWidget(seRecentFilesCount_);
    row->addWidget(new QLabel(QStringLiteral("последних открытых файлов")));
    row->addStretch(1);
    auto* layout = new QVBoxLayout(page);
    layout->addLayout(row);
    layout->addStretch(1);
    return page;
}

QWidget* TPreferencesDialog::BuildInterfacePage() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tsInterface"));
    cbExtendedBorders_ = new QCheckBox(QStringLiteral("Расширенные границы"));
    cbExtendedBorders_->setObjectName(QStringLiteral("cbExtendedBorders"));
    cbMinimizing_ = new QCheckBox(QStringLiteral("Минимизация приложения"));
    cbMinimizing_->setObjectName(QStringLiteral("cbMinimizing"));
    auto* animation = new QGroupBox(QStringLiteral("Анимация"));
    auto* animationLayout = new QVBoxLayout(animation);
    animationLayout->addWidget(cbMinimizing_);
    // The note on the interface page says both check boxes are stored but change nothing visible
    // here.
    auto* note = new QLabel(
        QStringLiteral("Оба параметра сохраняются с настройками, но в этой системе на вид окон "
                       "не влияют. Оформление задаёт файл стилей Skins/<имя>.qss рядом с "
                       "программой."));
    note->setWordWrap(true);
    QPalette palette = note->palette();
    palette.setColor(QPalette::WindowText, palette.color(QPalette::Disabled, QPalette::WindowText));
    note->setPalette(palette);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(cbExtendedBorders_);
    layout->addWidget(animation);
    layout->addWidget(note);
    layout->addStretch(1);
    return page;
}

QWidget* TPreferencesDialog::BuildScriptPage() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tsScript"));
    deScriptDirectory_ = NewPathEdit(QStringLiteral("deScriptDirectory"));
    deBackupDirectory_ = NewPathEdit(QStringLiteral("deBackupDirectory"));
    QToolButton* scriptButton = NewBrowseButton(QStringLiteral("btnScriptDirectory"));
    QToolButton* backupButton = NewBrowseButton(QStringLiteral("btnBackupDirectory"));
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(new QLabel(QStringLiteral("Корневой каталог скриптов:")));
    layout->addLayout(EditRow(deScriptDirectory_, scriptButton));
    layout->addSpacing(8);
    layout->addWidget(new QLabel(QStringLiteral("Каталог резервного копирования:")));
    layout->addLayout(EditRow(deBackupDirectory_, backupButton));
    layout->addStretch(1);
    // Each browse button fills only its own edit; the chosen folder passes through
    // BrowseDirectory.
    connect(scriptButton, &QToolButton::clicked, this,
            [this] { BrowseDirectory(*deScriptDirectory_); });
    connect(backupButton, &QToolButton::clicked, this,
            [this] { BrowseDirectory(*deBackupDirectory_); });
    return page;
}

QWidget* TPreferencesDialog::BuildOutputPage() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tsOutput"));
    seCharWidth_ = NewSpin(QStringLiteral("seCharWidth"), 1, 1000);
    seMaxRowCount_ = NewSpin(QStringLiteral("seMaxRowCount"), 1, 1000000);
    auto* form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    form->addRow(QStringLiteral("Максимальная ширина столбца (в символах):"), seCharWidth_);
    form->addRow(QStringLiteral("Максимальное количество выводимых строк:"), seMaxRowCount_);
    auto* layout = new QVBoxLayout(page);
    layout->addLayout(form);
    layout->addStretch(1);
    return page;
}

QWidget* TPreferencesDialog::BuildJournalPage() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tsLog"));
    cbLogEnable_ = new QCheckBox(QStringLiteral("Вести журнал выполняемых командах:"));
    cbLogEnable_->setObjectName(QStringLiteral("cbLogEnable"));
    cmbLogFormat_ = new QComboBox;
    cmbLogFormat_->setObjectName(QStringLiteral("cmbLogFormat"));
    // The item order fixes the indexes: 0 and 1 are the file formats read by LogFileDialogFor, and
    // 2 is kTableFormat.
    cmbLogFormat_->addItems({QStringLiteral("Текстовый файл"), QStringLiteral("XML файл"),
                             QStringLiteral("Таблица Oracle")});
    cmbeLogName_ = new QLineEdit;
    cmbeLogName_->setObjectName(QStringLiteral("cmbeLogName"));
    logNameButton_ = NewBrowseButton(QStringLiteral("btnLogName"));
    logNamePath_ = NewPathLabel(QStringLiteral("lLogNamePath"));
    cbSaveError_ = new QCheckBox(QStringLiteral("Записывать ошибки в файл:"));
    cbSaveError_->setObjectName(QStringLiteral("cbSaveError"));
    feErrorFileName_ = NewPathEdit(QStringLiteral("feErrorFileName"));
    errorFileButton_ = NewBrowseButton(QStringLiteral("btnErrorFileName"));
    errorFilePath_ = NewPathLabel(QStringLiteral("lErrorFilePath"));

    auto* log = new QGridLayout;
    // The left margin of 20 indents the journal controls under their check box; the error-file
    // rows get the same indent.
    log->setContentsMargins(20, 0, 0, 0);
    log->addWidget(new QLabel(QStringLiteral("Формат:")), 0, 0);
    log->addWidget(cmbLogFormat_, 0, 1);
    log->addWidget(new QLabel(QStringLiteral("Имя:")), 1, 0);
    log->addLayout(EditRow(cmbeLogName_, logNameButton_), 1, 1);
    // The resolved-path label sits in row 2 under the name edit, in the stretching column.
    log->addWidget(logNamePath_, 2, 1);
    log->setColumnStretch(1, 1);
    auto* errors = new QVBoxLayout;
    errors->setContentsMargins(20, 0, 0, 0);
    errors->addLayout(EditRow(feErrorFileName_, errorFileButton_));
    errors->addWidget(errorFilePath_);

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(cbLogEnable_);
    layout->addLayout(log);
    layout->addSpacing(10);
    layout->addWidget(cbSaveError_);
    layout->addLayout(errors);
    layout->addStretch(1);
    connect(logNameButton_, &QToolButton::clicked, this, &TPreferencesDialog::LogNameButtonClick);
    connect(errorFileButton_, &QToolButton::clicked, this, &TPreferencesDialog::BrowseErrorFile);
    return page;
}

QWidget* TPreferencesDialog::BuildSecurityPage() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tsSecurity"));
    cbAlertObjectChanged_ =
        new QCheckBox(QStringLiteral("Сообщать при наличии среди изменяемых объектов"));
    cbAlertObjectChanged_->setObjectName(QStringLiteral("cbAlertObjectChanged"));
    cbAlertObjectDependent_ =
        new QCheckBox(QStringLiteral("Сообщать при наличии среди зависимых объектов"));
    cbAlertObjectDependent_->setObjectName(QStringLiteral("cbAlertObjectDependent"));
    btnCriticalObjects_ = new QPushButton(QStringLiteral("Объекты"));
    btnCriticalObjects_->setObjectName(QStringLiteral("btnCriticalObjects"));
    // Not an auto-default button, so Enter still goes to OK rather than opening the object list.
    btnCriticalObjects_->setAutoDefault(false);
    auto* group = new QGroupBox(QStringLiteral("Критичные объекты"));
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(cbAlertObjectChanged_);
    groupLayout->addWidget(cbAlertObjectDependent_);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addWidget(btnCriticalObjects_);
    buttonRow->addStretch(1);
    groupLayout->addLayout(buttonRow);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(group);
    layout->addStretch(1);
    connect(btnCriticalObjects_, &QPushButton::clicked, this,
            &TPreferencesDialog::CriticalObjectsClick);
    return page;
}

void TPreferencesDialog::ShowValues() {
    // The order below matters. ShowResolvedPaths runs ReadValues, which writes every control back
    // into Values, so it must come last, after every control holds its value.
    const TPreferencesValues& v = preferences_.Values;
    seCharWidth_->setValue(v.CharWidth);
    seRecentFilesCount_->setValue(v.RecentFilesCount);
    seMaxRowCount_->setValue(v.MaxRowCount);
    deScriptDirectory_->setText(FromCore(v.ScriptDirectory));
    deBackupDirectory_->setText(FromCore(v.BackupDirectory));
    cbLogEnable_->setChecked(v.LogEnable);
    // toggled is not connected yet, so the enabled state of the journal controls is set by calling
    // the handler directly. Its OptionsChange does nothing before the dialog is visible.
    LogEnableClick();
    // setCurrentIndex does not emit activated, so LogFormatSelect does not run here and the stored
    // name is not cleared.
    cmbLogFormat_->setCurrentIndex(v.LogFormatIndex);
    // The file-dialog setup restarts from the stored format with no remembered name.
    logFileDialog_ = LogFileDialogFor(v.LogFormatIndex);
    cmbeLogName_->setText(FromCore(v.LogName));
    cbSaveError_->setChecked(v.SaveError);
    SaveErrorClick();
    feErrorFileName_->setText(FromCore(v.ErrorFileName));
    cbAlertObjectChanged_->setChecked(v.AlertObjectChanged);
    cbAlertObjectDependent_->setChecked(v.AlertObjectDependent);
    cbExtendedBorders_->setChecked(v.ExtendedBorders);
    cbMinimizing_->setChecked(v.Minimizing);
    ShowResolvedPaths();
}

void TPreferencesDialog::ConnectChanges() {
    // Every control below ends in OptionsChange, either directly or through its handler.
    const auto change = [this] { OptionsChange(); };
    for (QSpinBox* spin : {seRecentFilesCount_, seCharWidth_, seMaxRowCount_}) {
        connect(spin, &QSpinBox::valueChanged, this, change);
    }
    for (QLineEdit* edit : {deScriptDirectory_, deBackupDirectory_}) {
        connect(edit, &QLineEdit::textChanged, this, change);
    }
    for (QCheckBox* box :
         {cbExtendedBorders_, cbMinimizing_, cbAlertObjectChanged_, cbAlertObjectDependent_}) {
        connect(box, &QCheckBox::toggled, this, change);
    }
    connect(cbLogEnable_, &QCheckBox::toggled, this, &TPreferencesDialog::LogEnableClick);
    connect(cbSaveError_, &QCheckBox::toggled, this, &TPreferencesDialog::SaveErrorClick);
    // activated fires only on a user's choice, so only that clears the journal name.
    connect(cmbLogFormat_, &QComboBox::activated, this, &TPreferencesDialog::LogFormatSelect);
    for (QLineEdit* edit : {cmbeLogName_, feErrorFileName_}) {
        // The two name edits also refresh their resolved-path labels on every keystroke.
        connect(edit, &QLineEdit::textChanged, this, [this] {
            ShowResolvedPaths();
            OptionsChange();
        });
    }
}

void TPreferencesDialog::ReadValues() {
    // CriticalObjects is not read here; CriticalObjectsClick writes it straight into Values.
    TPreferencesValues& v = preferences_.Values;
    v.CharWidth = seCharWidth_->value();
    v.RecentFilesCount = seRecentFilesCount_->value();
    v.MaxRowCount = seMaxRowCount_->value();
    v.ScriptDirectory = ToCore(deScriptDirectory_->text());
    v.BackupDirectory = ToCore(deBackupDirectory_->text());
    v.LogEnable = cbLogEnable_->isChecked();
    v.LogFormatIndex = cmbLogFormat_->currentIndex();
    v.LogName = ToCore(cmbeLogName_->text());
    v.SaveError = cbSaveError_->isChecked();
    v.ErrorFileName = ToCore(feErrorFileName_->text());
    v.AlertObjectChanged = cbAlertObjectChanged_->isChecked();
    v.AlertObjectDependent = cbAlertObjectDependent_->isChecked();
    v.ExtendedBorders = cbExtendedBorders_->isChecked();
    v.Minimizing = cbMinimizing_->isChecked();
}

void TPreferencesDialog::OptionsChange() {
    // Skipped while the dialog is hidden, so ShowValues and the constructor mark nothing as
    // changed. Whether Apply is enabled is preferences_'s answer, not just the fact of an edit.
    if (isVisible()) {
        preferences_.Changed();
        btnApply_->setEnabled(preferences_.ApplyEnabled());
    }
}

void TPreferencesDialog::LogEnableClick() {
    const bool on = cbLogEnable_->isChecked();
    // Turns the format combo, the name edit, its button and its path label on or off with the
    // check box.
    for (QWidget* control : std::initializer_list<QWidget*>{cmbLogFormat_, cmbeLogName_,
                                                            logNameButton_, logNamePath_}) {
        control->setEnabled(on);
    }
    OptionsChange();
}

void TPreferencesDialog::SaveErrorClick() {
    const bool on = cbSaveError_->isChecked();
    // Turns the error-file edit, its button and its path label on or off with the check box.
    for (QWidget* control :
         std::initializer_list<QWidget*>{feErrorFileName_, errorFileButton_, errorFilePath_}) {
        control->setEnabled(on);
    }
    OptionsChange();
}

void TPreferencesDialog::LogFormatSelect() {
    // A name chosen for one format does not carry to another. If the edit already held text,
    // clearing it fires textChanged, which also refreshes the labels.
    cmbeLogName_->clear();
    logFileDialog_ = LogFileDialogFor(cmbLogFormat_->currentIndex());
    // Called explicitly because an edit that was already empty emits no textChanged, and the label
    // text for the table format must still change.
    ShowResolvedPaths();
    OptionsChange();
}

void TPreferencesDialog::LogNameButtonClick() {
    std::optional<QString> name;
    // The table format asks browse_.Table; a file format needs both a file-dialog setup and a
    // LogFile callback, or nothing opens.
    if (cmbLogFormat_->currentIndex() == kTableFormat) {
        if (browse_.Table) {
            name = browse_.Table(this);
        }
    } else if (logFileDialog_ && browse_.LogFile) {
        name = browse_.LogFile(this, *logFileDialog_);
        if (name) {
            // The chosen file is remembered, so the next browse preselects it until the format is
            // chosen again.
            logFileDialog_->FileName = *name;
        }
    }
    if (name) {
        // setText fires textChanged, which refreshes the resolved path and counts as a change.
        cmbeLogName_->setText(*name);
    }
}

void TPreferencesDialog::CriticalObjectsClick() {
    TAddObjectDialog dialog(preferences_.Values.CriticalObjects, this);
    dialog.exec();
    // The list comes back however the dialog was closed.
    preferences_.Values.CriticalObjects = dialog.Text();
    // Counted as a change even when the list came back the same.
    OptionsChange();
}

void TPreferencesDialog::BrowseDirectory(QLineEdit& edit) {
    if (!browse_.Directory) {
        return;
    }
    if (const std::optional<QString> folder = browse_.Directory(this, edit.text())) {
        // The folder is cut to kPathLength, the edit's own maximum length.
        edit.setText(folder->left(kPathLength));
    }
}

void TPreferencesDialog::BrowseErrorFile() {
    if (!browse_.ErrorFile) {
        return;
    }
    if (const std::optional<QString> file = browse_.ErrorFile(this, feErrorFileName_->text())) {
        feErrorFileName_->setText(file->left(kPathLength));
    }
}

void TPreferencesDialog::ShowResolvedPaths() {
    // The controls are copied into Values first, so the names resolved below follow the text as it
    // is typed, not the last applied values.
    ReadValues();
    if (cmbLogFormat_->currentIndex() == kTableFormat) {
        logNamePath_->setText(
            QStringLiteral("Журнал в таблице пишется через отдельный сеанс того же "
                           "пользователя: его фиксация не затрагивает транзакцию скрипта."));
        // The table format shows a fixed note with no tooltip, since there is no file path to
        // show.
        logNamePath_->setToolTip({});
    } else {
        // An empty edit gives an empty label and tooltip, and so does an empty resolved name.
        const QString path = cmbeLogName_->text().isEmpty()
                                 ? QString()
                                 : QString::fromStdString(preferences_.ResolvedLogName());
        logNamePath_->setText(path.isEmpty() ? QString() : QStringLiteral("Файл: ") + path);
        logNamePath_->setToolTip(path);
    }
    const QString errorPath = feErrorFileName_->text().isEmpty()
                                  ? QString()
                                  : QString::fromStdString(preferences_.ResolvedErrorFileName());
    errorFilePath_->setText(errorPath.isEmpty() ? QString() : QStringLiteral("Файл: ") + errorPath);
    errorFilePath_->setToolTip(errorPath);
}

bool TPreferencesDialog::Apply() {
    // Nothing is written unless every control is read first; a failed Apply leaves Values holding
    // the controls' contents.
    ReadValues();
    try {
        preferences_.Apply();
    } catch (const std::exception& error) {
        // The exception text is shown, false is returned, and the Apply button keeps its state so
        // the user can try again.
        boxes_.Error(this, kApplicationBoxTitle, FromCore(error.what()));
        return false;
    }
    btnApply_->setEnabled(preferences_.ApplyEnabled());
    return true;
}

void TPreferencesDialog::Ok() {
    // With nothing pending, OK closes without applying. If Apply fails, the dialog stays open.
    if (preferences_.ApplyEnabled() && !Apply()) {
        return;
    }
    accept();
}

}  // namespace quillmark::gui
