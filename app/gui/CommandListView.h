// The command list under the editor: one row per parsed command, drawn by the
// program in the row's own colour (black, or red for a missing schema or a
// failed command), 16 pixels high, the text 2 pixels from the left.
#pragma once

#include <QAbstractListModel>
#include <QListView>
#include <vector>

#include "app/CommandRows.h"

namespace quillmark::gui {

// The rows as a list model; Qt::ForegroundRole gives each row's colour.
class TCommandListModel : public QAbstractListModel {
    Q_OBJECT

public:
    using QAbstractListModel::QAbstractListModel;
    void SetRows(const std::vector<TCommandRow>& rows);
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    std::vector<TCommandRow> rows_;
};

class TCommandListView : public QListView {
    Q_OBJECT

public:
    explicit TCommandListView(QWidget* parent = nullptr);
    void SetRows(const std::vector<TCommandRow>& rows) { model_->SetRows(rows); }
    TCommandListModel& Model() { return *model_; }

private:
    TCommandListModel* model_;
};

}  // namespace quillmark::gui
