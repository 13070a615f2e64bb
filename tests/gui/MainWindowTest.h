/*
 * Declares a QObject test class whose private slots QTest runs in declaration order as test cases;
 * each _data slot fills the rows its partner slot runs once per row.
 */
#pragma once

#include <QObject>

namespace quillmark::gui::test {

class TMainWindowTest : public QObject {
    Q_OBJECT

private slots:
    void ActionInventory_data();
    void ActionInventory();
    void MenusToolbarAndPages();
    void JournalToggleShowsThePageAndHidesTheCounts();
    void KeysWithTheEditorFocused_data();
    void KeysWithTheEditorFocused();
    void CopyStaysInTheEditor();
    void CloseIsRefusedWhileCompiling();
    void LiveRunShowsOutputAndStopsOnBreak();
    void WindowStateRoundTrip();
};

}  // namespace quillmark::gui::test
