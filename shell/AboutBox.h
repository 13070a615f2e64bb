// The About box: the program's name and "Версия " with its version.
#pragma once

#include <QString>

class QWidget;

namespace quillmark::shell {

// The version compiled into the program ("0.1.0").
QString ProgramVersion();
// "Версия " followed by the version.
QString VersionText();
// Shows the About box modally over Parent.
void ShowAboutBox(QWidget* parent);

}  // namespace quillmark::shell
