/*
 * Lays out the invalid-objects page. A toolbar holds the compile actions, a compile-type combo and
 * refresh, above a vertical splitter that holds the object grid and a read-only error memo. The
 * grid shows the given data set with ObjectGridColumns, and SetErrorLines fills the memo. The
 * memo's context menu is built once, with only copy and select all working.
 */
#include "app/gui/InvalidPage.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QToolBar>
#include <QVBoxLayout>

#include "app/Recompilation.h"
#include "app/gui/DataSetGrid.h"

namespace quillmark::gui {
namespace {

// Starting splitter heights in pixels for the grid and the error memo. When the page grows, the
// grid takes the extra height because only it has a non-zero stretch factor.
constexpr int kGridHeight = 260;
constexpr int kErrorsHeight = 170;

}  // namespace

TInvalidPage::TInvalidPage(TOracleDataSet& invalid, const TInvalidPageActions& actions,
                           QWidget* parent)
    : QWidget(parent),
      grid_(new TDataSetGrid(QStringLiteral("dbgInvalid"), invalid, ObjectGridColumns())),
      compileType_(new QComboBox),
      errors_(new QPlainTextEdit),
      splitter_(new QSplitter(Qt::Vertical)) {
    setObjectName(QStringLiteral("tsInvalid"));
    auto* bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("tbInvalid"));
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    bar->setIconSize(QSize(16, 16));
    bar->addAction(actions.CompileAll);
    bar->addAction(actions.CompileBreak);
    compileType_->setObjectName(QStringLiteral("cmbCompileType"));
    compileType_->setToolTip(QStringLiteral("Вид компиляции"));
    compileType_->setEditable(false);
    // Adds one item per compile type in index order, so the combo's index is the compile type
    // number; the texts are read as Latin-1.
    for (int type = 0; type < kCompileTypeCount; ++type) {
        const std::string_view text = CompileTypeText(type);
        compileType_->addItem(
            QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())));
    }
    // Starts on the default compile type.
    compileType_->setCurrentIndex(kDefaultCompileType);
    compileType_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    bar->addWidget(compileType_);
    bar->addAction(actions.InvalidRefresh);

    errors_->setObjectName(QStringLiteral("mErrors"));
    errors_->setReadOnly(true);
    errors_->setLineWrapMode(QPlainTextEdit::NoWrap);
    errors_->setContextMenuPolicy(Qt::CustomContextMenu);
    BuildErrorsMenu();

    splitter_->addWidget(grid_);
    splitter_->addWidget(errors_);
    splitter_->setStretchFactor(0, 1);
    splitter_->setStretchFactor(1, 0);
    splitter_->setSizes({kGridHeight, kErrorsHeight});
    // Neither pane can be dragged down to nothing.
    splitter_->setChildrenCollapsible(false);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(splitter_, 1);
}

void TInvalidPage::SetErrorLines(const QStringList& lines) {
    // Each line of the list becomes one line of the memo, and earlier text is replaced.
    errors_->setPlainText(lines.join(QLatin1Char('\n')));
}

void TInvalidPage::BuildErrorsMenu() {
    // The editor's menu; on a read-only memo only copying and selecting work.
    errorsMenu_ = new QMenu(this);
    for (const char* caption :
         {"Отмена", "", "Вырезать", "Копировать", "Вставить", "Выделить всё"}) {
        // An empty caption stands for the separator; every real item starts disabled.
        if (*caption == '\0') {
            errorsMenu_->addSeparator();
            continue;
        }
        QAction* item = errorsMenu_->addAction(QString::fromUtf8(caption));
        item->setEnabled(false);
    }
    const QList<QAction*> items = errorsMenu_->actions();
    // The indexes count the separator as an action: 3 is the copy item and 5 is select all, so
    // reordering the list above breaks these lookups.
    QAction* copy = items.at(3);
    QAction* selectAll = items.at(5);
    selectAll->setEnabled(true);
    connect(copy, &QAction::triggered, errors_, &QPlainTextEdit::copy);
    connect(selectAll, &QAction::triggered, errors_, &QPlainTextEdit::selectAll);
    connect(errors_, &QWidget::customContextMenuRequested, this, [this, copy](const QPoint& at) {
        // Copy is enabled only while the memo has a selection; this is checked each time the menu
        // opens.
        copy->setEnabled(errors_->textCursor().hasSelection());
        errorsMenu_->popup(errors_->mapToGlobal(at));
    });
}

}  // namespace quillmark::gui
