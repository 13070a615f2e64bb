/*
 * Declares the Qt Test slots for the preferences dialog. QTest runs each private slot as one test
 * case. Each *_data slot supplies the rows that QTest feeds to the slot of the same name without
 * the suffix.
 */
#pragma once

#include <QObject>

namespace quillmark::gui::test {

class TPreferencesDialogTest : public QObject {
    Q_OBJECT

private slots:
    void EnableRules_data();
    void EnableRules();
    void FormatChoicePreparesTheNameButton_data();
    void FormatChoicePreparesTheNameButton();
    void UntouchedOkWritesNothing();
    void ApplyThenCancelKeepsTheAppliedValues();
    void OkFromTheMainWindowReachesTheScript();
    void RelativeNamesShowTheirFullPathsAndATableItsNote();
    void AnUnwritableJournalIsRefusedAndNothingApplied();
    void CriticalObjectsComeBackThroughTheCloseBox();
    void CriticalObjectsListEditing();
    void EveryTabFitsAndTheActiveOneIsBold();
};

}  // namespace quillmark::gui::test
