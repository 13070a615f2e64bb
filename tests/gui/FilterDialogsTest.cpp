// The time and simple filter dialogs: what they show at opening, their
// enable rules, the quick selection and what they hand back.
#include "tests/gui/FilterDialogsTest.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimeEdit>

#include "app/gui/FilterDialogs.h"
#include "app/gui/GuiText.h"

namespace quillmark::gui::test {
namespace {

using namespace std::chrono;

// Builds a local date-time from calendar fields. The date becomes local_days (midnight of that
// day) and the time parts are added as durations, so At(2026, 12, 14, 8, 15, 30) is 14 December
// 2026 08:15:30 and the defaults give midnight.
TVlDateTime At(int y, unsigned m, unsigned d, int hour = 0, int minute = 0, int second = 0) {
    return TVlDateTime(local_days(year_month_day(year(y), month(m), day(d)))) + hours(hour) +
           minutes(minute) + seconds(second);
}

// Takes the UTF-8 literal through QString and ToCore, so Cyrillic titles written in this source
// compare equal to what the dialogs hand back.
std::string Core(const char* text) {
    return ToCore(QString::fromUtf8(text));
}

// The baseline choice for the time dialog: begin 14 December 08:15:30, end 15 December 18:00:05,
// and a single field title that is selected. NotEndTime and Disabled keep the type's defaults,
// which TimeDialogShowsTheChoice expects to show as unchecked.
TTimeFilterChoice JournalTimeChoice() {
    TTimeFilterChoice choice;
    choice.Begin = At(2026, 12, 14, 8, 15, 30);
    choice.End = At(2026, 12, 15, 18, 0, 5);
    choice.FieldTitles = {Core("Время")};
    choice.FieldIndex = 0;
    return choice;
}

// A Wednesday.
constexpr year_month_day kToday = 2026y / 12 / 16;

// Three columns, each with a title, a database column name and a flag that only the first sets;
// SimpleDialogPreselects picks them by index 0 to 2, so their order matters.
TFilterColumns JournalColumns() {
    return {{Core("Время"), "TIMESTAMP", true},
            {Core("Владелец"), "OWNER", false},
            {Core("Объект"), "OBJECT_NAME", false}};
}

}  // namespace

// The begin and end values are split into separate date and time editors. The quick selection
// offers four items but starts with none chosen (-1), and Apply is the default button.
void TFilterDialogsTest::TimeDialogShowsTheChoice() {
    TTimeFilterDialog dialog(JournalTimeChoice(), kToday);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Временной фильтр"));
    QCOMPARE(dialog.BeginDate().date(), QDate(2026, 12, 14));
    QCOMPARE(dialog.BeginTime().time(), QTime(8, 15, 30));
    QCOMPARE(dialog.EndDate().date(), QDate(2026, 12, 15));
    QCOMPARE(dialog.EndTime().time(), QTime(18, 0, 5));
    QCOMPARE(dialog.QuickSelect().currentIndex(), -1);
    QCOMPARE(dialog.QuickSelect().count(), 4);
    QCOMPARE(dialog.Field().currentText(), QStringLiteral("Время"));
    QVERIFY(!dialog.NotEndDate().isChecked());
    QVERIFY(!dialog.DisableFilter().isChecked());
    QVERIFY(dialog.Apply().isDefault());
}

// Each row gives the two check box states, the selected field, and the expected enabled state of
// the begin controls, the end controls and Apply. "Filter off" disables begin and end whatever "no
// end" says. "No end date" disables only the end. A missing date column disables only Apply.
void TFilterDialogsTest::TimeDialogEnableRules_data() {
    QTest::addColumn<bool>("notEnd");
    QTest::addColumn<bool>("disabled");
    QTest::addColumn<int>("fieldIndex");
    QTest::addColumn<bool>("beginEnabled");
    QTest::addColumn<bool>("endEnabled");
    QTest::addColumn<bool>("applyEnabled");
    QTest::newRow("all on") << false << false << 0 << true << true << true;
    QTest::newRow("no end date") << true << false << 0 << true << false << true;
    QTest::newRow("filter off") << false << true << 0 << false << false << true;
    QTest::newRow("filter off, no end") << true << true << 0 << false << false << true;
    QTest::newRow("no date column") << false << false << -1 << true << true << false;
}

void TFilterDialogsTest::TimeDialogEnableRules() {
    QFETCH(bool, notEnd);
    QFETCH(bool, disabled);
    QFETCH(int, fieldIndex);
    QFETCH(bool, beginEnabled);
    QFETCH(bool, endEnabled);
    QFETCH(bool, applyEnabled);
    TTimeFilterChoice choice = JournalTimeChoice();
    choice.NotEndTime = notEnd;
    choice.Disabled = disabled;
    // An index of -1 must come with an empty title list, so the titles are cleared to keep the two
    // consistent.
    if (fieldIndex < 0) {
        choice.FieldTitles.clear();
    }
    choice.FieldIndex = fieldIndex;
    TTimeFilterDialog dialog(choice, kToday);
    QCOMPARE(dialog.NotEndDate().isChecked(), notEnd);
    QCOMPARE(dialog.DisableFilter().isChecked(), disabled);
    QCOMPARE(dialog.BeginDate().isEnabled(), beginEnabled);
    QCOMPARE(dialog.BeginTime().isEnabled(), beginEnabled);
    QCOMPARE(dialog.QuickSelect().isEnabled(), beginEnabled);
    QCOMPARE(dialog.Field().isEnabled(), beginEnabled);
    QCOMPARE(dialog.EndDate().isEnabled(), endEnabled);
    QCOMPARE(dialog.EndTime().isEnabled(), endEnabled);
    QCOMPARE(dialog.Apply().isEnabled(), applyEnabled);
    // The check boxes stay usable whatever they say.
    QVERIFY(dialog.NotEndDate().isEnabled());
    QVERIFY(dialog.DisableFilter().isEnabled());
}

void TFilterDialogsTest::SwitchingTheFilterBackOnEnablesTheEnd() {
    TTimeFilterChoice choice = JournalTimeChoice();
    choice.NotEndTime = true;
    choice.Disabled = true;
    TTimeFilterDialog dialog(choice, kToday);
    // Switching the filter back on enables the end editors too, even though "no end date" is still
    // checked.
    dialog.DisableFilter().setChecked(false);
    QVERIFY(dialog.BeginDate().isEnabled());
    QVERIFY(dialog.EndDate().isEnabled());
    QVERIFY(dialog.EndTime().isEnabled());
    // "Нет конечной даты" governs the end again from its next change.
    dialog.NotEndDate().setChecked(false);
    // The box is unchecked and then checked again because setChecked on a box that already has
    // that state emits no change signal, and the dialog would never react.
    dialog.NotEndDate().setChecked(true);
    QVERIFY(!dialog.EndDate().isEnabled());
}

// Each row gives the quick-selection item, the day taken as today, and the begin date it must
// produce. The two week rows show the week starting on Monday: Wednesday 16 and Sunday 20 December
// both give Monday 14. The last row crosses a month end, 1 March 2026 to 28 February, since 2026
// is not a leap year.
void TFilterDialogsTest::QuickSelectSetsTheRange_data() {
    QTest::addColumn<int>("item");
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QDate>("begin");
    QTest::newRow("today") << 0 << QDate(2026, 12, 16) << QDate(2026, 12, 16);
    QTest::newRow("since yesterday") << 1 << QDate(2026, 12, 16) << QDate(2026, 12, 15);
    QTest::newRow("week, Wednesday") << 2 << QDate(2026, 12, 16) << QDate(2026, 12, 14);
    QTest::newRow("week, Sunday") << 2 << QDate(2026, 12, 20) << QDate(2026, 12, 14);
    QTest::newRow("month") << 3 << QDate(2026, 12, 16) << QDate(2026, 12, 1);
    QTest::newRow("yesterday on 1 March") << 1 << QDate(2026, 3, 1) << QDate(2026, 2, 28);
}

void TFilterDialogsTest::QuickSelectSetsTheRange() {
    QFETCH(int, item);
    QFETCH(QDate, today);
    QFETCH(QDate, begin);
    TTimeFilterChoice choice = JournalTimeChoice();
    choice.NotEndTime = true;
    // Converts the QDate to a chrono year_month_day for the dialog; QDate::month and QDate::day
    // return int, hence the casts.
    const year_month_day day{year(today.year()), month(unsigned(today.month())),
                             std::chrono::day(unsigned(today.day()))};
    TTimeFilterDialog dialog(choice, day);
    // Key clicks only reach a shown window, so the test waits until the dialog is exposed before
    // giving the quick selection focus.
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    dialog.QuickSelect().setFocus();
    // The combo starts at -1, so it takes item + 1 presses of Down to reach the item: for item 2
    // that is three presses, -1 to 0 to 1 to 2.
    for (int i = 0; i <= item; ++i) {
        QTest::keyClick(&dialog.QuickSelect(), Qt::Key_Down);
    }
    QCOMPARE(dialog.QuickSelect().currentIndex(), item);
    QCOMPARE(dialog.BeginDate().date(), begin);
    QCOMPARE(dialog.BeginTime().time(), QTime(0, 0, 0));
    QCOMPARE(dialog.EndDate().date(), today);
    // The end time is compared as text so that only hours, minutes and seconds count, whatever
    // finer part the dialog sets.
    QCOMPARE(dialog.EndTime().time().toString(QStringLiteral("HH:mm:ss")),
             QStringLiteral("23:59:59"));
    // The check boxes are not the quick selection's business.
    QVERIFY(dialog.NotEndDate().isChecked());
    QVERIFY(!dialog.DisableFilter().isChecked());
}

void TFilterDialogsTest::EditingADateClearsTheQuickSelection() {
    TTimeFilterDialog dialog(JournalTimeChoice(), kToday);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // "Сегодняшний день" sets the begin to 00:00:00 and the end to
    // 23:59:59: the begin steps up, the end down.
    const std::pair<QWidget*, Qt::Key> edits[] = {
        {&dialog.BeginDate(), Qt::Key_Up},
        {&dialog.BeginTime(), Qt::Key_Up},
        {&dialog.EndDate(), Qt::Key_Down},
        {&dialog.EndTime(), Qt::Key_Down},
    };
    // For each editor the quick selection is first set to "today" (item 0) from an empty state.
    // Then one step on that editor must clear the selection back to -1.
    for (const auto& [edit, key] : edits) {
        dialog.QuickSelect().setFocus();
        dialog.QuickSelect().setCurrentIndex(-1);
        QTest::keyClick(&dialog.QuickSelect(), Qt::Key_Down);
        QCOMPARE(dialog.QuickSelect().currentIndex(), 0);
        edit->setFocus();
        QTest::keyClick(edit, key);
        // The editor's object name is printed on failure so the report shows which editor kept the
        // selection.
        QVERIFY2(dialog.QuickSelect().currentIndex() == -1, qPrintable(edit->objectName()));
    }
}

void TFilterDialogsTest::TimeDialogHandsBackWhatWasSet() {
    TTimeFilterDialog dialog(JournalTimeChoice(), kToday);
    dialog.BeginDate().setDate(QDate(2026, 11, 30));
    dialog.BeginTime().setTime(QTime(6, 7, 8));
    dialog.NotEndDate().setChecked(true);
    dialog.DisableFilter().setChecked(true);
    // Only the begin and the two check boxes were touched. The end comes back as it went in even
    // though "no end date" is checked, and the field list is passed through unchanged.
    const TTimeFilterChoice choice = dialog.Choice();
    QCOMPARE(choice.Begin == At(2026, 11, 30, 6, 7, 8), true);
    QCOMPARE(choice.End == At(2026, 12, 15, 18, 0, 5), true);
    QVERIFY(choice.NotEndTime);
    QVERIFY(choice.Disabled);
    QCOMPARE(choice.FieldIndex, 0);
    QCOMPARE(choice.FieldTitles.size(), std::size_t{1});
}

// Each row gives the clicked column, whether the cell has a value, the text that value carries,
// and the field title that must be preselected. "Null cell" and "empty text cell" both expect an
// empty value but differ in hasValue.
void TFilterDialogsTest::SimpleDialogPreselects_data() {
    QTest::addColumn<int>("column");
    QTest::addColumn<bool>("hasValue");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("field");
    QTest::newRow("owner cell") << 1 << true << "SCOTT"
                                << "Владелец";
    QTest::newRow("null cell") << 2 << false << ""
                               << "Объект";
    QTest::newRow("empty text cell") << 0 << true << ""
                                     << "Время";
}

void TFilterDialogsTest::SimpleDialogPreselects() {
    QFETCH(int, column);
    QFETCH(bool, hasValue);
    QFETCH(QString, value);
    QFETCH(QString, field);
    // A cell without a value is modelled as nullopt, the "null cell" case. An empty string stays a
    // present value.
    const std::optional<std::string> cell =
        hasValue ? std::optional<std::string>(ToCore(value)) : std::nullopt;
    // ReadSimpleFilter turns the columns, the clicked column index and that cell into the dialog's
    // initial choice.
    TSimpleFilterDialog dialog(ReadSimpleFilter(JournalColumns(), column, cell));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Простой фильтр"));
    QCOMPARE(dialog.Field().count(), 3);
    QCOMPARE(dialog.Field().currentText(), field);
    QCOMPARE(dialog.Value().currentText(), value);
    // The value is only edit text; the combo has no list items.
    QCOMPARE(dialog.Value().count(), 0);
    QVERIFY(!dialog.DisableFilter().isChecked());
    // Focus may land on the editable combo or on its inner line edit, so either one counts.
    QVERIFY(dialog.Value().hasFocus() || dialog.Value().lineEdit()->hasFocus());
    const TSimpleFilterChoice choice = dialog.Choice();
    // Choice returns the preselected column index and value unchanged.
    QCOMPARE(choice.FieldIndex, column);
    QCOMPARE(FromCore(choice.Value), value);
}

// Switching the filter off disables the field and value controls but keeps the typed value in the
// choice. Switching it on again enables them and clears Disabled.
void TFilterDialogsTest::SimpleDialogSwitchOffDisablesFieldAndValue() {
    TSimpleFilterDialog dialog(ReadSimpleFilter(JournalColumns(), 1, std::string("SCOTT")));
    dialog.Value().setEditText(QStringLiteral("SC_T%"));
    dialog.DisableFilter().setChecked(true);
    QVERIFY(!dialog.Field().isEnabled());
    QVERIFY(!dialog.Value().isEnabled());
    TSimpleFilterChoice choice = dialog.Choice();
    QVERIFY(choice.Disabled);
    QCOMPARE(QString::fromStdString(choice.Value), QStringLiteral("SC_T%"));
    dialog.DisableFilter().setChecked(false);
    QVERIFY(dialog.Field().isEnabled());
    QVERIFY(dialog.Value().isEnabled());
    QVERIFY(!dialog.Choice().Disabled);
}

}  // namespace quillmark::gui::test
