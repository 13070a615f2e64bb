// The logon dialog's focus rule, the password dialog and the critical-objects
// warning.
#include "tests/gui/DialogsTest.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "app/gui/LogonDialog.h"
#include "app/gui/PasswordDialog.h"
#include "app/gui/WarningDialog.h"
#include "tests/gui/GuiFakes.h"

namespace quillmark::gui::test {

void TDialogsTest::LogonFocus_data() {
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("database");
    QTest::addColumn<QString>("focus");
    QTest::newRow("nothing") << ""
                             << ""
                             << ""
                             << "eUserName";
    QTest::newRow("user only") << "scott"
                               << ""
                               << "ORCL"
                               << "ePassword";
    QTest::newRow("no database") << "scott"
                                 << "tiger"
                                 << ""
                                 << "cmbDatabase";
    QTest::newRow("password without user") << ""
                                           << "tiger"
                                           << "ORCL"
                                           << "eUserName";
}

void TDialogsTest::LogonFocus() {
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QString, database);
    QFETCH(QString, focus);
    TLogonDialog dialog({user, password, database, QStringLiteral("NORMAL")}, {"SANDBOX"});
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(dialog.FirstFocus().objectName(), focus);
    QCOMPARE(QApplication::focusWidget() == &dialog.FirstFocus() ||
                 dialog.FirstFocus().isAncestorOf(QApplication::focusWidget()),
             true);
}

void TDialogsTest::LogonFieldsComeBackAsTyped() {
    TLogonDialog dialog(
        {QStringLiteral("scott"), {}, QStringLiteral("ORCL"), QStringLiteral("SYSDBA")},
        {"ORCL", "SANDBOX"});
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Подключение к базе данных"));
    QCOMPARE(dialog.PasswordEdit().echoMode(), QLineEdit::Password);
    QCOMPARE(dialog.ModeBox().currentText(), QStringLiteral("SYSDBA"));
    QCOMPARE(dialog.DatabaseBox().count(), 2);
    QVERIFY(dialog.LogonButton().isDefault());
    dialog.PasswordEdit().insert(QStringLiteral("тайна"));
    dialog.ModeBox().setCurrentIndex(0);
    const TLogonFields fields = dialog.Fields();
    QCOMPARE(fields.UserName, QStringLiteral("scott"));
    QCOMPARE(fields.Password, QStringLiteral("тайна"));
    QCOMPARE(fields.Database, QStringLiteral("ORCL"));
    QCOMPARE(fields.Mode, QStringLiteral("NORMAL"));
}

void TDialogsTest::PasswordDialogHidesTheOldField_data() {
    QTest::addColumn<bool>("askOld");
    QTest::newRow("old password asked") << true;
    QTest::newRow("old password hidden") << false;
}

void TDialogsTest::PasswordDialogHidesTheOldField() {
    QFETCH(bool, askOld);
    TRecordingBoxes boxes;
    TPasswordDialog dialog(QStringLiteral("SCOTT"), askOld, boxes);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Смена пароля пользователя SCOTT"));
    QCOMPARE(dialog.OldPasswordShown(), askOld);
    QCOMPARE(QApplication::focusWidget(),
             askOld ? &dialog.OldPasswordEdit() : &dialog.NewPasswordEdit());
    for (QLineEdit* edit :
         {&dialog.OldPasswordEdit(), &dialog.NewPasswordEdit(), &dialog.RepeatPasswordEdit()}) {
        QCOMPARE(edit->echoMode(), QLineEdit::Password);
    }
    QVERIFY(dialog.ChangeButton().isDefault());
}

void TDialogsTest::PasswordsMustMatchExactly_data() {
    QTest::addColumn<QString>("newPassword");
    QTest::addColumn<QString>("repeated");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("equal") << "Secret1"
                           << "Secret1" << true;
    QTest::newRow("letter case differs") << "Secret1"
                                         << "secret1" << false;
    QTest::newRow("different") << "Secret1"
                               << "Secret2" << false;
    QTest::newRow("Cyrillic equal") << "Пароль"
                                    << "Пароль" << true;
}

void TDialogsTest::PasswordsMustMatchExactly() {
    QFETCH(QString, newPassword);
    QFETCH(QString, repeated);
    QFETCH(bool, accepted);
    TRecordingBoxes boxes;
    TPasswordDialog dialog(QStringLiteral("SCOTT"), false, boxes);
    dialog.show();
    dialog.NewPasswordEdit().insert(newPassword);
    dialog.RepeatPasswordEdit().insert(repeated);
    QTest::mouseClick(&dialog.ChangeButton(), Qt::LeftButton);
    QCOMPARE(dialog.result() == QDialog::Accepted, accepted);
    QCOMPARE(dialog.isVisible(), !accepted);
    if (accepted) {
        QCOMPARE(boxes.Calls.size(), 0);
        QCOMPARE(dialog.NewPassword(), newPassword);
    } else {
        QCOMPARE(boxes.Kinds(), QStringList{"warning"});
        QCOMPARE(boxes.Calls[0].Title, QStringLiteral("Смена пароля"));
        QCOMPARE(boxes.Calls[0].Text, QStringLiteral("Введённые пароли не совпадают"));
    }
}

void TDialogsTest::WarningDialogNeverContinuesOnEnter() {
    TCriticalObjectsFound found;
    found.Changed = {"SCOTT.EMP"};
    found.ChangedChecked = true;
    TWarningDialog dialog(found);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QVERIFY(dialog.AbortButton().isDefault());
    dialog.ContinueButton().setFocus();
    QTest::keyClick(&dialog, Qt::Key_Return);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.Answer(), TWarningResult::Abort);
}

void TDialogsTest::WarningDialogListsAndAnswers_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("answer");
    QTest::newRow("Продолжить") << "continue" << static_cast<int>(TWarningResult::Continue);
    QTest::newRow("Прервать") << "abort" << static_cast<int>(TWarningResult::Abort);
    QTest::newRow("Escape") << "escape" << static_cast<int>(TWarningResult::Closed);
}

void TDialogsTest::WarningDialogListsAndAnswers() {
    QFETCH(QString, button);
    QFETCH(int, answer);
    TCriticalObjectsFound found;
    found.Changed = {"SCOTT.EMP", "SCOTT.DEPT"};
    found.Dependent = {"HR.V_EMP"};
    found.ChangedChecked = true;
    found.DependentChecked = false;
    TWarningDialog dialog(found);
    dialog.show();
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Внимание !!!"));
    QCOMPARE(dialog.ChangedList().count(), 2);
    QCOMPARE(dialog.ChangedList().item(1)->text(), QStringLiteral("SCOTT.DEPT"));
    QVERIFY(dialog.ChangedList().isEnabled());
    QCOMPARE(dialog.DependentList().count(), 1);
    QVERIFY(!dialog.DependentList().isEnabled());
    if (button == QStringLiteral("continue")) {
        QTest::mouseClick(&dialog.ContinueButton(), Qt::LeftButton);
    } else if (button == QStringLiteral("abort")) {
        QTest::mouseClick(&dialog.AbortButton(), Qt::LeftButton);
    } else {
        QTest::keyClick(&dialog, Qt::Key_Escape);
    }
    QCOMPARE(static_cast<int>(dialog.Answer()), answer);
}

}  // namespace quillmark::gui::test
