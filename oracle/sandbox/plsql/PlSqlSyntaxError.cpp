#include "oracle/sandbox/plsql/PlSqlSyntaxError.h"

namespace quillmark::sandbox::plsql {

namespace {

// Oracle breaks the list of expected symbols into lines of this width,
// each indented by three spaces.
constexpr std::size_t kListWidth = 63;

}  // namespace

std::string TPlSqlSyntaxError::SymbolText(const TPlSqlToken& token) {
    switch (token.Kind) {
        case TTokenKind::EndOfFile:
            return "end-of-file";
        case TTokenKind::Word:
        case TTokenKind::QuotedIdentifier:
        case TTokenKind::Number:
        case TTokenKind::String:
        case TTokenKind::Symbol:
            return token.Value;
        case TTokenKind::BindVariable:
            return ":" + token.Value;
        case TTokenKind::Inquiry:
            return "$$" + token.Value;
        case TTokenKind::Directive:
            return "$" + token.Value;
    }
    return token.Text;
}

TPlSqlSyntaxError TPlSqlSyntaxError::Encountered(const TPlSqlToken& token,
                                                 const std::vector<std::string>& expected,
                                                 const std::string& substitute) {
    const std::string symbol = SymbolText(token);
    std::string text = "PLS-00103: Encountered the symbol \"" + symbol +
                       "\" when expecting one of the following:\n";
    std::string line;
    for (const std::string& item : expected) {
        if (!line.empty() && line.size() + 1 + item.size() > kListWidth) {
            text += "\n   " + line;
            line.clear();
        }
        line += (line.empty() ? "" : " ") + item;
    }
    if (!line.empty()) {
        text += "\n   " + line;
    }
    if (!substitute.empty()) {
        text += "\nThe symbol \"" + substitute + "\" was substituted for \"" + symbol +
                "\" to continue.";
    }
    return TPlSqlSyntaxError(text, token.Pos);
}

}  // namespace quillmark::sandbox::plsql
