#include "engine/VlOracleScript.h"

#include <utility>

namespace quillmark {

TVlOracleScript::TVlOracleScript() : commands_(this) {}

void TVlOracleScript::SetLines(TStringList lines) {
    lines_ = std::move(lines);
    Parse();
}

void TVlOracleScript::Parse() {
    parser_.Parse(lines_, commands_);
}

}  // namespace quillmark
