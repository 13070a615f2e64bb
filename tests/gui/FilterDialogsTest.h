/*
 * Declares the Qt Test slots for the time and simple filter dialogs; QTest runs each slot once per
 * row its _data partner adds.
 */
#pragma once

#include <QObject>

namespace quillmark::gui::test {

class TFilterDialogsTest : public QObject {
    Q_OBJECT

private slots:
    void TimeDialogShowsTheChoice();
    void TimeDialogEnableRules_data();
    void TimeDialogEnableRules();
    void SwitchingTheFilterBackOnEnablesTheEnd();
    void QuickSelectSetsTheRange_data();
    void QuickSelectSetsTheRange();
    void EditingADateClearsTheQuickSelection();
    void TimeDialogHandsBackWhatWasSet();
    void SimpleDialogPreselects_data();
    void SimpleDialogPreselects();
    void SimpleDialogSwitchOffDisablesFieldAndValue();
};

}  // namespace quillmark::gui::test
