/*
 * Builds the modal About dialog: a bold, enlarged program name, a version label, a short
 * description and an OK button stacked top to bottom. The version text comes from
 * config::kProgramVersion through ProgramVersion and VersionText. The label is kept in version_ so
 * that Version() can reach it.
 */
#include "shell/AboutBox.h"

#include <QDialogButtonBox>
#include <QFont>
#include <QLabel>
#include <QVBoxLayout>

#include "shell/ShellConfig.h"

namespace quillmark::shell {

QString ProgramVersion() {
    return QString::fromUtf8(config::kProgramVersion);
}

QString VersionText() {
    return QStringLiteral("Версия ") + ProgramVersion();
}

// version_ is created in the initializer list, so it already exists when the body adds it to the
// layout.
TAboutBox::TAboutBox(QWidget* parent) : QDialog(parent), version_(new QLabel(VersionText())) {
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("О программе"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    auto* name = new QLabel(QStringLiteral("Quillmark for Oracle"));
    QFont big = name->font();
    // The title font is the label's own font, scaled by 1.6 and made bold.
    big.setPointSizeF(big.pointSizeF() * 1.6);
    big.setBold(true);
    name->setFont(big);
    version_->setObjectName(QStringLiteral("lVersion"));
    auto* purpose = new QLabel(
        QStringLiteral("Выкладка скриптов изменений в базы данных Oracle: разбор скрипта,\n"
                       "изменяемые, зависимые и инвалидные объекты, выполнение,\n"
                       "резервная копия хранимого кода, перекомпиляция и журнал."));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 16);
    layout->setSpacing(8);
    layout->addWidget(name);
    layout->addWidget(version_);
    layout->addSpacing(6);
    layout->addWidget(purpose);
    layout->addSpacing(10);
    layout->addWidget(buttons);
    // SetFixedSize holds the dialog at its contents' size hint, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void ShowAboutBox(QWidget* parent) {
    // The dialog lives on the stack; exec blocks until OK closes it.
    TAboutBox box(parent);
    box.exec();
}

}  // namespace quillmark::shell
