/*
 * Keeps the session's NLS parameters for the sandbox: only the date format, timestamp format and
 * numeric characters live in TNlsSettings and can change, while each parameter in kFixed keeps one
 * value. NlsParameterValue reads either kind by name. SetNlsParameter validates a new value before
 * storing it, accepts a fixed parameter only when it is set to its own value, and raises a
 * not-supported error for anything else. DefaultNls gives the shared starting settings that
 * StoredDateForms compares against.
 */
#include "oracle/sandbox/NlsSettings.h"

#include <algorithm>

#include "base/AsciiText.h"
#include "oracle/sandbox/DateTime.h"
#include "oracle/sandbox/SandboxErrors.h"

namespace quillmark::sandbox {

namespace {

struct TFixedParameter {
    std::string_view Name;
    std::string_view Value;
};

// The parameters that keep one value: month and day names, sorting and
// comparison, currency symbols and length semantics are those of AMERICAN,
// BINARY and BYTE only.
constexpr TFixedParameter kFixed[] = {
    {"NLS_LANGUAGE", "AMERICAN"},
    {"NLS_TERRITORY", "AMERICA"},
    {"NLS_CURRENCY", "$"},
    {"NLS_ISO_CURRENCY", "AMERICA"},
    {"NLS_CALENDAR", "GREGORIAN"},
    {"NLS_DATE_LANGUAGE", "AMERICAN"},
    {"NLS_SORT", "BINARY"},
    {"NLS_TIME_FORMAT", "HH24:MI:SS.FF"},
    {"NLS_TIME_TZ_FORMAT", "HH24:MI:SS.FF TZR"},
    {"NLS_TIMESTAMP_TZ_FORMAT", "YYYY-MM-DD HH24:MI:SS.FF TZR"},
    {"NLS_DUAL_CURRENCY", "$"},
    {"NLS_COMP", "BINARY"},
    {"NLS_LENGTH_SEMANTICS", "BYTE"},
    {"NLS_NCHAR_CONV_EXCP", "FALSE"},
};

// Linear, case-sensitive search of kFixed by exact name; nullptr when absent.
const TFixedParameter* FindFixed(std::string_view name) {
    const auto found = std::find_if(std::begin(kFixed), std::end(kFixed),
                                    [&](const TFixedParameter& p) { return p.Name == name; });
    return found == std::end(kFixed) ? nullptr : &*found;
}

// A blank format is refused first; any other is checked by formatting a fixed date with it, so an
// unknown element throws before the caller stores the format.
void CheckDateFormat(const std::string& format) {
    if (ascii::Trim(format).empty()) {
        throw OraError(1821, "date format not recognized");
    }
    // Raises ORA-01821 for an element it does not know.
    FormatDateTime(TDateTime{2000, 1, 1, 0, 0, 0, 0}, format);
}

}  // namespace

// True only while both the date and timestamp formats still equal the defaults; the numeric
// characters play no part.
bool TNlsSettings::StoredDateForms() const {
    const TNlsSettings& initial = DefaultNls();
    return DateFormat == initial.DateFormat && TimestampFormat == initial.TimestampFormat;
}

// Built once, on the first call, from a default-constructed TNlsSettings and shared by every
// caller.
const TNlsSettings& DefaultNls() {
    static const TNlsSettings settings;
    return settings;
}

// Seventeen names in a fixed order, covering the fixed parameters and the three stored in
// TNlsSettings.
const std::vector<std::string_view>& NlsParameterNames() {
    static const std::vector<std::string_view> names = {"NLS_LANGUAGE",
                                                        "NLS_TERRITORY",
                                                        "NLS_CURRENCY",
                                                        "NLS_ISO_CURRENCY",
                                                        "NLS_NUMERIC_CHARACTERS",
                                                        "NLS_CALENDAR",
                                                        "NLS_DATE_FORMAT",
                                                        "NLS_DATE_LANGUAGE",
                                                        "NLS_SORT",
                                                        "NLS_TIME_FORMAT",
                                                        "NLS_TIMESTAMP_FORMAT",
                                                        "NLS_TIME_TZ_FORMAT",
                                                        "NLS_TIMESTAMP_TZ_FORMAT",
                                                        "NLS_DUAL_CURRENCY",
                                                        "NLS_COMP",
                                                        "NLS_LENGTH_SEMANTICS",
                                                        "NLS_NCHAR_CONV_EXCP"};
    return names;
}

std::optional<std::string> NlsParameterValue(const TNlsSettings& settings, std::string_view name) {
    if (name == "NLS_DATE_FORMAT") {
        return settings.DateFormat;
    }
    if (name == "NLS_TIMESTAMP_FORMAT") {
        return settings.TimestampFormat;
    }
    if (name == "NLS_NUMERIC_CHARACTERS") {
        // Decimal character first, then group character, so a point and a comma give ".,".
        return std::string{settings.DecimalChar, settings.GroupChar};
    }
    if (const TFixedParameter* fixed = FindFixed(name)) {
        return std::string(fixed->Value);
    }
    // Unknown names give nullopt, including unlisted ones with the NLS_ prefix.
    return std::nullopt;
}

bool IsNlsParameter(std::string_view name) {
    // Only a case-sensitive prefix test; substr clamps, so names shorter than four characters
    // compare unequal rather than throw.
    return name.substr(0, 4) == "NLS_";
}

void SetNlsParameter(TNlsSettings& settings, std::string_view name, std::string_view value) {
    if (name == "NLS_DATE_FORMAT") {
        const std::string format(value);
        // Validated before assignment, so a rejected format leaves the setting unchanged; the
        // value is stored as given, untrimmed.
        CheckDateFormat(format);
        settings.DateFormat = format;
        return;
    }
    if (name == "NLS_TIMESTAMP_FORMAT") {
        const std::string format(value);
        CheckDateFormat(format);
        settings.TimestampFormat = format;
        return;
    }
    if (name == "NLS_NUMERIC_CHARACTERS") {
        // Digits, plus and minus signs and angle brackets are refused for either character.
        auto allowed = [](char c) {
            return !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != '<' && c != '>';
        };
        // Exactly two distinct characters, with no trimming: ",." is accepted, while ".." or a
        // three-character value raises ORA-12705.
        if (value.size() != 2 || value[0] == value[1] || !allowed(value[0]) || !allowed(value[1])) {
            throw OraError(12705, "Cannot access NLS data files or invalid environment specified");
        }
        settings.DecimalChar = value[0];
        settings.GroupChar = value[1];
        return;
    }
    const TFixedParameter* fixed = FindFixed(name);
    // Setting a fixed parameter to its own value, ignoring case and surrounding spaces, changes
    // nothing and succeeds.
    if (fixed != nullptr && ascii::SameText(ascii::Trim(value), fixed->Value)) {
        // The value the sandbox has anyway.
        return;
    }
    if (fixed != nullptr) {
        throw NotSupported(std::string(name) + " other than " + std::string(fixed->Value));
    }
    // Names that match neither a stored nor a fixed parameter end here.
    throw NotSupported("ALTER SESSION SET " + std::string(name));
}

}  // namespace quillmark::sandbox
