/*
 * Shows command rows through a flat list model whose data gives each row's text and colour, and a
 * delegate that paints every row itself. SetRows replaces all rows with a model reset, so the view
 * drops its old indexes and selection. The view is read-only with single selection.
 */
#include "app/gui/CommandListView.h"

#include <QPainter>
#include <QStyledItemDelegate>

#include "app/gui/GuiText.h"

namespace quillmark::gui {
namespace {

constexpr int kRowHeight = 16;
constexpr int kTextIndent = 2;

// Only clRed maps to red; every other colour is drawn black.
QColor RowColor(TColor color) {
    return color == clRed ? QColor(Qt::red) : QColor(Qt::black);
}

// A selected row in the system highlight colours, any other in its own colour.
class TCommandRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const bool selected = option.state.testFlag(QStyle::State_Selected);
        const QPalette& palette = option.palette;
        // Saving and restoring the painter keeps this row's pen and font from carrying into the
        // next row painted.
        painter->save();
        painter->fillRect(option.rect, selected ? palette.highlight() : palette.base());
        // A selected row takes the palette's highlighted-text colour in place of its own, so a red
        // row is not shown red while selected.
        painter->setPen(selected ? palette.highlightedText().color()
                                 : index.data(Qt::ForegroundRole).value<QColor>());
        painter->setFont(option.font);
        const QRect textRect = option.rect.adjusted(kTextIndent, 0, 0, 0);
        painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                          index.data(Qt::DisplayRole).toString());
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        // The base width is kept and the height fixed, so with uniform item sizes every row is 16
        // pixels high whatever the font.
        return {QStyledItemDelegate::sizeHint(option, index).width(), kRowHeight};
    }
};

}  // namespace

void TCommandListModel::SetRows(const std::vector<TCommandRow>& rows) {
    beginResetModel();
    rows_ = rows;
    endResetModel();
}

int TCommandListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant TCommandListModel::data(const QModelIndex& index, int role) const {
    // A row past rows_ gives an empty value rather than reading past the vector.
    if (!index.isValid() || index.row() >= static_cast<int>(rows_.size())) {
        return {};
    }
    const TCommandRow& row = rows_[static_cast<std::size_t>(index.row())];
    switch (role) {
        case Qt::DisplayRole:
            return FromCore(row.Text);
        case Qt::ForegroundRole:
            return RowColor(row.Color);
        default:
            return {};
    }
}

TCommandListView::TCommandListView(QWidget* parent)
    : QListView(parent), model_(new TCommandListModel(this)) {
    setObjectName(QStringLiteral("lbCommands"));
    setModel(model_);
    setUniformItemSizes(true);
    setItemDelegate(new TCommandRowDelegate(this));
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
}

}  // namespace quillmark::gui
