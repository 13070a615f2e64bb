// The text of the settings file where there is no registry: an INI file whose
// sections are key paths and whose values keep their type.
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

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "settings/SettingsStore.h"

namespace quillmark {

// Values by name; strings are UTF-8 here, as in the file.
using TSettingsIniValues = std::map<std::string, TSettingsValue>;

// Sections by key path with backslashes ("Preferences\Script"); the values
// before the first section belong to the root, "".
using TSettingsIniSections = std::map<std::string, TSettingsIniValues>;

// The sections of Text; nothing when a line does not follow the format.
std::optional<TSettingsIniSections> ParseSettingsIni(std::string_view text);

// The file text of Sections, root values first, then the sections in order.
std::string SettingsIniText(const TSettingsIniSections& sections);

}  // namespace quillmark
