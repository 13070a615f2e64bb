/*
 * Declares the Qt Test slots for the file commands: opening, saving as, new text, reopening, the
 * recent list, unsaved-text prompts, refused or converted encodings, dropped files and files
 * changed on disk; QTest runs each slot once per row of its _data partner.
 */
#pragma once

#include <QObject>

namespace quillmark::gui::test {

class TFileCommandsTest : public QObject {
    Q_OBJECT

private slots:
    void OpenLoadsWindows1251AndTitlesTheWindow();
    void SaveAsWritesTheSameBytesBack();
    void NewGivesAnUntitledText();
    void ReopenMarksTheTextModified();
    void AFailedReopenChangesNothing();
    void RecentList_data();
    void RecentList();
    void UnsavedTextIsAskedAbout_data();
    void UnsavedTextIsAskedAbout();
    void TextWindows1251LacksIsRefused();
    void Utf8FileOpensConvertedAndIsSavedAsUtf8();
    void Utf8FileWithACharacterWindows1251LacksOpensForViewing();
    void DroppedFilesOpenTheFirstAndListTheOthers_data();
    void DroppedFilesOpenTheFirstAndListTheOthers();
    void FileChangedOnDiskIsReadAgainOrAskedAbout();
};

}  // namespace quillmark::gui::test
