// The page "Журнал": its toolbar, the grid dbgLog for a journal kept in a
// table, the list lbLog of a file journal's lines (only one of the two is
// visible) and the status strip "Строк:", "Обновлено:", "Фильтр:",
// "Журнал:". The page shows the journal viewer's state; the window runs the
// actions.
#pragma once

#include <QWidget>

#include "app/gui/DataSetModel.h"

class QAction;
class QLabel;
class QListView;
class QMenu;
class QStackedWidget;
class QStringListModel;

namespace quillmark {
class TOracleDataSet;
struct TJournalPageState;
}  // namespace quillmark

namespace quillmark::gui {

class TDataSetGrid;

// The page's actions, owned by the page.
struct TJournalPageActions {
    QAction* actOpenLog = nullptr;
    QAction* actLogRefresh = nullptr;
    QAction* actLogTimeFilter = nullptr;
    QAction* actLogSimpleFilter = nullptr;
    QAction* actLogDisableSimpleFilter = nullptr;
};

// "Время", "Владелец", "Объект", "Команда", "Администратор", "Файл".
QList<TGridColumn> JournalGridColumns();

class TJournalPage : public QWidget {
    Q_OBJECT

public:
    explicit TJournalPage(TOracleDataSet& log, QWidget* parent = nullptr);

    const TJournalPageActions& Actions() const { return actions_; }
    TDataSetGrid& Grid() { return *grid_; }
    QListView& List() { return *list_; }
    QStringListModel& Lines() { return *lines_; }
    QLabel& RowCount() { return *rowCount_; }
    QLabel& UpdateTime() { return *updateTime_; }
    QLabel& Filter() { return *filter_; }
    QLabel& Name() { return *name_; }

    // Shows State: the grid (read again) or the list with its selected line,
    // the strip's texts and the actions' enabled states;
    // "Отключить простой фильтр" follows DisableSimpleFilterEnabled.
    void Show(const TJournalPageState& state, bool disableSimpleFilterEnabled);

private:
    QAction* AddAction(const char* name, const char* caption, const char* hint);

    TJournalPageActions actions_;
    QStackedWidget* views_;
    TDataSetGrid* grid_;
    QListView* list_;
    QStringListModel* lines_;
    QLabel* rowCount_;
    QLabel* updateTime_;
    QLabel* filter_;
    QLabel* name_;
    QMenu* gridMenu_;
};

}  // namespace quillmark::gui
