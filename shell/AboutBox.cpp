#include "shell/AboutBox.h"

#include <QMessageBox>

namespace quillmark::shell {

QString ProgramVersion() {
    return QStringLiteral(QM_VERSION);
}

QString VersionText() {
    return QStringLiteral("Версия ") + ProgramVersion();
}

void ShowAboutBox(QWidget* parent) {
    QMessageBox box(parent);
    box.setWindowTitle(QStringLiteral("О программе"));
    box.setIconPixmap({});
    box.setText(QStringLiteral("<b>Quillmark for Oracle</b>"));
    box.setInformativeText(VersionText());
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
}

}  // namespace quillmark::shell
