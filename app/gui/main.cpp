// quillmark: the desktop program. Settings and window state live in the
// program's settings store. Arguments: the logon (USER/PASSWORD@DATABASE,
// USER@DATABASE or USER), then a script file to open.
#include <QApplication>
#include <QMessageBox>
#include <QStringList>
#include <exception>
#include <memory>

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
    const QString logon = arguments.size() > 1 ? arguments.at(1) : QString();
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
    if (!form.LogOnAtStart(logon)) {
        return 0;
    }
    if (arguments.size() > 2) {
        form.OpenFile(arguments.at(2));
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
