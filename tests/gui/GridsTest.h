/*
 * Declares a QObject test class; QtTest finds its private slots through the meta-object and runs
 * each as one test case, in the order declared.
 */
#pragma once

#include <QObject>

namespace quillmark::gui::test {

class TGridsTest : public QObject {
    Q_OBJECT

private slots:
    void ModelFetchesNullsAndResets();
    void TheViewFetchesAsItScrolls();
    void ChangedAndDependentGridsAfterRefresh();
    void TitleClicksSortTheDataSet();
    void CompileKeepsTheSessionActionsOffUntilBroken();
    void CriticalObjectAbortRunsNothing();
    void BackupWritesTheStoredCode();
    // Supplies the data rows; QtTest then runs the slot below once per row.
    void AutoCompileLeavesNoInvalidObject_data();
    void AutoCompileLeavesNoInvalidObject();
    void TogglesAreKept();
};

}  // namespace quillmark::gui::test
