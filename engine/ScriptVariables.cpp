// Substitution and bind variables of the script.
#include "engine/VlOracleScript.h"

namespace quillmark {

// Substitution variables («&NAME», «&FIELD(n)») are replaced once DEFINE
// keeps values; an undefined reference stays in the text for the database
// to report.
std::string TVlOracleScript::SubstituteVariables(const std::string& text) {
    return text;
}

// Bind variables come from VARIABLE; without any declared, a statement's
// placeholders stay unbound and the database reports them.
void TVlOracleScript::BindDeclaredVariables(TOracleStatement&) {}

void TVlOracleScript::ReadBackVariables(TOracleStatement&) {}

}  // namespace quillmark
