// A read-only table model over one of the core's datasets: a row per fetched
// record, a column per entry of the grid's column list (field, title, width).
// More records are fetched as the view scrolls towards the end (up to a
// thousand at a time). The model
// reads the dataset from scratch at Reset, which the window calls whenever
// the core has opened, refreshed or closed the dataset.
#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QString>
#include <QVector>
#include <functional>
#include <string>

namespace quillmark {
class TOracleDataSet;
}

namespace quillmark::gui {

struct TGridColumn {
    // The dataset's field name, as the dictionary gives it.
    QString Field;
    QString Title;
    // The width before the dataset first opens, in pixels.
    int Width = 0;
};

// "Владелец", "Объект", "Тип", "Создан", "Изменён", "Статус": the columns of
// the changed, dependent and invalid object grids.
QList<TGridColumn> ObjectGridColumns();

class TDataSetModel : public QAbstractTableModel {
    Q_OBJECT

public:
    // True for a cell whose value is null (its text is empty).
    static constexpr int NullRole = Qt::UserRole + 1;

    TDataSetModel(TOracleDataSet& dataSet, QList<TGridColumn> columns, QObject* parent = nullptr);

    TOracleDataSet& DataSet() { return dataSet_; }
    const QList<TGridColumn>& Columns() const { return columns_; }

    // Reads the dataset again: its fetched records and its fields.
    void Reset();

    // Whether the view may fetch more records: not while a run or a compile
    // uses the session on another thread.
    void SetFetchAllowed(bool allowed) { fetchAllowed_ = allowed; }

    // An error of the dataset while rows are fetched for the view (it cannot
    // be thrown through Qt); the message is Windows-1251.
    std::function<void(const std::string&)> OnError;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

signals:
    // Records First to Last (from 0) are new in the model: at Reset and
    // after each fetch.
    void RowsFetched(int first, int last);

private:
    // The dataset's field of each column; -1 when the result lacks it.
    QVector<int> fieldIndexes_;
    TOracleDataSet& dataSet_;
    QList<TGridColumn> columns_;
    int rows_ = 0;
    bool fetchAllowed_ = true;
};

}  // namespace quillmark::gui
