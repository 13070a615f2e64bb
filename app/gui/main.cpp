// quillmark: the desktop program. Settings and window state live in the
// program's settings store. Arguments: the logon (USER/PASSWORD@DATABASE,
// USER@DATABASE or USER), a script file to open, or both in that order.
#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QStringList>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "app/ProgramArguments.h"
#include "app/gui/FileChooser.h"
#include "app/gui/GuiText.h"
#include "app/gui/MainForm.h"
#include "app/gui/MessageBoxes.h"
#include "oracle/SessionFactory.h"
#include "settings/Settings.h"
#include "settings/qt/QtSettingsStore.h"
#include "shell/Skins.h"

namespace {

int RunProgram(const QStringList& arguments) {
    using namespace quillmark;
    gui::TDialogMessageBoxes boxes;
    gui::TDialogFileChooser chooser;
    TSettings settings;
    TQtSettingsStore store;
    std::vector<std::string> given;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        given.push_back(arguments.at(i).toStdString());
    }
    const TProgramArguments split = SplitProgramArguments(given, [](const std::string& name) {
        return QFileInfo(QString::fromStdString(name)).isFile();
    });
    gui::TMainFormOptions options;
    // The sandbox or the Oracle client, by the database of each logon.
    options.Session = CreateSwitchingSession();
    options.Settings = &settings;
    options.Store = &store;
    options.Chooser = &chooser;
    options.Boxes = &boxes;
    gui::TMainForm form(std::move(options));
    shell::ApplySkin(shell::SkinDirectory(), gui::FromCore(form.SkinName()));
    form.show();
    if (!form.LogOnAtStart(QString::fromStdString(split.Logon))) {
        return 0;
    }
    if (!split.ScriptFile.empty()) {
        form.OpenFile(QString::fromStdString(split.ScriptFile));
    }
    return QApplication::exec();
}

}  // namespace

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quillmark for Oracle"));
    QApplication::setStyle(QStringLiteral("Fusion"));
    try {
        return RunProgram(QApplication::arguments());
    } catch (const std::exception& error) {
        QMessageBox::critical(nullptr, QStringLiteral("Quillmark for Oracle"),
                              quillmark::gui::FromCore(error.what()));
        return 1;
    }
}
