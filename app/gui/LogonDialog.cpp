#include "app/gui/LogonDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quillmark::gui {

TLogonDialog::TLogonDialog(const TLogonFields& fields, const QStringList& databases,
                           QWidget* parent)
    : QDialog(parent),
      userName_(new QLineEdit(fields.UserName)),
      password_(new QLineEdit(fields.Password)),
      database_(new QComboBox),
      mode_(new QComboBox) {
    setObjectName(QStringLiteral("DatabaseLogonForm"));
    setWindowTitle(QStringLiteral("Подключение к базе данных"));
    userName_->setObjectName(QStringLiteral("eUserName"));
    password_->setObjectName(QStringLiteral("ePassword"));
    password_->setEchoMode(QLineEdit::Password);
    database_->setObjectName(QStringLiteral("cmbDatabase"));
    database_->setEditable(true);
    database_->setInsertPolicy(QComboBox::NoInsert);
    database_->addItems(databases);
    database_->setEditText(fields.Database);
    mode_->setObjectName(QStringLiteral("cmbMode"));
    mode_->addItems(
        {QStringLiteral("NORMAL"), QStringLiteral("SYSDBA"), QStringLiteral("SYSOPER")});
    mode_->setCurrentIndex(qMax(0, mode_->findText(fields.Mode)));

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Имя пользователя:"), userName_);
    form->addRow(QStringLiteral("Пароль:"), password_);
    form->addRow(QStringLiteral("База данных:"), database_);
    form->addRow(QStringLiteral("Режим:"), mode_);

    auto* buttons = new QDialogButtonBox;
    logon_ = buttons->addButton(QStringLiteral("Подключиться"), QDialogButtonBox::AcceptRole);
    QPushButton* cancel =
        buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    logon_->setDefault(true);
    connect(logon_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    setMinimumWidth(360);

    if (fields.UserName.isEmpty()) {
        firstFocus_ = userName_;
    } else if (fields.Password.isEmpty()) {
        firstFocus_ = password_;
    } else if (fields.Database.isEmpty()) {
        firstFocus_ = database_;
    } else {
        firstFocus_ = logon_;
    }
    firstFocus_->setFocus();
}

TLogonFields TLogonDialog::Fields() const {
    return {userName_->text(), password_->text(), database_->currentText().trimmed(),
            mode_->currentText()};
}

}  // namespace quillmark::gui
