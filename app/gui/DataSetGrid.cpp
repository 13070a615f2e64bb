/*
 * Wraps a dataset model in a read-only table whose column widths grow from measured values and
 * whose sort marker only the window sets. Each batch the model announces through RowsFetched is
 * measured into widest_, with text widths cached in textWidths_. Reload clears both, resets the
 * model and then sizes each column. Title clicks only emit SortRequested, and SetSessionFree
 * blocks clicks and fetching while the session is busy.
 */
#include "app/gui/DataSetGrid.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QProxyStyle>
#include <QStyleOptionHeader>

#include "app/ColumnWidths.h"
#include "oracle/OracleDataSet.h"

namespace quillmark::gui {
namespace {

// Qt's styles point the marker of a descending sort up; a DBA's grids point
// it down (the values go down), and up for an ascending one.
class TSortMarkerStyle : public QProxyStyle {
public:
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override {
        // Any other primitive, or a header with no marker, is drawn unchanged.
        const auto* header = qstyleoption_cast<const QStyleOptionHeader*>(option);
        if (element != PE_IndicatorHeaderArrow || header == nullptr ||
            header->sortIndicator == QStyleOptionHeader::None) {
            QProxyStyle::drawPrimitive(element, option, painter, widget);
            return;
        }
        // The direction is swapped on a copy, so the base style draws a descending marker pointing
        // down and an ascending one pointing up.
        QStyleOptionHeader turned(*header);
        turned.sortIndicator = header->sortIndicator == QStyleOptionHeader::SortUp
                                   ? QStyleOptionHeader::SortDown
                                   : QStyleOptionHeader::SortUp;
        QProxyStyle::drawPrimitive(element, &turned, painter, widget);
    }
};

}  // namespace

TDataSetGrid::TDataSetGrid(const QString& name, TOracleDataSet& dataSet, QList<TGridColumn> columns,
                           QWidget* parent)
    : QTableView(parent), model_(new TDataSetModel(dataSet, std::move(columns), this)) {
    setObjectName(name);
    setModel(model_);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSortingEnabled(false);
    setWordWrap(false);
    setAlternatingRowColors(false);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->hide();
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setStretchLastSection(false);
    // A widget does not own its style; parenting the style to the header deletes it with the
    // header.
    auto* markerStyle = new TSortMarkerStyle;
    markerStyle->setParent(horizontalHeader());
    horizontalHeader()->setStyle(markerStyle);
    widest_.fill(0, model_->Columns().size());
    for (int column = 0; column < model_->Columns().size(); ++column) {
        setColumnWidth(column, model_->Columns()[column].Width);
    }
    connect(model_, &TDataSetModel::RowsFetched, this, &TDataSetGrid::MeasureRows);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        // The header turns its own marker on a click; the grid's stays.
        ShowSortMarker();
        emit SortRequested(column);
    });
}

void TDataSetGrid::Reload() {
    // These are cleared before the reset because the model's Reset emits RowsFetched for its first
    // rows, and MeasureRows must start from zero for them. A closed dataset keeps its current
    // widths.
    widest_.fill(0);
    textWidths_.clear();
    model_->Reset();
    if (!model_->DataSet().Active()) {
        return;
    }
    const QFontMetrics titleMetrics(horizontalHeader()->font());
    for (int column = 0; column < model_->Columns().size(); ++column) {
        const int title = titleMetrics.horizontalAdvance(model_->Columns()[column].Title);
        setColumnWidth(column, ColumnWidthAfterOpen(title, widest_[column]));
    }
}

void TDataSetGrid::MeasureRows(int first, int last) {
    const QFontMetrics metrics(font());
    // Owners, types, states and dates repeat: each text is measured once.
    if (textWidths_.size() > kMaxMeasuredTexts) {
        textWidths_.clear();
    }
    for (int column = 0; column < model_->columnCount(); ++column) {
        int widest = widest_[column];
        for (int row = first; row <= last; ++row) {
            const QString text = model_->index(row, column).data().toString();
            auto known = textWidths_.constFind(text);
            if (known == textWidths_.constEnd()) {
                known = textWidths_.insert(text, metrics.horizontalAdvance(text));
            }
            // Each batch starts from the column's width so far, so widths build up over fetches
            // until the next Reload.
            widest = WidestValueWidth(widest, *known);
        }
        widest_[column] = widest;
    }
}

TSortOrder TDataSetGrid::NextOrder(int column) const {
    // A click on a column other than the sorted one counts as starting from no order.
    return NextSortOrder(column == sortColumn_ ? sortOrder_ : TSortOrder::None);
}

void TDataSetGrid::SetSortMarker(int column, TSortOrder order) {
    sortColumn_ = column;
    sortOrder_ = order;
    ShowSortMarker();
}

void TDataSetGrid::ShowSortMarker() {
    QHeaderView& header = *horizontalHeader();
    if (sortColumn_ < 0 || sortOrder_ == TSortOrder::None) {
        header.setSortIndicatorShown(false);
        return;
    }
    header.setSortIndicatorShown(true);
    // Descending maps to Qt's descending marker, which the style above then draws pointing down.
    header.setSortIndicator(sortColumn_, sortOrder_ == TSortOrder::Descending ? Qt::DescendingOrder
                                                                              : Qt::AscendingOrder);
}

void TDataSetGrid::SetSessionFree(bool free) {
    // Clicks and fetches are blocked together, since either would use the session.
    horizontalHeader()->setSectionsClickable(free);
    model_->SetFetchAllowed(free);
}

}  // namespace quillmark::gui
