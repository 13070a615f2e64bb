#include "shell/Skins.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStyle>

namespace quillmark::shell {

QString SkinDirectory() {
    const QDir program(QCoreApplication::applicationDirPath());
    for (const QString& folder :
         {QStringLiteral("Skins"), QStringLiteral("../share/quillmark/Skins")}) {
        if (program.exists(folder)) {
            return QDir::cleanPath(program.filePath(folder));
        }
    }
    return {};
}

QString SkinFile(const QString& directory, const QString& skinName) {
    // The name comes from the settings: it must not lead out of the folder.
    static const QRegularExpression plainName(QStringLiteral("^[\\w \\-][\\w .\\-]*$"));
    if (directory.isEmpty() || !plainName.match(skinName).hasMatch()) {
        return {};
    }
    const QString path = QDir(directory).filePath(skinName + QStringLiteral(".qss"));
    return QFileInfo(path).isFile() ? path : QString();
}

void ApplySkin(const QString& directory, const QString& skinName) {
    QString sheet;
    if (const QString path = SkinFile(directory, skinName); !path.isEmpty()) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly)) {
            sheet = QString::fromUtf8(file.readAll());
        }
    }
    // With a style sheet set, the application's style is the sheet's own
    // wrapper: the style is checked without one.
    qApp->setStyleSheet({});
    if (QApplication::style()->name() != QStringLiteral("fusion")) {
        QApplication::setStyle(QStringLiteral("Fusion"));
    }
    qApp->setStyleSheet(sheet);
}

}  // namespace quillmark::shell
