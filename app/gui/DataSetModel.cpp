/*
 * Exposes the dataset's fetched records as rows and the column list's fields as columns. The
 * record count is cached in rows_ and each column's field index in fieldIndexes_. Reset rereads
 * both, and fetchMore grows rows_ after pulling records from the dataset; both announce the new
 * rows through RowsFetched. Cell reads check the dataset live and turn any error into an empty
 * value, since Qt cannot carry an exception.
 */
#include "app/gui/DataSetModel.h"

#include <exception>

#include "app/gui/GuiText.h"
#include "oracle/OracleDataSet.h"

namespace quillmark::gui {
namespace {

// Records a scroll to the end asks for at once: the dataset fetches them
// ReadAhead at a time, and the view lays itself out once for all of them.
constexpr int kFetchRows = 1000;

}  // namespace

QList<TGridColumn> ObjectGridColumns() {
    return {{QStringLiteral("OWNER"), QStringLiteral("Владелец"), 90},
            {QStringLiteral("OBJECT_NAME"), QStringLiteral("Объект"), 170},
            {QStringLiteral("OBJECT_TYPE"), QStringLiteral("Тип"), 85},
            {QStringLiteral("CREATED"), QStringLiteral("Создан"), 108},
            {QStringLiteral("LAST_DDL_TIME"), QStringLiteral("Изменён"), 107},
            {QStringLiteral("STATUS"), QStringLiteral("Статус"), 64}};
}

TDataSetModel::TDataSetModel(TOracleDataSet& dataSet, QList<TGridColumn> columns, QObject* parent)
    : QAbstractTableModel(parent), dataSet_(dataSet), columns_(std::move(columns)) {
    // No field is known until Reset looks the names up in an active dataset.
    fieldIndexes_.fill(-1, columns_.size());
}

void TDataSetModel::Reset() {
    beginResetModel();
    rows_ = dataSet_.Active() ? dataSet_.RecordCount() : 0;
    for (int column = 0; column < columns_.size(); ++column) {
        fieldIndexes_[column] =
            dataSet_.Active() ? dataSet_.FieldIndex(ToCore(columns_[column].Field)) : -1;
    }
    endResetModel();
    if (rows_ > 0) {
        // Emitted after endResetModel, so listeners already see the new row count.
        emit RowsFetched(0, rows_ - 1);
    }
}

int TDataSetModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : rows_;
}

int TDataSetModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QVariant TDataSetModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || (role != Qt::DisplayRole && role != NullRole)) {
        return {};
    }
    // A column index outside the list gives -1 rather than reading past fieldIndexes_.
    const int field = fieldIndexes_.value(index.column(), -1);
    // The core may have closed the dataset before the window resets the model.
    if (field < 0 || !dataSet_.Active() || index.row() >= dataSet_.RecordCount()) {
        return {};
    }
    try {
        if (role == NullRole) {
            // For NullRole the answer is a bool, not text.
            return dataSet_.FieldIsNullAt(index.row(), field);
        }
        return FromCore(dataSet_.FieldTextAt(index.row(), field));
    } catch (const std::exception&) {
        return {};
    }
}

QVariant TDataSetModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= columns_.size()) {
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    return columns_[section].Title;
}

bool TDataSetModel::canFetchMore(const QModelIndex& parent) const {
    // More is also offered when the dataset is complete but holds records the model does not show
    // yet.
    return !parent.isValid() && fetchAllowed_ && dataSet_.Active() &&
           (!dataSet_.AllFetched() || dataSet_.RecordCount() > rows_);
}

void TDataSetModel::fetchMore(const QModelIndex& parent) {
    if (parent.isValid() || !fetchAllowed_ || !dataSet_.Active()) {
        return;
    }
    try {
        // Fetching stops once 1000 records lie past rows_ or the dataset has no more: with rows_
        // at 500, it stops at 1500 or more.
        while (dataSet_.RecordCount() < rows_ + kFetchRows && dataSet_.FetchMore()) {
        }
    } catch (const std::exception& error) {
        if (OnError) {
            OnError(error.what());
        }
    }
    // Records fetched before an error are still shown, while a dataset closed in the meantime
    // inserts nothing.
    const int fetched = dataSet_.Active() ? dataSet_.RecordCount() : rows_;
    if (fetched <= rows_) {
        return;
    }
    const int first = rows_;
    beginInsertRows({}, first, fetched - 1);
    rows_ = fetched;
    endInsertRows();
    emit RowsFetched(first, fetched - 1);
}

}  // namespace quillmark::gui
