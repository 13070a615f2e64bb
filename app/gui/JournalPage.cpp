/*
 * Builds the journal page: a toolbar of page-owned actions, a stacked view that shows either the
 * dataset grid or a read-only fixed-width list of file journal lines, a context menu on the grid
 * for the simple filter, and a strip of four status labels. The constructor creates every action
 * disabled except "Открыть журнал". Show later switches the stacked view and sets the labels and
 * enabled states from a TJournalPageState. The page itself decides nothing about the journal.
 */
#include "app/gui/JournalPage.h"

#include <QAction>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QStackedWidget>
#include <QStringListModel>
#include <QToolBar>
#include <QVBoxLayout>

#include "app/JournalViewer.h"
#include "app/gui/DataSetGrid.h"
#include "app/gui/GuiText.h"

namespace quillmark::gui {

// Columns of dbgLog in display order; each entry gives the dataset field name first and its
// caption second.
QList<TGridColumn> JournalGridColumns() {
    return {
        {QStringLiteral("TIMESTAMP"), QStringLiteral("Время"), 111},
        {QStringLiteral("OWNER"), QStringLiteral("Владелец"), 90},
        {QStringLiteral("OBJECT_NAME"), QStringLiteral("Объект"), 135},
        {QStringLiteral("COMMAND"), QStringLiteral("Команда"), 175},
        {QStringLiteral("USERNAME"), QStringLiteral("Администратор"), 85},
        {QStringLiteral("FILENAME"), QStringLiteral("Файл"), 161},
    };
}

// The hint becomes both tool tip and status tip. Every action starts disabled. Adding it to the
// page lets its shortcut work through the page, with the context set on the action.
QAction* TJournalPage::AddAction(const char* name, const char* caption, const char* hint) {
    auto* action = new QAction(QString::fromUtf8(caption), this);
    action->setObjectName(QString::fromUtf8(name));
    action->setToolTip(QString::fromUtf8(hint));
    action->setStatusTip(QString::fromUtf8(hint));
    action->setEnabled(false);
    addAction(action);
    return action;
}

TJournalPage::TJournalPage(TOracleDataSet& log, QWidget* parent)
    : QWidget(parent),
      views_(new QStackedWidget),
      grid_(new TDataSetGrid(QStringLiteral("dbgLog"), log, JournalGridColumns())),
      list_(new QListView),
      lines_(new QStringListModel(this)),
      rowCount_(new QLabel),
      updateTime_(new QLabel),
      filter_(new QLabel),
      name_(new QLabel),
      gridMenu_(new QMenu(this)) {
    setObjectName(QStringLiteral("tsLog"));
    actions_.actOpenLog = AddAction("actOpenLog", "Открыть журнал...", "Открыть журнал");
    // Only opening a journal makes sense before one is shown; Show sets the enabled states of the
    // other four actions.
    actions_.actOpenLog->setEnabled(true);
    actions_.actLogRefresh = AddAction("actLogRefresh", "Обновить журнал", "Обновить журнал");
    actions_.actLogTimeFilter = AddAction("actLogTimeFilter", "Временный фильтр...",
                                          "Установить параметры временного фильтра");
    actions_.actLogSimpleFilter = AddAction("actLogSimpleFilter", "Простой фильтр...",
                                            "Установить параметры простого фильтра");
    actions_.actLogSimpleFilter->setShortcut(Qt::Key_F7);
    actions_.actLogDisableSimpleFilter = AddAction(
        "actLogDisableSimpleFilter", "Отключить простой фильтр", "Отключить простой фильтр");
    actions_.actLogDisableSimpleFilter->setShortcut(Qt::Key_F8);
    // F7 and F8 act only while the focus is on this page or one of its children, so they do
    // nothing while another tab of the window has the focus.
    for (QAction* action : {actions_.actLogSimpleFilter, actions_.actLogDisableSimpleFilter}) {
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    }

    auto* toolBar = new QToolBar;
    toolBar->setObjectName(QStringLiteral("tbLog"));
    toolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    toolBar->addAction(actions_.actOpenLog);
    toolBar->addSeparator();
    toolBar->addAction(actions_.actLogTimeFilter);
    toolBar->addAction(actions_.actLogSimpleFilter);
    toolBar->addSeparator();
    toolBar->addAction(actions_.actLogRefresh);

    list_->setObjectName(QStringLiteral("lbLog"));
    list_->setModel(lines_);
    // Rows of one height let the view lay out a long journal at once.
    list_->setUniformItemSizes(true);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The system's fixed-width font keeps the characters of the file journal's lines in columns.
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    list_->setFont(mono);
    // The grid is added first and the list second. Show selects between them by widget, not by
    // index.
    views_->addWidget(grid_);
    views_->addWidget(list_);

    gridMenu_->addAction(actions_.actLogSimpleFilter);
    gridMenu_->addAction(actions_.actLogDisableSimpleFilter);
    grid_->setContextMenuPolicy(Qt::CustomContextMenu);
    // For a scroll-area widget the request position is in viewport coordinates, so it is mapped
    // from the viewport, not from the grid itself.
    connect(grid_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { gridMenu_->popup(grid_->viewport()->mapToGlobal(at)); });

    rowCount_->setObjectName(QStringLiteral("lLogRowCount"));
    updateTime_->setObjectName(QStringLiteral("lLogUpdateTime"));
    filter_->setObjectName(QStringLiteral("lLogFilter"));
    name_->setObjectName(QStringLiteral("lLogName"));
    auto* strip = new QHBoxLayout;
    strip->setContentsMargins(4, 2, 4, 2);
    // A separator label goes before every label but the first: three separators for the four
    // labels.
    bool first = true;
    for (QLabel* label : {rowCount_, updateTime_, filter_, name_}) {
        if (!first) {
            strip->addWidget(new QLabel(QStringLiteral("  |  ")));
        }
        first = false;
        strip->addWidget(label);
    }
    strip->addStretch(1);
    // The journal's name can be selected with the mouse, for copying.
    name_->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(toolBar);
    // Stretch 1 gives all spare height to the grid or list; the toolbar and the strip keep their
    // natural heights.
    layout->addWidget(views_, 1);
    layout->addLayout(strip);
}

// In grid mode the list model is emptied so that old file lines are not kept, and the grid reads
// its dataset again. In list mode each core line is converted and the list is shown. The selection
// moves only when SelectedLine lies inside the new list: with 10 lines, 0 to 9 are selected and
// scrolled to, while -1 or 10 leave the view as it is.
void TJournalPage::Show(const TJournalPageState& state, bool disableSimpleFilterEnabled) {
    if (state.GridVisible) {
        lines_->setStringList({});
        grid_->Reload();
        views_->setCurrentWidget(grid_);
    } else {
        QStringList lines;
        lines.reserve(qsizetype(state.Lines.size()));
        for (const std::string& line : state.Lines) {
            lines.append(FromCore(line));
        }
        lines_->setStringList(lines);
        views_->setCurrentWidget(list_);
        if (state.SelectedLine >= 0 && state.SelectedLine < lines_->rowCount()) {
            const QModelIndex index = lines_->index(state.SelectedLine);
            list_->setCurrentIndex(index);
            list_->scrollTo(index);
        }
    }
    rowCount_->setText(FromCore(state.RowCountText));
    updateTime_->setText(FromCore(state.UpdateTimeText));
    filter_->setText(FromCore(state.FilterText));
    name_->setText(FromCore(state.NameText));
    // Three enabled states come from the state; the disable-filter action takes its own parameter
    // instead.
    actions_.actLogRefresh->setEnabled(state.RefreshEnabled);
    actions_.actLogTimeFilter->setEnabled(state.TimeFilterEnabled);
    actions_.actLogSimpleFilter->setEnabled(state.SimpleFilterEnabled);
    actions_.actLogDisableSimpleFilter->setEnabled(disableSimpleFilterEnabled);
}

}  // namespace quillmark::gui
