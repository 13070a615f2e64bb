// qm-gui-bench: how fast the desktop program shows what it has. On a fresh
// sandbox database in a temporary folder, offscreen:
//  1. a script printing 50,000 query rows is run in the window; timed from
//     the last piece the script printed to the "Вывод" page painted with the
//     caret at its end;
//  2. a 5 MB generated script is opened (loaded into the editor and
//     analysed by Refresh), beside the time `wc -l` takes to read the file;
//  3. an object grid over 100,000 rows: opened (the rows read at open are
//     counted), scrolled to its end as a user drags the scroll bar down, and
//     sorted by a click on "Объект" (the statement run again with its new
//     ORDER BY and the grid shown again);
//  4. the journal page: a text journal of 200,000 lines opened, timed until
//     the list is painted with its last line selected and in view; a table
//     journal of 100,000 rows opened with its time filter on, timed until
//     the grid is painted ("Строк:" counted by the server, rows fetched as
//     the grid scrolls).
// Each figure is the median of the given number of rounds (3 by default);
// a second argument "journal" times the journal page alone.
#include <QApplication>
#include <QElapsedTimer>
#include <QListView>
#include <QProcess>
#include <QTabWidget>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <vector>

#include "app/GridSort.h"
#include "app/JournalViewer.h"
#include "app/MainDM.h"
#include "app/gui/DataSetGrid.h"
#include "app/gui/FileChooser.h"
#include "app/gui/JournalPage.h"
#include "app/gui/MainForm.h"
#include "app/gui/MessageBoxes.h"
#include "app/gui/OutputView.h"
#include "app/gui/ScriptEditor.h"
#include "base/Cp1251.h"
#include "bench/ScriptGenerator.h"
#include "journal/TextJournal.h"
#include "journal/VlSQLFilter.h"
#include "oracle/OracleDataSet.h"
#include "oracle/SessionFactory.h"
#include "settings/Settings.h"

namespace {

using namespace quillmark;
using namespace quillmark::gui;

class TQuietBoxes : public TMessageBoxes {
public:
    void Error(QWidget*, const QString& title, const QString& text) override {
        std::fprintf(stderr, "error box: %s: %s\n", qPrintable(title), qPrintable(text));
    }
    void Warning(QWidget*, const QString&, const QString&) override {}
    void Message(QWidget*, const QString&, const QString&) override {}
    bool Question(QWidget*, const QString&, const QString&) override { return false; }
    TSaveAnswer AskSaveChanges(QWidget*, const QString&) override { return TSaveAnswer::Discard; }
};

class TNoChooser : public TFileChooser {
public:
    std::optional<QString> OpenScript(QWidget*, const QString&, int&) override { return {}; }
    std::optional<QString> SaveScriptAs(QWidget*, const QString&) override { return {}; }
};

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double Milliseconds(const QElapsedTimer& timer) {
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

struct TBench {
    QTemporaryDir Folder;
    TQuietBoxes Boxes;
    TNoChooser Chooser;
    TSettings Settings;
    std::unique_ptr<TMainForm> Form;

    TBench() {
        TMainFormOptions options;
        const std::string database =
            "SANDBOX:" + Folder.filePath(QStringLiteral("db")).toStdString();
        options.Session = CreateSession(database);
        options.Settings = &Settings;
        options.Chooser = &Chooser;
        options.Boxes = &Boxes;
        Form = std::make_unique<TMainForm>(std::move(options));
        Settings.SetMaxRowCount(1000000);
        Form->resize(1024, 700);
        Form->show();
        Form->LogOnAtStart(QString::fromStdString("quillmark/quillmark@" + database));
    }

    void Run(const QString& script) {
        Form->Editor().setText(script);
        Form->Actions().actRun->trigger();
    }
};

// From the last piece printed to the output page shown, in milliseconds.
double OutputPageShown(TBench& bench) {
    QElapsedTimer sinceLastPiece;
    bench.Form->Dm().Script().Output().AddObserver(
        [&sinceLastPiece](const TOutputPiece&) { sinceLastPiece.start(); });
    bench.Form->Pages().setCurrentIndex(0);
    bench.Run(QStringLiteral("select n, name from big;\n"));
    bench.Form->Pages().setCurrentIndex(1);
    bench.Form->OutputPage().repaint();
    QCoreApplication::processEvents();
    const double shown = Milliseconds(sinceLastPiece);
    const int blocks = bench.Form->OutputPage().document()->blockCount();
    if (blocks < 50000) {
        std::fprintf(stderr, "the output page holds only %d lines\n", blocks);
    }
    return shown;
}

double OpenAndRefresh(TBench& bench, const QString& path) {
    QElapsedTimer timer;
    timer.start();
    bench.Form->OpenFile(path);
    bench.Form->Editor().repaint();
    QCoreApplication::processEvents();
    return Milliseconds(timer);
}

double WcLines(const QString& path) {
    QElapsedTimer timer;
    timer.start();
    QProcess wc;
    wc.setStandardOutputFile(QProcess::nullDevice());
    wc.start(QStringLiteral("wc"), {QStringLiteral("-l"), path});
    wc.waitForFinished(-1);
    return Milliseconds(timer);
}

struct TGridTimes {
    double Open = 0;
    int RowsAtOpen = 0;
    double ScrollToEnd = 0;
    int RowsAtEnd = 0;
    double Sort = 0;
};

TGridTimes GridOf100000Rows(TBench& bench) {
    TOracleDataSet dataSet(&bench.Form->Dm().Session());
    dataSet.SetSQLLines(
        {"  SELECT owner, object_name, object_type, created, last_ddl_time, status ",
         "    FROM objs", "ORDER BY 1, 2, 3"});
    TDataSetGrid grid(QStringLiteral("dbgBench"), dataSet, ObjectGridColumns());
    grid.resize(900, 500);
    grid.show();
    TGridTimes times;
    QElapsedTimer timer;
    timer.start();
    dataSet.Open();
    grid.Reload();
    grid.repaint();
    times.Open = Milliseconds(timer);
    times.RowsAtOpen = grid.Model().rowCount();

    timer.start();
    while (grid.Model().canFetchMore({})) {
        grid.scrollToBottom();
        QCoreApplication::processEvents();
    }
    grid.repaint();
    times.ScrollToEnd = Milliseconds(timer);
    times.RowsAtEnd = grid.Model().rowCount();

    timer.start();
    SortDataSet(dataSet, "OBJECT_NAME", 2, grid.NextOrder(1));
    grid.SetSortMarker(1, TSortOrder::Descending);
    grid.Reload();
    grid.repaint();
    times.Sort = Milliseconds(timer);
    return times;
}

// A text journal of Lines lines, as the writer lays them out.
void WriteTextJournal(const QString& path, int lines) {
    std::ofstream out(path.toStdString(), std::ios::binary);
    TJournalRecord record{{2026, 12, 11, 22, 36, 59}, "HR", "", "", "SCOTT",
                          "/home/dba/deploy.sql"};
    for (int i = 0; i < lines; ++i) {
        record.ObjectName = "OBJECT_" + std::to_string(i);
        record.Command = "ALTER TABLE HR.OBJECT_" + std::to_string(i) + " ADD (X NUMBER);";
        out << TextJournalLine(record);
    }
}

struct TJournalTimes {
    double Open = 0;
    int Rows = 0;
    std::string RowCountText;
};

// From the open to the page painted; Visible: the list's last line is in view.
TJournalTimes OpenJournal(TBench& bench, const QString& name, const QString& format) {
    TJournalPage& page = bench.Form->JournalPage();
    QElapsedTimer timer;
    timer.start();
    bench.Form->OpenJournal(name, format);
    page.repaint();
    QCoreApplication::processEvents();
    TJournalTimes times;
    times.Open = Milliseconds(timer);
    if (format == QStringLiteral("db")) {
        times.Rows = page.Grid().Model().rowCount();
    } else {
        QListView& list = page.List();
        const QModelIndex last = list.model()->index(list.model()->rowCount() - 1, 0);
        times.Rows = list.model()->rowCount();
        if (list.currentIndex() != last ||
            !list.viewport()->rect().intersects(list.visualRect(last))) {
            std::fprintf(stderr, "the list does not show its last line\n");
        }
    }
    times.RowCountText = bench.Form->JournalViewer().State().RowCountText;
    return times;
}

// The journal page: a text journal of 200,000 lines and a table journal of
// 100,000 rows with its time filter on; the Open figures are medians.
std::pair<TJournalTimes, TJournalTimes> JournalPage(TBench& bench, int rounds) {
    bench.Form->Pages().setCurrentIndex(bench.Form->Pages().count() - 1);
    const QString textJournal = bench.Folder.filePath(QStringLiteral("journal.log"));
    WriteTextJournal(textJournal, 200000);
    std::vector<double> textOpen;
    TJournalTimes textTimes;
    for (int round = 0; round < rounds; ++round) {
        textTimes = OpenJournal(bench, textJournal, QStringLiteral("txt"));
        textOpen.push_back(textTimes.Open);
    }
    std::fprintf(stderr, "text journal opened: %.1f ms (median)\n", Median(textOpen));
    bench.Run(QStringLiteral(
        "create table journal (timestamp date, owner varchar2(30), object_name varchar2(128), "
        "command varchar2(61), username varchar2(30), filename varchar2(150));\n"
        "insert into journal select sysdate - level / 1440, 'HR', 'OBJECT_' || level, "
        "'ALTER TABLE HR.OBJECT_' || level || ' ADD (X NUMBER);', 'SCOTT', "
        "'/home/dba/deploy.sql' from dual connect by level <= 100000;\n"
        "commit;\n"));
    // The time filter on: the last 100 days, every row.
    TVlTimeCondition& time = bench.Form->Dm().sqlfLog().TimeCondition();
    time.SetFieldName("TIMESTAMP");
    time.SetBeginTime(LocalToday() - std::chrono::days(100));
    time.SetNotEndTime(true);
    time.SetActive(true);
    std::vector<double> tableOpen;
    TJournalTimes tableTimes;
    for (int round = 0; round < rounds; ++round) {
        tableTimes = OpenJournal(bench, QStringLiteral("JOURNAL"), QStringLiteral("db"));
        tableOpen.push_back(tableTimes.Open);
    }
    textTimes.Open = Median(textOpen);
    tableTimes.Open = Median(tableOpen);
    return {textTimes, tableTimes};
}

void PrintJournalTimes(const TJournalTimes& text, const TJournalTimes& table) {
    std::printf("text journal of %d lines opened, last line shown: %8.1f ms\n", text.Rows,
                text.Open);
    std::printf("table journal opened with its time filter (%d rows read, \"%s\"): %8.1f ms\n",
                table.Rows, Cp1251ToUtf8(table.RowCountText).c_str(), table.Open);
}

}  // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const bool journalOnly = argc > 2 && std::string(argv[2]) == "journal";
    TBench bench;
    if (journalOnly) {
        const auto [text, table] = JournalPage(bench, rounds);
        PrintJournalTimes(text, table);
        return 0;
    }
    bench.Run(
        QStringLiteral("create table big (n number, name varchar2(40));\n"
                       "insert into big select level, 'строка ' || level from dual "
                       "connect by level <= 50000;\n"
                       "commit;\n"));

    std::vector<double> output;
    for (int round = 0; round < rounds; ++round) {
        output.push_back(OutputPageShown(bench));
    }

    const QString path = bench.Folder.filePath(QStringLiteral("mixed5.sql"));
    {
        const std::string script = TScriptGenerator().MixedScript(5u << 20);
        std::ofstream(path.toStdString(), std::ios::binary) << script;
    }
    std::vector<double> open;
    std::vector<double> wc;
    for (int round = 0; round < rounds; ++round) {
        open.push_back(OpenAndRefresh(bench, path));
        wc.push_back(WcLines(path));
    }
    bench.Run(QStringLiteral(
        "create table objs (owner varchar2(30), object_name varchar2(128), "
        "object_type varchar2(23), created date, last_ddl_time date, status varchar2(7));\n"
        "insert into objs select 'SCHEMA_' || mod(level, 37), 'OBJECT_' || level, "
        "'PACKAGE BODY', sysdate - mod(level, 1000), sysdate - mod(level, 100), "
        "'VALID' from dual connect by level <= 100000;\n"
        "commit;\n"));
    std::vector<TGridTimes> grids;
    for (int round = 0; round < rounds; ++round) {
        grids.push_back(GridOf100000Rows(bench));
    }
    const auto median = [&grids](double TGridTimes::*field) {
        std::vector<double> values;
        for (const TGridTimes& times : grids) {
            values.push_back(times.*field);
        }
        return Median(values);
    };

    const auto [textTimes, tableTimes] = JournalPage(bench, rounds);

    std::printf("output page of 50,000 rows shown after the run: %8.1f ms\n", Median(output));
    std::printf("open a 5 MB script and Refresh:                 %8.1f ms\n", Median(open));
    std::printf("wc -l on the same file (process start included): %7.1f ms\n", Median(wc));
    std::printf("grid of 100,000 rows opened (%d rows read):     %8.1f ms\n", grids[0].RowsAtOpen,
                median(&TGridTimes::Open));
    std::printf("  scrolled to its end (%d rows):              %8.1f ms\n", grids[0].RowsAtEnd,
                median(&TGridTimes::ScrollToEnd));
    std::printf("  sorted by a title click:                       %8.1f ms\n",
                median(&TGridTimes::Sort));
    PrintJournalTimes(textTimes, tableTimes);
    return 0;
}
