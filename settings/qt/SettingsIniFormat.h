// The settings INI file (settings/SettingsIniText.h) as a QSettings format.
#pragma once

#include <QSettings>

namespace quillmark {

// The format, registered with QSettings on the first call.
QSettings::Format SettingsIniFormat();

}  // namespace quillmark
