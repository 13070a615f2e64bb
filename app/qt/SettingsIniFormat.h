// The file format of the settings where there is no registry: an INI file
// whose sections are key paths and whose values keep their type.
//
//   [Preferences\Script]
//   CharWidth=dword:1000
//   ScriptDirectory="/home/dba/scripts"
//
// A DWORD is "dword:" followed by a decimal number (32 bits, signed); a string
// stands in double quotes with the escapes \\ \" \r \n \t and \xHH for other
// control characters. A value without quotes that is no DWORD is a string as
// it stands, without surrounding blanks (for hand-edited files). Lines
// beginning with ";" or "#" are comments. The text is UTF-8. A file with any
// other line does not load.
#pragma once

#include <QSettings>

namespace quillmark {

// The format, registered with QSettings on the first call.
QSettings::Format SettingsIniFormat();

}  // namespace quillmark
