/*
 * Declares a QObject test class whose private slots QTest runs as cases; a slot ending in _data
 * supplies the rows for its same-named partner slot.
 */
#pragma once

#include <QObject>

namespace quillmark::gui::test {

class TJournalPageTest : public QObject {
    Q_OBJECT

private slots:
    void TextJournalListsItsLinesAndSelectsTheLast();
    void FileJournalErrors_data();
    void FileJournalErrors();
    void TableJournalShowsTheGridWithItsFilter();
    void RunsJournalledShownFilteredAndRefreshedAfterASecondRun_data();
    void RunsJournalledShownFilteredAndRefreshedAfterASecondRun();
    void SimpleFilterWithoutAFieldIsRefused();
};

}  // namespace quillmark::gui::test
