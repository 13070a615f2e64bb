// The syntax error that ends parsing: Oracle's error text and its place.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "oracle/sandbox/plsql/PlSqlToken.h"

namespace quillmark::sandbox::plsql {

class TPlSqlSyntaxError : public std::runtime_error {
public:
    TPlSqlSyntaxError(const std::string& text, TSourcePos pos)
        : std::runtime_error(text), pos_(pos) {}

    TSourcePos Pos() const { return pos_; }

    // "PLS-00103: Encountered the symbol "X" when expecting one of the
    // following:" and the expected symbols, laid out as Oracle lays them out;
    // Substitute, when given, adds Oracle's note that it went on as if that
    // symbol had stood there.
    static TPlSqlSyntaxError Encountered(const TPlSqlToken& token,
                                         const std::vector<std::string>& expected,
                                         const std::string& substitute = "");

    // How PLS-00103 names a token: identifiers and keywords upper-cased,
    // "end-of-file" at the end.
    static std::string SymbolText(const TPlSqlToken& token);

private:
    TSourcePos pos_;
};

}  // namespace quillmark::sandbox::plsql
