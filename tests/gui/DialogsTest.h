#pragma once

#include <QObject>

namespace quillmark::gui::test {

class TDialogsTest : public QObject {
    Q_OBJECT

private slots:
    void LogonFocus_data();
    void LogonFocus();
    void LogonFieldsComeBackAsTyped();
    void PasswordDialogHidesTheOldField_data();
    void PasswordDialogHidesTheOldField();
    void PasswordsMustMatchExactly_data();
    void PasswordsMustMatchExactly();
    void WarningDialogNeverContinuesOnEnter();
    void WarningDialogListsAndAnswers_data();
    void WarningDialogListsAndAnswers();
};

}  // namespace quillmark::gui::test
