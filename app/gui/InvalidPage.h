// The page "Инвалидные": a small toolbar ("Компилировать всё", "Прервать
// компиляцию", the compile-type box "Вид компиляции", "Обновить список
// инвалидных объектов"), the grid dbgInvalid and, under a splitter, the
// read-only error memo mErrors.
#pragma once

#include <QWidget>

class QAction;
class QComboBox;
class QMenu;
class QPlainTextEdit;
class QSplitter;

namespace quillmark {
class TOracleDataSet;
}

namespace quillmark::gui {

class TDataSetGrid;

struct TInvalidPageActions {
    QAction* CompileAll = nullptr;
    QAction* CompileBreak = nullptr;
    QAction* InvalidRefresh = nullptr;
};

class TInvalidPage : public QWidget {
    Q_OBJECT

public:
    TInvalidPage(TOracleDataSet& invalid, const TInvalidPageActions& actions,
                 QWidget* parent = nullptr);

    TDataSetGrid& Grid() { return *grid_; }
    QComboBox& CompileTypeBox() { return *compileType_; }
    QPlainTextEdit& Errors() { return *errors_; }
    QSplitter& Splitter() { return *splitter_; }

    // The error listing, one line each.
    void SetErrorLines(const QStringList& lines);

private:
    void BuildErrorsMenu();

    TDataSetGrid* grid_;
    QComboBox* compileType_;
    QPlainTextEdit* errors_;
    QSplitter* splitter_;
    QMenu* errorsMenu_ = nullptr;
};

}  // namespace quillmark::gui
