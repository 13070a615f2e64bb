#pragma once

#include <QObject>

namespace quillmark::gui::test {

class TSelectLogDialogTest : public QObject {
    Q_OBJECT

private slots:
    void OpensWithNothingChosen();
    void OpenNeedsAFormatAndAName_data();
    void OpenNeedsAFormatAndAName();
    void ChoosingAFormatClearsTheName();
    void CurrentLogIsPutInAndTakenBack_data();
    void CurrentLogIsPutInAndTakenBack();
    void BrowseAsksForTheSelectedFormat();
};

}  // namespace quillmark::gui::test
