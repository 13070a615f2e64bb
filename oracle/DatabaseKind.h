// Which kind of database a logon's database name names.
#pragma once

#include <string_view>

namespace quillmark {

// True for the names of the embedded sandbox, in any letter case and with
// blanks around ignored: "SANDBOX" (the default one), "SANDBOX:<directory>"
// and "SANDBOX:MEMORY". Any other name is a database of the Oracle client.
bool IsSandboxDatabase(std::string_view database);

}  // namespace quillmark
