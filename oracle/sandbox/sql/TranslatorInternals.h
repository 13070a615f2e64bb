// What the parts of the SQL translator share: the writer of SQLite text
// with its position marks, the state of a hierarchical query, and helpers
// on the syntax tree. Internal to the translator's files.
#pragma once

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "oracle/sandbox/sql/SqlTranslator.h"

namespace quillmark::sandbox {

class TSqlTranslator::TWriter {
public:
    std::string Sql;
    std::vector<TPositionMark> Marks;

    TWriter& operator<<(std::string_view text) {
        Sql += text;
        return *this;
    }
    void Mark(const TSqlPos& pos) {
        if (pos.Line > 0) {
            Marks.push_back(TPositionMark{static_cast<int>(Sql.size()), pos});
        }
    }
};

// The state of a hierarchical query while its parts are written.
struct TSqlTranslator::THierarchy {
    enum class TPhase { Anchor, Recursive, Outer };
    TPhase Phase = TPhase::Outer;
    std::string Alias;  // quoted
    bool InPrior = false;
    // SYS_CONNECT_BY_PATH and CONNECT_BY_ROOT calls, by node, and their columns.
    std::vector<const TExpr*> Extras;
    int ExtraIndex(const TExpr* expr) const {
        const auto found = std::find(Extras.begin(), Extras.end(), expr);
        return found == Extras.end() ? -1 : static_cast<int>(found - Extras.begin());
    }
};

namespace translator {

inline constexpr std::string_view kPrior = "\"QM$PRIOR\"";

bool IsPseudoName(const TExpr& expr, std::string_view name);
bool IsRownum(const TExpr& expr);
void SplitConjuncts(const TExpr* expr, std::vector<const TExpr*>& out);
void Walk(const TExpr& expr, const std::function<void(const TExpr&)>& visit);
bool ContainsAggregate(const TExpr& expr);
bool ContainsRownum(const TExpr& expr);
bool ContainsPrior(const TExpr& expr);
std::optional<std::string> OuterJoinQualifier(const TExpr& condition);
std::string ExposedName(const TTableRef& ref);
std::string CanonicalDateLiteral(const TExpr& expr);

}  // namespace translator

}  // namespace quillmark::sandbox
