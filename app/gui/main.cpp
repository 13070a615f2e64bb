// quillmark: the desktop program. Settings and window state live in the
// program's settings store; the optional argument is the logon
// (USER/PASSWORD@DATABASE, USER@DATABASE or USER).
#include <QApplication>
#include <QStringList>
#include <memory>

#include "app/Settings.h"
#include "app/gui/FileChooser.h"
#include "app/gui/MainForm.h"
#include "app/gui/MessageBoxes.h"
#include "app/qt/QtSettingsStore.h"
#include "engine/Cp1251.h"
#include "oracle/ConnectString.h"
#include "oracle/SessionFactory.h"

int main(int argc, char* argv[]) {
    using namespace quillmark;
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quillmark for Oracle"));
    QApplication::setStyle(QStringLiteral("Fusion"));

    gui::TDialogMessageBoxes boxes;
    gui::TDialogFileChooser chooser;
    TSettings settings;
    TQtSettingsStore store;
    gui::TMainFormOptions options;
    const QStringList arguments = QApplication::arguments();
    const QString logon = arguments.size() > 1 ? arguments.at(1) : QString();
    const std::string database = SplitConnectString(Utf8ToCp1251(logon.toStdString())).Database;
    options.Session = CreateSession(database.empty() ? kDefaultDatabase : database);
    options.Settings = &settings;
    options.Store = &store;
    options.Chooser = &chooser;
    options.Boxes = &boxes;
    gui::TMainForm form(std::move(options));
    form.show();
    if (!form.LogOnAtStart(logon)) {
        return 0;
    }
    if (arguments.size() > 2) {
        form.OpenFile(arguments.at(2));
    }
    return QApplication::exec();
}
