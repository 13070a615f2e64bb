// The About box: the program's name and "Версия " with its version.
#pragma once

#include <QDialog>
#include <QString>

class QLabel;

namespace quillmark::shell {

// The version compiled into the program (the project's version, "0.1.0").
QString ProgramVersion();
// "Версия " followed by the version.
QString VersionText();

class TAboutBox : public QDialog {
    Q_OBJECT

public:
    explicit TAboutBox(QWidget* parent = nullptr);

    QLabel& Version() { return *version_; }

private:
    QLabel* version_;
};

// Shows the About box modally over Parent.
void ShowAboutBox(QWidget* parent);

}  // namespace quillmark::shell
