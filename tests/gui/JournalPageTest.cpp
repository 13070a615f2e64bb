// The journal page in the window: a file journal in the list, its errors,
// and a table journal in the grid behind its filter.
#include "tests/gui/JournalPageTest.h"

#include <QAction>
#include <QLabel>
#include <QListView>
#include <QStringListModel>
#include <QTabWidget>
#include <QTest>

#include "app/JournalViewer.h"
#include "app/gui/DataSetGrid.h"
#include "app/gui/JournalPage.h"
#include "app/gui/ScriptEditor.h"
#include "journal/VlSQLFilter.h"
#include "tests/gui/FormFixture.h"

namespace quillmark::gui::test {

void TJournalPageTest::TextJournalListsItsLinesAndSelectsTheLast() {
    TFormFixture fixture(false);
    TMainForm& form = fixture.Form();
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    TJournalPage& page = form.JournalPage();
    const TJournalPageActions& actions = page.Actions();
    QVERIFY(actions.actOpenLog->isEnabled());
    QVERIFY(!actions.actLogRefresh->isEnabled());

    // Windows-1251 bytes in the file, shown as read.
    const QString path = fixture.WriteFile(QStringLiteral("run.log"),
                                           "first\r\n\xc2\xf2\xee\xf0\xe0\xff\r\nthird\r\n");
    form.OpenJournal(path, QStringLiteral("txt"));
    QVERIFY(fixture.Boxes().Calls.isEmpty());
    QVERIFY(page.List().isVisibleTo(&page));
    QVERIFY(!page.Grid().isVisibleTo(&page));
    QCOMPARE(
        page.Lines().stringList(),
        (QStringList{QStringLiteral("first"), QStringLiteral("Вторая"), QStringLiteral("third")}));
    QCOMPARE(page.List().currentIndex().row(), 2);
    QCOMPARE(page.RowCount().text(), QStringLiteral("Строк: 3"));
    QCOMPARE(page.Name().text(), QStringLiteral("Журнал: ") + path);
    QVERIFY(page.UpdateTime().text().startsWith(QStringLiteral("Обновлено: ")));
    QVERIFY(actions.actLogRefresh->isEnabled());
    QVERIFY(!actions.actLogTimeFilter->isEnabled());
    QVERIFY(!actions.actLogSimpleFilter->isEnabled());
    QVERIFY(!actions.actLogDisableSimpleFilter->isEnabled());

    // A line written since is there after a refresh, and selected.
    fixture.WriteFile(QStringLiteral("run.log"), "first\r\nsecond\r\nthird\r\nfourth\r\n");
    actions.actLogRefresh->trigger();
    QCOMPARE(page.Lines().rowCount(), 4);
    QCOMPARE(page.List().currentIndex().row(), 3);
    QCOMPARE(page.RowCount().text(), QStringLiteral("Строк: 4"));
}

void TJournalPageTest::FileJournalErrors_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("box");
    QTest::newRow("blank name") << "  "
                                << "txt"
                                << "Не задано имя журнала";
    QTest::newRow("missing text file") << "missing.log"
                                       << "txt"
                                       << "Файл журнала не найден";
    QTest::newRow("missing XML file") << "missing.xml"
                                      << "xml"
                                      << "Файл журнала не найден";
    QTest::newRow("table name with a quote") << "qm_log' --"
                                             << "db"
                                             << "Недопустимое имя таблицы журнала";
}

void TJournalPageTest::FileJournalErrors() {
    QFETCH(QString, name);
    QFETCH(QString, format);
    QFETCH(QString, box);
    TFormFixture fixture(false);
    TMainForm& form = fixture.Form();
    const QString full = name.trimmed().isEmpty() ? name : fixture.Path(name);
    form.OpenJournal(format == QStringLiteral("db") ? name : full, format);
    QCOMPARE(fixture.Boxes().Calls.size(), 1);
    QVERIFY2(fixture.Boxes().Calls[0].Text.startsWith(box),
             qPrintable(fixture.Boxes().Calls[0].Text));
    QCOMPARE(form.JournalPage().Lines().rowCount(), 0);
}

void TJournalPageTest::TableJournalShowsTheGridWithItsFilter() {
    TFormFixture fixture;
    TMainForm& form = fixture.Form();
    form.Editor().setText(QStringLiteral(
        "CREATE TABLE qm_journal (timestamp DATE, owner VARCHAR2(30), object_name "
        "VARCHAR2(30),\n  command VARCHAR2(200), username VARCHAR2(30), filename "
        "VARCHAR2(200));\n"
        "INSERT INTO qm_journal VALUES (SYSDATE, 'SCOTT', 'EMP', 'ALTER TABLE emp', 'SCOTT', "
        "'a.sql');\n"
        "INSERT INTO qm_journal VALUES (SYSDATE - 30, 'HR', 'DEPT', 'DROP TABLE dept', 'HR', "
        "'b.sql');\n"
        "COMMIT;\n"));
    form.Actions().actRun->trigger();
    fixture.Boxes().Calls.clear();
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    // The time condition on today only.
    TVlSQLFilter& filter = form.Dm().sqlfLog();
    filter.TimeCondition().SetFieldName(JournalTimeField);
    filter.TimeCondition().SetActive(true);
    form.OpenJournal(QStringLiteral("quillmark.qm_journal"), QStringLiteral("db"));
    QVERIFY2(fixture.Boxes().Calls.isEmpty(), qPrintable(fixture.Boxes().Calls.value(0).Text));
    TJournalPage& page = form.JournalPage();
    QVERIFY(page.Grid().isVisibleTo(&page));
    QVERIFY(!page.List().isVisibleTo(&page));
    QCOMPARE(page.Grid().model()->rowCount(), 1);
    QCOMPARE(page.Grid().model()->index(0, 1).data().toString(), QStringLiteral("SCOTT"));
    QCOMPARE(page.RowCount().text(), QStringLiteral("Строк: 1"));
    QCOMPARE(page.Filter().text(), QStringLiteral("Фильтр: Вкл."));
    QCOMPARE(page.Name().text(), QStringLiteral("Журнал: quillmark.qm_journal"));
    const TJournalPageActions& actions = page.Actions();
    QVERIFY(actions.actLogRefresh->isEnabled());
    QVERIFY(actions.actLogTimeFilter->isEnabled());
    QVERIFY(actions.actLogSimpleFilter->isEnabled());
    QVERIFY(!actions.actLogDisableSimpleFilter->isEnabled());

    // The time condition off: both rows after a refresh.
    filter.TimeCondition().SetActive(false);
    actions.actLogRefresh->trigger();
    QCOMPARE(page.Grid().model()->rowCount(), 2);
    QCOMPARE(page.RowCount().text(), QStringLiteral("Строк: 2"));
    QCOMPARE(page.Filter().text(), QStringLiteral("Фильтр: Выкл."));

    // A simple condition on; F8 in the grid switches it off and rereads.
    filter.SimpleCondition().SetFieldName("OWNER");
    filter.SimpleCondition().SetValue("HR");
    filter.SimpleCondition().SetActive(true);
    actions.actLogRefresh->trigger();
    QCOMPARE(page.Grid().model()->rowCount(), 1);
    QCOMPARE(page.Filter().text(), QStringLiteral("Фильтр: Вкл."));
    QVERIFY(actions.actLogDisableSimpleFilter->isEnabled());
    form.Pages().setCurrentWidget(form.Pages().widget(5));
    page.Grid().setFocus();
    QTest::keyClick(&page.Grid(), Qt::Key_F8);
    QVERIFY(!filter.SimpleCondition().Active());
    QCOMPARE(page.Grid().model()->rowCount(), 2);
    QCOMPARE(page.Filter().text(), QStringLiteral("Фильтр: Выкл."));
    QVERIFY(!actions.actLogDisableSimpleFilter->isEnabled());
}

}  // namespace quillmark::gui::test
