/*
 * Declares the Qt Test slots that drive the real main window on a sandbox database.
 */
#pragma once

#include <QObject>

namespace quillmark::gui::test {

class TSandboxRunTest : public QObject {
    Q_OBJECT

private slots:
    void TheBundledExampleRunsInTheWindow();
    void ClearOutputEmptiesThePage();
    void DoubleClickOnAnErrorLineMovesTheCaret();
};

}  // namespace quillmark::gui::test
