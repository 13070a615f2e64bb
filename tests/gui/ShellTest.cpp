// The presentation shell: help (F1, Ctrl+F1, the pages' links), the site
// link, the About box and the skins.
#include "tests/gui/ShellTest.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QRegularExpression>
#include <QSet>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>

#include "app/HelpTopics.h"
#include "app/gui/MainForm.h"
#include "app/gui/ScriptEditor.h"
#include "shell/AboutBox.h"
#include "shell/HelpWindow.h"
#include "shell/ShellConfig.h"
#include "shell/Skins.h"
#include "tests/gui/FormFixture.h"

namespace quillmark::gui::test {

namespace {

// Reads the whole file as UTF-8. A file that cannot be opened gives an empty string, so callers
// treat an unreadable page the same way as a missing one.
QString ReadText(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QString::fromUtf8(file.readAll());
}

// The anchors ("name" attributes) of a page.
QSet<QString> Anchors(const QString& html) {
    // Only a double-quoted name attribute that directly follows "<a" and whitespace is captured.
    // Anchors written in any other form are not seen here.
    static const QRegularExpression name(QStringLiteral("<a\\s+name=\"([^\"]+)\""));
    QSet<QString> anchors;
    for (const QRegularExpressionMatch& match : name.globalMatch(html)) {
        anchors.insert(match.captured(1));
    }
    return anchors;
}

// Why Entry ("page.html#anchor", "#anchor" within From) does not lead to a
// page and anchor of Folder; empty when it does.
QString Unresolved(const QDir& folder, const QString& from, const QString& entry) {
    // A leading '#' points into From itself. Otherwise the page is the part before the '#', or the
    // whole entry when there is no '#'. For example, "sqlplus.html#describe" gives sqlplus.html
    // and describe, and "#top" seen from index.html gives index.html and top.
    const qsizetype hash = entry.indexOf(QLatin1Char('#'));
    const QString page = hash == 0 ? from : entry.left(hash < 0 ? entry.size() : hash);
    const QString html = ReadText(folder.filePath(page));
    // An empty page counts as missing, just like one that cannot be read.
    if (html.isEmpty()) {
        return QStringLiteral("%1 -> %2: no page").arg(from, entry);
    }
    // Without a '#' only the page has to exist. With one, the text after it must be among the
    // page's captured anchors.
    if (hash >= 0 && !Anchors(html).contains(entry.mid(hash + 1))) {
        return QStringLiteral("%1 -> %2: no anchor").arg(from, entry);
    }
    return {};
}

}  // namespace

void TShellTest::F1OpensTheContents() {
    TFormFixture fixture(false);
    TMainForm& form = fixture.Form();
    form.show();
    // Key clicks are sent only once the form is actually exposed on screen.
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // No help window exists before F1. The fixture's Boxes must record no message box while the
    // help opens.
    QCOMPARE(form.HelpWindow(), nullptr);
    form.Editor().setFocus();
    QTest::keyClick(&form.Editor(), Qt::Key_F1);
    QVERIFY(form.HelpWindow() != nullptr);
    QVERIFY(form.HelpWindow()->isVisible());
    QCOMPARE(form.HelpWindow()->Page(), QStringLiteral("index.html"));
    QVERIFY(form.HelpWindow()->Browser().toPlainText().contains(QStringLiteral("Содержание")));
    QVERIFY(fixture.Boxes().Calls.isEmpty());
}

void TShellTest::CtrlF1OpensTheEntryOfTheWordUnderTheCaret_data() {
    // Each row holds a CRLF script, a zero-based caret line and column, and the page and anchor
    // that Ctrl+F1 must open.
    QTest::addColumn<QString>("script");
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("anchor");
    const QString script = QStringLiteral(
        "set serveroutput on\r\n"
        "DESC employees\r\n"
        "@@v2_email.sql\r\n"
        "begin\r\n"
        "  null;\r\n"
        "end;\r\n"
        "/\r\n");
    QTest::newRow("SET option") << script << 0 << 8 << "sqlplus.html"
                                << "set-serveroutput";
    QTest::newRow("short command") << script << 1 << 2 << "sqlplus.html"
                                   << "describe";
    QTest::newRow("after the word") << script << 1 << 4 << "sqlplus.html"
                                    << "describe";
    // Column 0 sits on the "@@" of the nested script call.
    QTest::newRow("script call") << script << 2 << 0 << "sqlplus.html"
                                 << "run-script";
    QTest::newRow("PL/SQL block") << script << 3 << 3 << "language.html"
                                  << "plsql-block";
    // Column 9 falls inside "employees", which has no entry. The help then opens on the contents
    // page with an empty anchor.
    QTest::newRow("no entry") << script << 1 << 9 << "index.html"
                              << "";
}

void TShellTest::CtrlF1OpensTheEntryOfTheWordUnderTheCaret() {
    QFETCH(QString, script);
    QFETCH(int, line);
    QFETCH(int, column);
    QFETCH(QString, page);
    QFETCH(QString, anchor);
    TFormFixture fixture(false);
    TMainForm& form = fixture.Form();
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // The text is loaded before the caret is placed, because the position refers to the loaded
    // lines.
    form.Editor().LoadText(script);
    form.Editor().setFocus();
    form.Editor().setCursorPosition(line, column);
    QTest::keyClick(&form.Editor(), Qt::Key_F1, Qt::ControlModifier);
    QVERIFY(form.HelpWindow() != nullptr);
    QVERIFY(form.HelpWindow()->isVisible());
    QCOMPARE(form.HelpWindow()->Page(), page);
    QCOMPARE(form.HelpWindow()->Anchor(), anchor);
}

void TShellTest::EveryHelpLinkAndEntryResolves() {
    const QString directory = shell::HelpDirectory();
    QVERIFY2(!directory.isEmpty(), "no help folder beside the test program");
    const QDir folder(directory);
    // The contents page must exist, because the reach check below seeds from it.
    const QStringList pages = folder.entryList({QStringLiteral("*.html")}, QDir::Files);
    QVERIFY(pages.contains(QStringLiteral("index.html")));
    static const QRegularExpression link(QStringLiteral("href=\"([^\"]+)\""));
    QStringList problems;
    // index.html counts as reached without any link pointing to it, since the help opens there.
    QSet<QString> reached{QStringLiteral("index.html")};
    for (const QString& page : pages) {
        for (const QRegularExpressionMatch& match :
             link.globalMatch(ReadText(folder.filePath(page)))) {
            const QString entry = match.captured(1);
            // A link to an outside address fails at once, naming the page and the link.
            QVERIFY2(!entry.contains(QStringLiteral("://")), qPrintable(page + ": " + entry));
            if (const QString problem = Unresolved(folder, page, entry); !problem.isEmpty()) {
                problems.append(problem);
            }
            // A bare "#anchor" reaches the page it sits on. Any other link reaches the part before
            // its first '#'.
            reached.insert(entry.section(QLatin1Char('#'), 0, 0).isEmpty()
                               ? page
                               : entry.section(QLatin1Char('#'), 0, 0));
        }
    }
    // Every entry of the editor's context help, and so every SQL*Plus command.
    for (const std::string& topic : HelpTopics()) {
        if (const QString problem =
                Unresolved(folder, QStringLiteral("context help"), QString::fromStdString(topic));
            !problem.isEmpty()) {
            problems.append(problem);
        }
    }
    // Kinds 1 to 24 must each map to a topic. Kinds 25 to 999 are only called, and an empty topic
    // for them is accepted.
    for (int kind = 1; kind <= 999; ++kind) {
        const std::string topic = HelpTopicForKind(kind);
        QVERIFY2(kind > 24 || !topic.empty(), qPrintable(QString::number(kind)));
    }
    // All resolution problems are reported together, one per line, before the check that every
    // page is reached.
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    // No page is left out of the links.
    for (const QString& page : pages) {
        QVERIFY2(reached.contains(page), qPrintable(page));
    }
}

void TShellTest::SiteLinkWithoutAnAddressOpensTheHelp() {
    // This case runs only when the build has an empty site address; the site action must then fall
    // back to the help contents.
    if (QString::fromUtf8(shell::config::kSiteUrl).isEmpty() == false) {
        QSKIP("built with a site address");
    }
    TFormFixture fixture(false);
    TMainForm& form = fixture.Form();
    form.Actions().actSite->trigger();
    QVERIFY(form.HelpWindow() != nullptr);
    QCOMPARE(form.HelpWindow()->Page(), QStringLiteral("index.html"));
}

void TShellTest::AboutShowsTheBuildVersion() {
    shell::TAboutBox about;
    QCOMPARE(about.windowTitle(), QStringLiteral("О программе"));
    // The version label is a fixed prefix followed by the build-time QM_PROJECT_VERSION macro.
    QCOMPARE(about.Version().text(),
             QStringLiteral("Версия ") + QStringLiteral(QM_PROJECT_VERSION));
}

void TShellTest::SkinStyleSheetIsAppliedOnlyFromAPlainName() {
    // The current style name is saved so it can be restored at the end, because the last case
    // switches the whole application to fusion.
    const QString style = QApplication::style()->name();
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString sheet = QStringLiteral("QLabel { color: #123456; }");
    QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("Skins")));
    const QString skins = folder.filePath(QStringLiteral("Skins"));
    // The same sheet is written to Skins/Steel.qss and to Outside.qss one level above it, so a
    // name that escapes the folder would find a real file.
    for (const QString& path :
         {skins + QStringLiteral("/Steel.qss"), folder.filePath(QStringLiteral("Outside.qss"))}) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(sheet.toUtf8());
    }
    // Only a plain name with a file in the skins folder applies. An unknown name, a name with
    // "..", and an empty name each leave the sheet empty, clearing what the case before applied.
    const struct {
        QString Name;
        bool Applied;
    } cases[] = {{QStringLiteral("Steel"), true},
                 {QStringLiteral("Web"), false},
                 {QStringLiteral("../Outside"), false},
                 {QString(), false}};
    for (const auto& c : cases) {
        shell::ApplySkin(skins, c.Name);
        QCOMPARE(qApp->styleSheet(), c.Applied ? sheet : QString());
    }
    // With no skins folder even a valid name applies no sheet, and the style becomes fusion.
    shell::ApplySkin({}, QStringLiteral("Steel"));
    QCOMPARE(qApp->styleSheet(), QString());
    QCOMPARE(QApplication::style()->name(), QStringLiteral("fusion"));
    // Restores the saved style so later tests run under it.
    QApplication::setStyle(style);
}

}  // namespace quillmark::gui::test
