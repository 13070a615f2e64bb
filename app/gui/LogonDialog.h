// The logon dialog "Подключение к базе данных": user name, password (shown as
// "*"), the database (an editable list of the known aliases) and the mode.
#pragma once

#include <QDialog>
#include <QStringList>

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

class TLogonDialog : public QDialog {
    Q_OBJECT

public:
    // Fills the fields and puts the focus on the user name when it is empty,
    // else on the password when that is empty, else on the database when
    // that is empty.
    TLogonDialog(const TLogonFields& fields, const QStringList& databases,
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
