/*
 * Declares the QObject whose private slots Qt Test runs as the shell's cases; the _data slot feeds
 * the Ctrl+F1 case its rows.
 */
#pragma once

#include <QObject>

namespace quillmark::gui::test {

class TShellTest : public QObject {
    Q_OBJECT

private slots:
    void F1OpensTheContents();
    void CtrlF1OpensTheEntryOfTheWordUnderTheCaret_data();
    void CtrlF1OpensTheEntryOfTheWordUnderTheCaret();
    void EveryHelpLinkAndEntryResolves();
    void SiteLinkWithoutAnAddressOpensTheHelp();
    void AboutShowsTheBuildVersion();
    void SkinStyleSheetIsAppliedOnlyFromAPlainName();
};

}  // namespace quillmark::gui::test
