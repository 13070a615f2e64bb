#include "app/JournalViewer.h"

#include <array>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <vector>

#include "app/MainCaption.h"
#include "app/MainUi.h"
#include "app/StatementRowCount.h"
#include "base/AsciiText.h"
#include "base/Cp1251.h"
#include "journal/DataFileName.h"
#include "journal/TableJournal.h"
#include "journal/VlSQLFilter.h"
#include "oracle/OracleDataSet.h"
#include "oracle/OracleError.h"
#include "settings/RegistryLayout.h"

namespace quillmark {

namespace {

constexpr std::array<std::string_view, 3> kFormatCodes = {"txt", "xml", "db"};

std::string DefaultTimeText(TVlDateTime time) {
    const auto day = std::chrono::floor<std::chrono::days>(time);
    const std::chrono::year_month_day date{day};
    const std::chrono::hh_mm_ss clock{std::chrono::floor<std::chrono::seconds>(time - day)};
    char text[32];
    std::snprintf(text, sizeof text, "%02u.%02u.%04d %02d:%02d:%02d",
                  static_cast<unsigned>(date.day()), static_cast<unsigned>(date.month()),
                  static_cast<int>(date.year()), static_cast<int>(clock.hours().count()),
                  static_cast<int>(clock.minutes().count()),
                  static_cast<int>(clock.seconds().count()));
    return text;
}

TVlDateTime LocalNow() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return LocalToday() + std::chrono::hours(local.tm_hour) + std::chrono::minutes(local.tm_min) +
           std::chrono::seconds(local.tm_sec);
}

// Drops the conditions that are not fixed, so that loading the stored ones
// does not add them a second time.
void KeepFixedConditions(TVlSQLFilter& filter) {
    TVlConditions& conditions = filter.ComplexCondition().Conditions();
    std::vector<TVlCondition> fixed;
    for (int i = 0; i < conditions.Count(); ++i) {
        if (conditions.Item(i).Fixed) {
            fixed.push_back(conditions.Item(i));
        }
    }
    conditions.Clear();
    for (TVlCondition& condition : fixed) {
        conditions.Add() = std::move(condition);
    }
    filter.ComplexCondition().SetConditionIndex(-1);
}

}  // namespace

const TStringList& JournalLogSql() {
    static const TStringList lines = {
        "  SELECT timestamp, owner, object_name, command,  username, filename",
        "    FROM :1",
        "ORDER BY 1",
    };
    return lines;
}

std::string JournalFormatCode(int itemIndex) {
    if (itemIndex < 0 || itemIndex >= static_cast<int>(kFormatCodes.size())) {
        return {};
    }
    return std::string(kFormatCodes[static_cast<std::size_t>(itemIndex)]);
}

int JournalFormatIndex(std::string_view code) {
    for (std::size_t i = 0; i < kFormatCodes.size(); ++i) {
        if (ascii::SameText(code, kFormatCodes[i])) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

TJournalViewer::TJournalViewer(TOracleDataSet& logData, TVlSQLFilter& filter, TSettingsStore& store,
                               TMainUi& ui)
    : Now(LocalNow),
      FormatTime(DefaultTimeText),
      logData_(logData),
      filter_(filter),
      store_(store),
      ui_(ui) {
    logData_.AfterOpen = logData_.AfterRefresh = [this](TOracleDataSet&) {
        LogAfterOpen();
        if (AfterLogOpen) {
            AfterLogOpen();
        }
    };
    state_.RowCountText = "Строк:"_cp;
    state_.UpdateTimeText = "Обновлено:"_cp;
    state_.FilterText = "Фильтр:"_cp;
    state_.NameText = "Журнал:  "_cp;
}

bool TJournalViewer::IsFileFormat() const {
    const int index = JournalFormatIndex(OpenedLogFormat);
    return index == 0 || index == 1;
}

void TJournalViewer::OpenLog() {
    if (Trim(OpenedLogName).empty()) {
        ui_.ShowError(std::string(kApplicationName), "Не задано имя журнала"_cp);
        return;
    }
    state_.RowCountText = "Строк:"_cp;
    state_.FilterText = "Фильтр:"_cp;
    if (IsFileFormat()) {
        state_.GridVisible = false;
        state_.SimpleFilterEnabled = false;
        state_.TimeFilterEnabled = false;
        state_.DisableSimpleFilterEnabled = false;
        RefreshLog();
        state_.RefreshEnabled = true;
    } else if (ascii::SameText(OpenedLogFormat, "db")) {
        OpenTable();
    }
    state_.NameText = "Журнал: "_cp + OpenedLogName;
}

void TJournalViewer::OpenTable() {
    state_.GridVisible = true;
    state_.Lines.clear();
    state_.SelectedLine = -1;
    state_.SimpleFilterEnabled = true;
    state_.TimeFilterEnabled = true;
    state_.DisableSimpleFilterEnabled = true;
    logData_.Close();
    if (!CheckTableName()) {
        return;
    }
    logData_.Variables().Set("1", OpenedLogName);
    KeepFixedConditions(filter_);
    filter_.LoadFromRegistry(store_, registry::LogFilterKey);
    filter_.SetActive(true);
    try {
        logData_.Open();
        state_.RefreshEnabled = true;
        SetRowCount(CountStatementRows(logData_));
        SetUpdateTime();
    } catch (const EOracleError& error) {
        ui_.ShowError("Ошибка Oracle"_cp, error.what());
    }
}

void TJournalViewer::RefreshLog() {
    if (IsFileFormat()) {
        RefreshFile();
    } else {
        if (!CheckTableName()) {
            return;
        }
        if (logData_.Active()) {
            logData_.Refresh();
        } else {
            logData_.Open();
        }
        SetRowCount(CountStatementRows(logData_));
    }
    SetUpdateTime();
}

// The name goes into the statement's text: only a table name passes.
bool TJournalViewer::CheckTableName() {
    if (IsValidJournalTableName(OpenedLogName)) {
        return true;
    }
    ui_.ShowError(std::string(kApplicationName),
                  "Недопустимое имя таблицы журнала: \""_cp + OpenedLogName + "\"");
    return false;
}

void TJournalViewer::RefreshFile() {
    state_.Lines.clear();
    state_.SelectedLine = -1;
    const std::string path = ResolveDataFileName(OpenedLogName, DataDirectory);
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) {
        ui_.ShowError(std::string(kApplicationName), "Файл журнала не найден"_cp);
        return;
    }
    TWaitCursor wait(ui_);
    state_.Lines = SplitLines(ReadScriptFile(path));
    state_.SelectedLine = static_cast<int>(state_.Lines.size()) - 1;
    SetRowCount(static_cast<int>(state_.Lines.size()));
}

void TJournalViewer::LogAfterOpen() {
    const bool on = filter_.TimeCondition().Active() || filter_.SimpleCondition().Active();
    state_.FilterText = "Фильтр: "_cp + (on ? "Вкл."_cp : "Выкл."_cp);
}

bool TJournalViewer::DisableSimpleFilterEnabled() const {
    return filter_.SimpleCondition().Active();
}

void TJournalViewer::SetRowCount(int count) {
    state_.RowCountText = "Строк: "_cp + std::to_string(count);
}

void TJournalViewer::SetUpdateTime() {
    state_.UpdateTimeText = "Обновлено: "_cp + FormatTime(Now());
}

}  // namespace quillmark
