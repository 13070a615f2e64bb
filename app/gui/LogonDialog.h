// The logon dialog "Подключение к базе данных": user name, password (shown as
// "*"), the database (an editable list of the known aliases) and the mode.
#pragma once

#include <QDialog>
#include <QStringList>

#include "app/LogonLoop.h"

class QComboBox;
class QLineEdit;
class QPushButton;

namespace quillmark::gui {

struct TLogonFields {
    QString UserName;
    QString Password;
    QString Database;
    // "NORMAL", "SYSDBA" or "SYSOPER".
    QString Mode = QStringLiteral("NORMAL");
};

// The fields as the dialog shows them, and back for the core.
TLogonFields ShownLogonFields(const quillmark::TLogonFields& fields);
quillmark::TLogonFields CoreLogonFields(const TLogonFields& fields);

class TLogonDialog : public QDialog {
    Q_OBJECT

public:
    // Fills the fields and puts the focus where the logon rule says for
    // them (LogonDialogFocus).
    TLogonDialog(const TLogonFields& fields, const QStringList& databases,
                 QWidget* parent = nullptr);
    // With the focus given (Default: the "Подключиться" button).
    TLogonDialog(const TLogonFields& fields, const QStringList& databases, TLogonFocus focus,
                 QWidget* parent = nullptr);

    TLogonFields Fields() const;

    QLineEdit& UserNameEdit() { return *userName_; }
    QLineEdit& PasswordEdit() { return *password_; }
    QComboBox& DatabaseBox() { return *database_; }
    QComboBox& ModeBox() { return *mode_; }
    QPushButton& LogonButton() { return *logon_; }
    // The field the focus rule chose.
    QWidget& FirstFocus() { return *firstFocus_; }

private:
    QLineEdit* userName_;
    QLineEdit* password_;
    QComboBox* database_;
    QComboBox* mode_;
    QPushButton* logon_;
    QWidget* firstFocus_ = nullptr;
};

}  // namespace quillmark::gui
