/*
 * Converts logon fields between the core's std::string form and the dialog's QString form, and
 * builds the logon dialog. The short constructor works out the focus from the fields through
 * LogonDialogFocus and delegates to the long one. The long one fills and lays out the form and
 * focuses the chosen widget. Fields reads the edited values back in the form CoreLogonFields
 * takes.
 */
#include "app/gui/LogonDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/gui/GuiText.h"

namespace quillmark::gui {

TLogonFields ShownLogonFields(const quillmark::TLogonFields& fields) {
    // The connect mode is shown as the text ConnectModeText gives for it, which the mode box then
    // looks up.
    return {FromCore(fields.UserName), FromCore(fields.Password), FromCore(fields.Database),
            QString::fromLatin1(ConnectModeText(fields.Mode))};
}

// Only the four edited fields are set; DatabaseAliases stays empty, so a caller that needs the
// alias list must keep it itself.
quillmark::TLogonFields CoreLogonFields(const TLogonFields& fields) {
    quillmark::TLogonFields core;
    core.UserName = ToCore(fields.UserName);
    core.Password = ToCore(fields.Password);
    core.Database = ToCore(fields.Database);
    core.Mode = ConnectModeFromText(ToCore(fields.Mode));
    return core;
}

TLogonDialog::TLogonDialog(const TLogonFields& fields, const QStringList& databases,
                           QWidget* parent)
    : TLogonDialog(fields, databases, LogonDialogFocus(CoreLogonFields(fields)), parent) {}

TLogonDialog::TLogonDialog(const TLogonFields& fields, const QStringList& databases,
                           TLogonFocus focus, QWidget* parent)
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
    // A typed name is not added to the list; Fields reads it from the edit text.
    database_->setInsertPolicy(QComboBox::NoInsert);
    database_->addItems(databases);
    database_->setEditText(fields.Database);
    mode_->setObjectName(QStringLiteral("cmbMode"));
    mode_->addItems(
        {QStringLiteral("NORMAL"), QStringLiteral("SYSDBA"), QStringLiteral("SYSOPER")});
    // An unknown or empty mode text makes findText return -1, and qMax turns that into index 0,
    // "NORMAL".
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

    // Default puts the focus on "Подключиться", which is also the default button, so Enter
    // connects at once with the given fields.
    switch (focus) {
        case TLogonFocus::UserName:
            firstFocus_ = userName_;
            break;
        case TLogonFocus::Password:
            firstFocus_ = password_;
            break;
        case TLogonFocus::Database:
            firstFocus_ = database_;
            break;
        case TLogonFocus::Default:
            firstFocus_ = logon_;
            break;
    }
    firstFocus_->setFocus();
}

TLogonFields TLogonDialog::Fields() const {
    // Only the database name is trimmed, so " ORCL " comes back as "ORCL". The user name and the
    // password are returned exactly as typed.
    return {userName_->text(), password_->text(), database_->currentText().trimmed(),
            mode_->currentText()};
}

}  // namespace quillmark::gui
