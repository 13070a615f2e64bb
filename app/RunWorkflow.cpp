#include "app/RunWorkflow.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "app/CriticalObjects.h"
#include "app/MainDM.h"
#include "base/Cp1251.h"
#include "base/VlStrUtils.h"
#include "settings/Settings.h"

namespace quillmark {

namespace {

// The critical-objects check: true when the run may go on.
bool CriticalObjectsAllowRun(TMainDM& dm) {
    const TCriticalObjectsFound found = dm.FindCriticalObjects();
    if (found.Empty()) {
        return true;
    }
    return dm.Ui().ConfirmCriticalObjects(found) == TWarningResult::Continue;
}

void MarkCommandRows(TMainDM& dm) {
    std::vector<TCommandRow> rows = dm.TakeCommandRows();
    const TVlOracleCommands& commands = std::as_const(dm.Script()).Commands();
    const std::size_t count = std::min(rows.size(), commands.Count());
    for (std::size_t i = 0; i < count; ++i) {
        MarkCommandRow(rows[i], commands.Items(i).Status);
    }
    dm.SetCommandRows(std::move(rows));
}

}  // namespace

bool IsEmptyScript(const TStringList& lines) {
    return std::all_of(lines.begin(), lines.end(),
                       [](const std::string& line) { return Trim(line).empty(); });
}

bool RunScript(TMainDM& dm, TStringList lines) {
    if (IsEmptyScript(lines)) {
        throw std::runtime_error("Скрипт пустой"_cp);
    }
    TMainUi& ui = dm.Ui();
    const TSettings& settings = dm.Options();
    dm.actRefresh(std::move(lines));
    if ((settings.AlertObjectChanged || settings.AlertObjectDependent) &&
        !CriticalObjectsAllowRun(dm)) {
        return false;
    }
    if (dm.BackupObject && dm.odsObjects().Active() && dm.odsObjects().RecordCount() > 0) {
        dm.Backup().BackUp(dm.odsObjects(), settings.BackupDirectory);
    }

    ui.SetStatusText("Выполнение скрипта..."_cp);
    dm.Script().Execute();
    MarkCommandRows(dm);
    ui.Changed(TMainView::Output);
    const int errorCount = dm.Script().ErrorCount();
    dm.Counts().ErrorCount = ErrorCountLabel(errorCount);
    ui.Changed(TMainView::Counts);
    if (errorCount == 0) {
        ui.SetStatusText("Скрипт выполнен"_cp);
        ui.Beep();
    } else {
        ui.SetStatusText("Скрипт выполнен с ошибками"_cp);
        ui.ShowMessage("Внимание !!! Ошибка выполнения скрипта"_cp);
    }

    dm.odsInvalid().Close();
    if (!dm.Session().Connected()) {
        // A failed CONNECT in the script left no session: there is nothing
        // to list or compile, and the run's result stands as it is.
        ui.Changed(TMainView::InvalidObjects);
        return true;
    }
    dm.odsInvalid().Open();
    ui.Changed(TMainView::InvalidObjects);
    if (dm.AutoCompile && dm.odsInvalid().RecordCount() > 0) {
        dm.actCompileAll();
    }
    return true;
}

}  // namespace quillmark
