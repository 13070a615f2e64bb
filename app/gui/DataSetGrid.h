// A read-only grid on a dataset (dbgObjects, dbgDependent, dbgInvalid): the
// model, the column widths and the sort marker of a title click. Sorting
// itself is the window's: a title click asks for it (SortRequested) and the
// window shows the marker once the dataset is sorted.
#pragma once

#include <QHash>
#include <QTableView>
#include <QVector>

#include "app/GridSort.h"
#include "app/gui/DataSetModel.h"

namespace quillmark::gui {

class TDataSetGrid : public QTableView {
    Q_OBJECT

public:
    TDataSetGrid(const QString& name, TOracleDataSet& dataSet, QList<TGridColumn> columns,
                 QWidget* parent = nullptr);

    TDataSetModel& Model() { return *model_; }

    // The dataset was opened, refreshed or closed: rows read again; an open
    // dataset gives each column the width of its title or of its widest value.
    void Reload();

    // The column the grid is sorted by (-1: none) and the direction.
    int SortColumn() const { return sortColumn_; }
    TSortOrder SortOrder() const { return sortOrder_; }
    // The direction a click on Column's title asks for.
    TSortOrder NextOrder(int column) const;
    // Shows the marker on Column.
    void SetSortMarker(int column, TSortOrder order);

    // Whether the session is free for the grid: a title click sorts and
    // scrolling fetches only then (not while a run or a compile uses it).
    void SetSessionFree(bool free);

signals:
    void SortRequested(int column);

private:
    void MeasureRows(int first, int last);
    void ShowSortMarker();

    TDataSetModel* model_;
    // The widest value of each column so far, margin included.
    QVector<int> widest_;
    // The width of each text measured since the last Reload (at most
    // kMaxMeasuredTexts of them are kept).
    static constexpr qsizetype kMaxMeasuredTexts = 50000;
    QHash<QString, int> textWidths_;
    int sortColumn_ = -1;
    TSortOrder sortOrder_ = TSortOrder::None;
};

}  // namespace quillmark::gui
