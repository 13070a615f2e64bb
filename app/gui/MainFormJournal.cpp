// The main window's journal page: opening a journal through the select-log
// dialog, refreshing it and its two filters. The journal viewer holds the
// rules; this file shows its state and asks the user.
#include <QAction>
#include <QFileDialog>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "app/JournalFilters.h"
#include "app/JournalViewer.h"
#include "app/MainDM.h"
#include "app/ObjectPicker.h"
#include "app/gui/DataSetGrid.h"
#include "app/gui/FilterDialogs.h"
#include "app/gui/GuiText.h"
#include "app/gui/JournalPage.h"
#include "app/gui/MainForm.h"
#include "app/gui/MessageBoxes.h"
#include "app/gui/SelectLogDialog.h"
#include "app/gui/SelectObjectDialog.h"
#include "oracle/OracleDataSet.h"
#include "settings/MemorySettingsStore.h"
#include "settings/Settings.h"

namespace quillmark::gui {
namespace {

// A file journal's name from the Open dialog: "log" files, XML files or any.
std::optional<QString> ChooseLogFile(QWidget* parent) {
    // The dialog starts on "Все файлы (*)", index 2. A name typed without a suffix gets ".log".
    const QStringList filters = {QStringLiteral("Текстовые файлы (*.log)"),
                                 QStringLiteral("XML файлы (*.xml)"),
                                 QStringLiteral("Все файлы (*)")};
    QFileDialog dialog(parent);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(QStringLiteral("log"));
    dialog.setNameFilters(filters);
    dialog.selectNameFilter(filters[2]);
    // Cancel, or an accept with nothing selected, gives nullopt.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return dialog.selectedFiles().front();
}

}  // namespace

void TMainForm::BuildJournalPage() {
    journalPage_ = new TJournalPage(dm_->odsLog());
    auto* layout = new QVBoxLayout(logPage_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(journalPage_);
    // Without an external store, a memory store is made here so the viewer always has one.
    // EditPreferences relies on the same fallback, so this method must run before it.
    if (store_ == nullptr) {
        journalStore_ = std::make_unique<TMemorySettingsStore>();
    }
    journalViewer_ = std::make_unique<TJournalViewer>(
        dm_->odsLog(), dm_->sqlfLog(), store_ != nullptr ? *store_ : *journalStore_, *this);
    journalViewer_->DataDirectory = dm_->Journal().DataDirectory;
    TDataSetGrid& grid = journalPage_->Grid();
    // Each opened log reloads the grid, so the view drops rows of the previous log.
    journalViewer_->AfterLogOpen = [&grid] { grid.Reload(); };
    // The same deferred error report as the object grids: the box waits until the view has
    // finished fetching, then the grid reloads.
    grid.Model().OnError = [this](const std::string& message) {
        const QString text = FromCore(message);
        QTimer::singleShot(0, this, [this, text] {
            boxes_.Error(this, kApplicationBoxTitle, text);
            journalPage_->Grid().Reload();
        });
    };
    // The page shows the viewer's state before any log is opened.
    ShowJournal();

    const TJournalPageActions& a = journalPage_->Actions();
    Connect(a.actOpenLog, &TMainForm::OpenLog);
    Connect(a.actLogRefresh, &TMainForm::RefreshLog);
    Connect(a.actLogTimeFilter, &TMainForm::EditTimeFilter);
    Connect(a.actLogSimpleFilter, &TMainForm::EditSimpleFilter);
    Connect(a.actLogDisableSimpleFilter, &TMainForm::DisableLogSimpleFilter);
}

void TMainForm::ShowJournal() {
    // The second argument decides whether the command to disable the simple filter is offered.
    journalPage_->Show(journalViewer_->State(), journalViewer_->DisableSimpleFilterEnabled());
}

void TMainForm::OpenLog() {
    // The dialog is prefilled from the logging settings.
    const TCurrentLog current{settings_.LogEnable, FromCore(settings_.LogFormat),
                              FromCore(settings_.LogName)};
    TSelectLogDialog dialog(
        current,
        [this](QWidget* parent, int formatIndex) {
            // Format index 2 takes a table picked from the database; every other format takes a
            // file from the Open dialog.
            return formatIndex == 2 ? PickJournalTable(parent) : ChooseLogFile(parent);
        },
        this);
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    OpenJournal(dialog.LogName(), dialog.FormatCode());
}

void TMainForm::OpenJournal(const QString& name, const QString& formatCode) {
    // The viewer reads the log's name and format from these fields, so they are set before
    // OpenLog.
    journalViewer_->OpenedLogName = ToCore(name);
    journalViewer_->OpenedLogFormat = ToCore(formatCode);
    // The page shows what the viewer reached, an error on the way included.
    try {
        journalViewer_->OpenLog();
    } catch (...) {
        ShowJournal();
        throw;
    }
    ShowJournal();
}

std::optional<QString> TMainForm::PickJournalTable(QWidget* parent) {
    try {
        // Only tables of the logged-on user are offered.
        TObjectPicker picker(&dm_->Session(), dm_->GetUserName(), "TABLE", *this);
        picker.Load();
        TSelectObjectDialog dialog(picker, boxes_, parent);
        if (dialog.exec() == QDialog::Accepted) {
            return dialog.SelectedObject();
        }
    } catch (const std::exception& error) {
        // A database error is shown over the calling dialog and gives nullopt, so it never leaves
        // that dialog as an exception.
        boxes_.Error(parent, kApplicationBoxTitle, FromCore(error.what()));
    }
    return std::nullopt;
}

void TMainForm::RefreshLog() {
    try {
        // As in OpenJournal, the page is brought up to date on both success and failure.
        journalViewer_->RefreshLog();
    } catch (...) {
        ShowJournal();
        throw;
    }
    ShowJournal();
}

TFilterColumns TMainForm::JournalFilterColumns() {
    TOracleDataSet& log = dm_->odsLog();
    TFilterColumns columns;
    // There is one entry per grid column, in grid order. A column whose field the data set lacks
    // gets an empty field name and is never marked as a date. For example, index -1 gives {title,
    // "", false}.
    for (const TGridColumn& column : journalPage_->Grid().Model().Columns()) {
        const std::string field = ToCore(column.Field);
        const int index = log.FieldIndex(field);
        columns.push_back({ToCore(column.Title), index < 0 ? std::string() : field,
                           index >= 0 && log.Field(index).DataType() == ftDate});
    }
    return columns;
}

void TMainForm::EditTimeFilter() {
    const TFilterColumns columns = JournalFilterColumns();
    // Today is cut to whole days for the dialog's date default. The current filter is read back
    // from sqlfLog, so the dialog opens on what is in force.
    const auto today = std::chrono::floor<std::chrono::days>(LocalToday());
    TTimeFilterDialog dialog(ReadTimeFilter(dm_->sqlfLog(), columns),
                             std::chrono::year_month_day(today), this);
    // Cancel leaves the filter and the rows as they were.
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    ApplyTimeFilter(dm_->sqlfLog(), columns, dialog.Choice());
    RefreshLog();
}

void TMainForm::EditSimpleFilter() {
    const TFilterColumns columns = JournalFilterColumns();
    TDataSetGrid& grid = journalPage_->Grid();
    const QModelIndex current = grid.currentIndex();
    std::optional<std::string> value;
    // The current cell's value is offered unless the cell is null. With no current cell, column -1
    // is passed and no value is given.
    if (current.isValid() && !current.data(TDataSetModel::NullRole).toBool()) {
        value = ToCore(current.data(Qt::DisplayRole).toString());
    }
    TSimpleFilterDialog dialog(
        ReadSimpleFilter(columns, current.isValid() ? current.column() : -1, value), this);
    const bool confirmed = dialog.exec() == QDialog::Accepted;
    // Focus goes back to the grid whether or not the dialog was confirmed.
    grid.setFocus();
    if (!confirmed) {
        return;
    }
    ApplySimpleFilter(dm_->sqlfLog(), columns, dialog.Choice());
    RefreshLog();
}

void TMainForm::DisableLogSimpleFilter() {
    // The log is refreshed only when a filter was really removed. The page is updated in every
    // case.
    if (DisableSimpleFilter(dm_->sqlfLog())) {
        RefreshLog();
    }
    ShowJournal();
}

}  // namespace quillmark::gui
