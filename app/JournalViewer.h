// The journal page's logic: opens a journal in one of its three forms and
// refreshes it, and keeps what the page shows of it (grid or list, the file's
// lines, the status strip's texts, which of the page's actions are enabled).
// The page reads the state after each call; errors go to the message boxes
// of TMainUi. Texts are Windows-1251.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "base/TextLines.h"
#include "journal/SQLFilterConditions.h"

namespace quillmark {

class TMainUi;
class TOracleDataSet;
class TSettingsStore;
class TVlSQLFilter;

// The three lines of the table journal's statement; ":1" is a substitution
// variable taking the table name.
const TStringList& JournalLogSql();
// The time field of the table journal's filter.
inline constexpr std::string_view JournalTimeField = "TIMESTAMP";

// The format code ("txt", "xml", "db") of the select-log dialog's items in
// order (0, 1, 2); an empty string for any other index.
std::string JournalFormatCode(int itemIndex);
// The item index of a format code compared without regard to letter case;
// -1 for an unknown code.
int JournalFormatIndex(std::string_view code);

// What the journal page shows.
struct TJournalPageState {
    // The grid over the dataset is visible, else the list of file lines.
    bool GridVisible = true;
    // The lines of a file journal, unchanged.
    TStringList Lines;
    // The list's selected line (the last one after a load); -1 for none.
    int SelectedLine = -1;
    std::string RowCountText;
    std::string UpdateTimeText;
    std::string FilterText;
    std::string NameText;
    bool RefreshEnabled = false;
    bool TimeFilterEnabled = false;
    bool SimpleFilterEnabled = false;
    // Set off by OpenLog for a file journal; DisableSimpleFilterEnabled()
    // gives the action's state as the page updates its actions.
    bool DisableSimpleFilterEnabled = false;
};

class TJournalViewer {
public:
    // LogData is the data module's odsLog with Filter (sqlfLog) attached;
    // Store holds the filter's stored settings; Ui shows the error boxes and
    // the wait cursor. All must outlive the viewer.
    TJournalViewer(TOracleDataSet& logData, TVlSQLFilter& filter, TSettingsStore& store,
                   TMainUi& ui);

    // The journal on view: the file path or table name, and the format code
    // ("txt", "xml", "db"); both empty until a journal is opened.
    std::string OpenedLogName;
    std::string OpenedLogFormat;

    // Where a relative file journal name lies (the data module's
    // Journal().DataDirectory); empty: the name as it stands.
    std::filesystem::path DataDirectory;

    // The clock of "Обновлено:" (the local time unless a test sets it) and
    // its text (default "dd.mm.yyyy hh:mm:ss"; the page may give the
    // locale's short date and long time).
    std::function<TVlDateTime()> Now;
    std::function<std::string(TVlDateTime)> FormatTime;

    // Opens the journal named by OpenedLogName in the form OpenedLogFormat.
    // A blank name: box "Не задано имя журнала" and nothing changes. A file
    // journal is read with RefreshLog. A table journal: its name must pass
    // IsValidJournalTableName (else box "Недопустимое имя таблицы журнала"
    // and the dataset is not touched); the filter's conditions that are not
    // fixed are dropped, the stored ones loaded, the filter switched on and
    // the dataset opened; an Oracle error shows "Ошибка Oracle" and leaves
    // the refresh action as it was. "Журнал: " + name in every case past the
    // blank-name check. "Строк:" counts every row of the filtered statement
    // with a COUNT(*) on the server; the grid fetches only what it shows.
    void OpenLog();
    // Rereads the journal on view. A file journal that is missing shows
    // "Файл журнала не найден" and leaves the list empty; errors of a table
    // journal are not caught; a table name refused as in OpenLog shows its
    // box and nothing is read.
    void RefreshLog();
    // Raised after the dataset opens or refreshes, once the filter label is
    // set (the page fits its column widths there). The viewer takes the
    // dataset's AfterOpen and AfterRefresh for this.
    std::function<void()> AfterLogOpen;
    // "Фильтр: " and "Вкл." when the time or simple condition is active,
    // else "Выкл."; run after each open and refresh of the dataset.
    void LogAfterOpen();
    // Whether "Отключить простой фильтр" is enabled: the simple condition is
    // active.
    bool DisableSimpleFilterEnabled() const;

    const TJournalPageState& State() const { return state_; }

private:
    bool IsFileFormat() const;
    bool CheckTableName();
    void OpenTable();
    void RefreshFile();
    void SetRowCount(int count);
    void SetUpdateTime();

    TOracleDataSet& logData_;
    TVlSQLFilter& filter_;
    TSettingsStore& store_;
    TMainUi& ui_;
    TJournalPageState state_;
};

}  // namespace quillmark
