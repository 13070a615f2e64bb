// The main window's object grids: the pages "Изменяемые", "Зависимые" and
// "Инвалидные", sorting by a title click, the compile type and the error
// listing.
#include <QComboBox>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "app/GridSort.h"
#include "app/gui/DataSetGrid.h"
#include "app/gui/GuiText.h"
#include "app/gui/InvalidPage.h"
#include "app/gui/MainForm.h"
#include "app/gui/MessageBoxes.h"

namespace quillmark::gui {
namespace {

// Indexes of the grid pages in pages_; page 0 is the script.
constexpr int kObjectsPage = 2;
constexpr int kDependentPage = 3;
constexpr int kInvalidPage = 4;

// The new layout becomes the page's own, so the page must not have a layout yet. Zero margins let
// the grid fill the page.
QVBoxLayout* PageLayout(QWidget& page) {
    auto* layout = new QVBoxLayout(&page);
    layout->setContentsMargins(0, 0, 0, 0);
    return layout;
}

}  // namespace

TDataSetGrid* TMainForm::AddGrid(int page, const QString& name, TOracleDataSet& dataSet) {
    auto* grid = new TDataSetGrid(name, dataSet, ObjectGridColumns());
    PageLayout(*pages_->widget(page))->addWidget(grid);
    return grid;
}

void TMainForm::BuildGridPages() {
    objectsGrid_ = AddGrid(kObjectsPage, QStringLiteral("dbgObjects"), dm_->odsObjects());
    dependentGrid_ = AddGrid(kDependentPage, QStringLiteral("dbgDependent"), dm_->odsDependent());
    invalidPage_ = new TInvalidPage(
        dm_->odsInvalid(),
        {actions_.actCompileAll, actions_.actCompileBreak, actions_.actInvalidRefresh});
    PageLayout(*pages_->widget(kInvalidPage))->addWidget(invalidPage_);

    // The object grids and the invalid page's grid share the same sort and error handling.
    for (TDataSetGrid* grid : {objectsGrid_, dependentGrid_, &invalidPage_->Grid()}) {
        connect(grid, &TDataSetGrid::SortRequested, this,
                [this, grid](int column) { Guarded([&] { SortGrid(*grid, column); }); });
        // An error while the view fetches rows is shown once the view is done.
        grid->Model().OnError = [this, grid](const std::string& message) {
            // The message is copied now because the deferred call runs after OnError has returned.
            // The window is the timer's context, so the call is dropped if the window is gone.
            const QString text = FromCore(message);
            QTimer::singleShot(0, this, [this, grid, text] {
                boxes_.Error(this, kApplicationBoxTitle, text);
                grid->Reload();
            });
        };
    }
    // The box starts at the data module's compile type. activated fires only on a user's choice,
    // so this setCurrentIndex does not call SetCompileType.
    QComboBox& compileType = invalidPage_->CompileTypeBox();
    compileType.setCurrentIndex(dm_->CompileType());
    connect(&compileType, &QComboBox::activated, this,
            [this](int index) { Guarded([this, index] { dm_->SetCompileType(index); }); });
}

// Sorting is skipped for a column out of range and while a script runs or objects compile.
void TMainForm::SortGrid(TDataSetGrid& grid, int column) {
    const QList<TGridColumn>& columns = grid.Model().Columns();
    if (column < 0 || column >= columns.size() || running_ || dm_->Compiling()) {
        return;
    }
    const TSortOrder order = grid.NextOrder(column);
    {
        TWaitCursor wait(*this);
        try {
            // The data set takes a 1-based column: a click on column 0 passes 1.
            SortDataSet(grid.Model().DataSet(), ToCore(columns[column].Field), column + 1, order);
        } catch (...) {
            // On failure the view is reloaded from the data set and the error passed on. The sort
            // marker is only set after a sort succeeds.
            grid.Reload();
            throw;
        }
    }
    grid.SetSortMarker(column, order);
    grid.Reload();
}

void TMainForm::ShowErrorListing() {
    QStringList lines;
    for (const std::string& line : dm_->ErrorLines()) {
        lines.append(FromCore(line));
    }
    invalidPage_->SetErrorLines(lines);
}

}  // namespace quillmark::gui
