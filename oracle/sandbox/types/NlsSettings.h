// The NLS parameters of a sandbox session. Three of them change how dates
// and numbers turn into texts and back (NLS_DATE_FORMAT,
// NLS_TIMESTAMP_FORMAT, NLS_NUMERIC_CHARACTERS) and can be set by ALTER
// SESSION; the others have the one value the sandbox implements, and setting
// them to another value is refused.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillmark::sandbox {

struct TNlsSettings {
    std::string DateFormat = "YYYY-MM-DD HH24:MI:SS";
    std::string TimestampFormat = "YYYY-MM-DD HH24:MI:SS.FF";
    char DecimalChar = '.';
    char GroupChar = ',';

    // Whether dates convert as they are stored (the formats as at logon).
    bool StoredDateForms() const;
};

// The settings a new session starts with.
const TNlsSettings& DefaultNls();

// The parameters NLS_SESSION_PARAMETERS lists, in its order.
const std::vector<std::string_view>& NlsParameterNames();
// A parameter's value (NLS_DATE_FORMAT, NLS_LANGUAGE, ...); nothing for a
// name that is no NLS parameter.
std::optional<std::string> NlsParameterValue(const TNlsSettings& settings, std::string_view name);

// Whether ALTER SESSION SET Name is about an NLS parameter.
bool IsNlsParameter(std::string_view name);
// ALTER SESSION SET Name = Value. Raises ORA-01821 for a date format with
// an unknown element, ORA-12705 for invalid numeric characters, ORA-03001
// for a parameter the sandbox has only one value of and another value.
void SetNlsParameter(TNlsSettings& settings, std::string_view name, std::string_view value);

}  // namespace quillmark::sandbox
