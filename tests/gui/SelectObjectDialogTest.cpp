// The object picker on a sandbox: the own schema, the choice by name (any
// letter case) and "Объект не существует", the schema buttons.
#include "tests/gui/SelectObjectDialogTest.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <memory>

#include "app/ObjectPicker.h"
#include "app/gui/ScriptEditor.h"
#include "app/gui/SelectObjectDialog.h"
#include "tests/gui/FormFixture.h"

namespace quillmark::gui::test {
namespace {

// Runs a script that makes two tables and a view in the sandbox, then drops the boxes recorded so
// far, so each test sees only the dialog's own boxes.
std::unique_ptr<TFormFixture> SandboxWithTables() {
    auto fixture = std::make_unique<TFormFixture>();
    fixture->Form().Editor().setText(
        QStringLiteral("CREATE TABLE qm_journal (id NUMBER);\n"
                       "CREATE TABLE orders (id NUMBER);\n"
                       "CREATE VIEW orders_v AS SELECT id FROM orders;\n"));
    fixture->Form().Actions().actRun->trigger();
    fixture->Boxes().Calls.clear();
    return fixture;
}

// Collects the first-column text of each top-level item, in display order.
QStringList ObjectNames(QTreeWidget& objects) {
    QStringList names;
    for (int i = 0; i < objects.topLevelItemCount(); ++i) {
        names.append(objects.topLevelItem(i)->text(0));
    }
    return names;
}

}  // namespace

void TSelectObjectDialogTest::OpensOnTheOwnSchema() {
    auto fixture = SandboxWithTables();
    TMainForm& form = fixture->Form();
    TObjectPicker picker(&form.Dm().Session(), "QUILLMARK", "TABLE", form);
    picker.Load();
    TSelectObjectDialog dialog(picker, fixture->Boxes());
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Выбрать объект:"));
    QCOMPARE(dialog.Schema().currentText(), QStringLiteral("QUILLMARK"));
    QCOMPARE(dialog.Type().currentText(), QStringLiteral("TABLE"));
    // ORDERS comes before QM_JOURNAL, and the view ORDERS_V is left out under the TABLE type.
    QCOMPARE(ObjectNames(dialog.Objects()),
             (QStringList{QStringLiteral("ORDERS"), QStringLiteral("QM_JOURNAL")}));
    QCOMPARE(dialog.Objects().columnCount(), 5);
}

void TSelectObjectDialogTest::OwnSchemaWithoutObjectsIsAdded() {
    auto fixture = SandboxWithTables();
    TMainForm& form = fixture->Form();
    TObjectPicker picker(&form.Dm().Session(), "NEWCOMER", "VIEW,TABLE", form);
    picker.Load();
    TSelectObjectDialog dialog(picker, fixture->Boxes());
    QCOMPARE(dialog.Schema().currentText(), QStringLiteral("NEWCOMER"));
    // NEWCOMER owns nothing in the sandbox, so its list is empty.
    QCOMPARE(dialog.Objects().topLevelItemCount(), 0);
    // The text before the first comma is selected; the list is sorted.
    QCOMPARE(dialog.Type().currentText(), QStringLiteral("VIEW"));
    QCOMPARE(dialog.Type().itemText(0), QStringLiteral("TABLE"));
}

// Each row gives the name typed, whether the dialog accepts, and the expected box text, where
// empty means no box at all.
void TSelectObjectDialogTest::ConfirmTakesAnExistingName_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("box");
    QTest::newRow("upper case") << "QM_JOURNAL" << true << "";
    QTest::newRow("lower case") << "qm_journal" << true << "";
    QTest::newRow("missing") << "nosuch" << false << "Объект не существует";
    // ORDERS_V exists but as a view, so it is refused under the TABLE type.
    QTest::newRow("a view is not a table") << "orders_v" << false << "Объект не существует";
    // A blank name is refused without any box.
    QTest::newRow("blank") << "" << false << "";
}

void TSelectObjectDialogTest::ConfirmTakesAnExistingName() {
    QFETCH(QString, typed);
    QFETCH(bool, accepted);
    QFETCH(QString, box);
    auto fixture = SandboxWithTables();
    TMainForm& form = fixture->Form();
    TObjectPicker picker(&form.Dm().Session(), "QUILLMARK", "TABLE", form);
    picker.Load();
    TSelectObjectDialog dialog(picker, fixture->Boxes());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    dialog.Name().setText(typed);
    QTest::keyClick(&dialog.Name(), Qt::Key_Return);
    QCOMPARE(dialog.result() == QDialog::Accepted, accepted);
    // A match typed in any case comes back in upper case with its schema: qm_journal gives
    // QUILLMARK.QM_JOURNAL.
    QCOMPARE(dialog.SelectedObject(),
             accepted ? QStringLiteral("QUILLMARK.QM_JOURNAL") : QString());
    if (box.isEmpty()) {
        QVERIFY(fixture->Boxes().Calls.isEmpty());
    } else {
        QCOMPARE(fixture->Boxes().Calls.size(), 1);
        QCOMPARE(fixture->Boxes().Calls[0].Text, box);
    }
}

void TSelectObjectDialogTest::SchemaButtonsRefill() {
    auto fixture = SandboxWithTables();
    TMainForm& form = fixture->Form();
    TObjectPicker picker(&form.Dm().Session(), "QUILLMARK", "TABLE", form);
    picker.Load();
    TSelectObjectDialog dialog(picker, fixture->Boxes());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // The buttons are looked up by object name, so these names must stay as the dialog sets them.
    auto* sys = dialog.findChild<QPushButton*>(QStringLiteral("btnSysSchema"));
    auto* own = dialog.findChild<QPushButton*>(QStringLiteral("btnOwnSchema"));
    QVERIFY(sys != nullptr && own != nullptr);
    QCOMPARE(sys->text(), QStringLiteral("C") + QStringLiteral("хема SYS"));
    QTest::mouseClick(sys, Qt::LeftButton);
    QCOMPARE(dialog.Schema().currentText(), QStringLiteral("SYS"));
    // The SYS list does not include the sandbox table.
    QVERIFY(!ObjectNames(dialog.Objects()).contains(QStringLiteral("QM_JOURNAL")));
    QTest::mouseClick(own, Qt::LeftButton);
    QCOMPARE(dialog.Schema().currentText(), QStringLiteral("QUILLMARK"));
    QVERIFY(ObjectNames(dialog.Objects()).contains(QStringLiteral("QM_JOURNAL")));
    // A row clicked gives its name.
    QTreeWidgetItem* row = dialog.Objects().topLevelItem(0);
    // The click lands in the middle of the first row's rectangle.
    QTest::mouseClick(dialog.Objects().viewport(), Qt::LeftButton, {},
                      dialog.Objects().visualItemRect(row).center());
    QCOMPARE(dialog.Name().text(), row->text(0));
    // Neither the schema switches nor the row click raise a box.
    QVERIFY(fixture->Boxes().Calls.isEmpty());
}

}  // namespace quillmark::gui::test
