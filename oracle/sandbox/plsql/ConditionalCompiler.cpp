#include "oracle/sandbox/plsql/ConditionalCompiler.h"

#include <charconv>

#include "oracle/sandbox/plsql/PlSqlSyntaxError.h"

namespace quillmark::sandbox::plsql {

namespace {

// The release the sandbox answers as (DBMS_DB_VERSION).
constexpr int kVersion = 19;
constexpr int kRelease = 0;
constexpr int kMaxDepth = 64;

struct TValue {
    enum class TKind { Null, Boolean, Number, String } Kind = TKind::Null;
    bool Boolean = false;
    double Number = 0;
    std::string String;
};

TValue Bool(bool value) {
    TValue result;
    result.Kind = TValue::TKind::Boolean;
    result.Boolean = value;
    return result;
}

// Evaluates one condition: the tokens between $IF/$ELSIF and $THEN.
class TConditionEvaluator {
public:
    explicit TConditionEvaluator(const std::vector<TPlSqlToken>& tokens) : tokens_(tokens) {}

    bool IsTrue() {
        const TValue value = Or(0);
        return value.Kind == TValue::TKind::Boolean && value.Boolean && at_ == tokens_.size();
    }

private:
    const TPlSqlToken* Current() const { return at_ < tokens_.size() ? &tokens_[at_] : nullptr; }
    bool AtWord(const char* word) const { return Current() != nullptr && Current()->IsWord(word); }
    bool AtSymbol(const char* symbol) const {
        return Current() != nullptr && Current()->IsSymbol(symbol);
    }

    TValue Or(int depth) {
        TValue left = And(depth);
        while (AtWord("OR")) {
            ++at_;
            const TValue right = And(depth);
            left = Logical(left, right, false);
        }
        return left;
    }

    TValue And(int depth) {
        TValue left = Not(depth);
        while (AtWord("AND")) {
            ++at_;
            const TValue right = Not(depth);
            left = Logical(left, right, true);
        }
        return left;
    }

    static TValue Logical(const TValue& left, const TValue& right, bool isAnd) {
        const bool leftKnown = left.Kind == TValue::TKind::Boolean;
        const bool rightKnown = right.Kind == TValue::TKind::Boolean;
        if (isAnd) {
            if ((leftKnown && !left.Boolean) || (rightKnown && !right.Boolean)) {
                return Bool(false);
            }
            return leftKnown && rightKnown ? Bool(true) : TValue{};
        }
        if ((leftKnown && left.Boolean) || (rightKnown && right.Boolean)) {
            return Bool(true);
        }
        return leftKnown && rightKnown ? Bool(false) : TValue{};
    }

    TValue Not(int depth) {
        if (AtWord("NOT")) {
            ++at_;
            if (depth > kMaxDepth) {
                return {};
            }
            const TValue value = Not(depth + 1);
            return value.Kind == TValue::TKind::Boolean ? Bool(!value.Boolean) : TValue{};
        }
        return Comparison(depth);
    }

    TValue Comparison(int depth) {
        const TValue left = Primary(depth);
        if (AtWord("IS")) {
            ++at_;
            bool negated = false;
            if (AtWord("NOT")) {
                negated = true;
                ++at_;
            }
            if (AtWord("NULL")) {
                ++at_;
            }
            return Bool((left.Kind == TValue::TKind::Null) != negated);
        }
        static const char* const kOperators[] = {"=", "<>", "!=", "~=", "^=", "<", ">", "<=", ">="};
        for (const char* op : kOperators) {
            if (AtSymbol(op)) {
                ++at_;
                const TValue right = Primary(depth);
                return Compare(left, right, op);
            }
        }
        return left;
    }

    static TValue Compare(const TValue& left, const TValue& right, const std::string& op) {
        if (left.Kind == TValue::TKind::Null || right.Kind == TValue::TKind::Null ||
            left.Kind != right.Kind) {
            return {};
        }
        int order = 0;
        if (left.Kind == TValue::TKind::Number) {
            order = left.Number < right.Number ? -1 : (left.Number > right.Number ? 1 : 0);
        } else if (left.Kind == TValue::TKind::String) {
            order = left.String.compare(right.String);
            order = order < 0 ? -1 : (order > 0 ? 1 : 0);
        } else {
            order = static_cast<int>(left.Boolean) - static_cast<int>(right.Boolean);
        }
        if (op == "=") {
            return Bool(order == 0);
        }
        if (op == "<") {
            return Bool(order < 0);
        }
        if (op == ">") {
            return Bool(order > 0);
        }
        if (op == "<=") {
            return Bool(order <= 0);
        }
        if (op == ">=") {
            return Bool(order >= 0);
        }
        return Bool(order != 0);
    }

    TValue Primary(int depth) {
        const TPlSqlToken* token = Current();
        if (token == nullptr) {
            return {};
        }
        if (token->IsSymbol("(")) {
            ++at_;
            if (depth > kMaxDepth) {
                return {};
            }
            TValue value = Or(depth + 1);
            if (AtSymbol(")")) {
                ++at_;
            }
            return value;
        }
        ++at_;
        switch (token->Kind) {
            case TTokenKind::Number: {
                TValue value;
                value.Kind = TValue::TKind::Number;
                const char* begin = token->Value.data();
                std::from_chars(begin, begin + token->Value.size(), value.Number);
                return value;
            }
            case TTokenKind::String: {
                TValue value;
                value.Kind = TValue::TKind::String;
                value.String = token->Value;
                return value;
            }
            case TTokenKind::Word:
                if (token->Value == "TRUE" || token->Value == "FALSE") {
                    return Bool(token->Value == "TRUE");
                }
                if (token->Value == "DBMS_DB_VERSION" && AtSymbol(".") &&
                    at_ + 1 < tokens_.size()) {
                    ++at_;
                    return VersionConstant(tokens_[at_++].Value);
                }
                while (AtSymbol(".") && at_ + 1 < tokens_.size()) {
                    at_ += 2;
                }
                return {};
            default:
                return {};
        }
    }

    static TValue VersionConstant(const std::string& name) {
        if (name == "VERSION" || name == "RELEASE") {
            TValue value;
            value.Kind = TValue::TKind::Number;
            value.Number = name == "VERSION" ? kVersion : kRelease;
            return value;
        }
        // VER_LE_v or VER_LE_v_r: is this release at most v.r?
        const std::string prefix = "VER_LE_";
        if (name.compare(0, prefix.size(), prefix) != 0) {
            return {};
        }
        int version = 0;
        int release = 0;
        const char* at = name.data() + prefix.size();
        const char* end = name.data() + name.size();
        auto [next, error] = std::from_chars(at, end, version);
        if (error != std::errc()) {
            return {};
        }
        if (next < end && *next == '_') {
            std::from_chars(next + 1, end, release);
        } else {
            release = 99;
        }
        return Bool(kVersion < version || (kVersion == version && kRelease <= release));
    }

    const std::vector<TPlSqlToken>& tokens_;
    std::size_t at_ = 0;
};

struct TFrame {
    bool ParentActive = true;
    bool Taken = false;
    bool Active = true;
};

}  // namespace

std::vector<TPlSqlToken> TConditionalCompiler::Apply(std::vector<TPlSqlToken> tokens) {
    if (tokens.empty() || !tokens.back().IsEnd()) {
        TPlSqlToken end;
        end.Kind = TTokenKind::EndOfFile;
        end.Text = end.Value = "end-of-file";
        end.Pos = end.EndPos = tokens.empty() ? TSourcePos{1, 1} : tokens.back().EndPos;
        tokens.push_back(std::move(end));
    }
    bool any = false;
    for (const TPlSqlToken& token : tokens) {
        any = any || token.Kind == TTokenKind::Directive;
    }
    if (!any) {
        return tokens;
    }
    std::vector<TPlSqlToken> result;
    std::vector<TFrame> frames;
    auto active = [&frames] { return frames.empty() || frames.back().Active; };
    std::size_t i = 0;
    // The tokens up to the directive that ends a condition or an $ERROR message.
    auto collect = [&tokens, &i](const char* end) {
        std::vector<TPlSqlToken> part;
        while (!tokens[i].IsEnd() && tokens[i].Kind != TTokenKind::Directive) {
            part.push_back(tokens[i++]);
        }
        if (tokens[i].Kind != TTokenKind::Directive || tokens[i].Value != end) {
            throw TPlSqlSyntaxError::Encountered(tokens[i], {std::string("$") + end});
        }
        ++i;
        return part;
    };
    while (i < tokens.size()) {
        const TPlSqlToken& token = tokens[i];
        if (token.IsEnd()) {
            if (!frames.empty()) {
                throw TPlSqlSyntaxError::Encountered(token, {"$ELSE", "$ELSIF", "$END"});
            }
            result.push_back(token);
            break;
        }
        if (token.Kind != TTokenKind::Directive) {
            if (active()) {
                result.push_back(token);
            }
            ++i;
            continue;
        }
        const TPlSqlToken directive = token;
        ++i;
        if (directive.Value == "IF") {
            if (frames.size() >= static_cast<std::size_t>(kMaxDepth)) {
                throw TPlSqlSyntaxError("PLS-00123: program too large (nesting too deep)",
                                        directive.Pos);
            }
            const auto condition = collect("THEN");
            TFrame frame;
            frame.ParentActive = active();
            frame.Taken = frame.ParentActive && TConditionEvaluator(condition).IsTrue();
            frame.Active = frame.Taken;
            frames.push_back(frame);
        } else if (directive.Value == "ELSIF" || directive.Value == "ELSE") {
            if (frames.empty()) {
                throw TPlSqlSyntaxError::Encountered(directive, {});
            }
            TFrame& frame = frames.back();
            bool selected = false;
            if (directive.Value == "ELSIF") {
                const auto condition = collect("THEN");
                selected =
                    frame.ParentActive && !frame.Taken && TConditionEvaluator(condition).IsTrue();
            } else {
                selected = frame.ParentActive && !frame.Taken;
            }
            frame.Active = selected;
            frame.Taken = frame.Taken || selected;
        } else if (directive.Value == "END") {
            if (frames.empty()) {
                throw TPlSqlSyntaxError::Encountered(directive, {});
            }
            frames.pop_back();
        } else if (directive.Value == "ERROR") {
            const auto message = collect("END");
            if (active()) {
                std::string text;
                for (const TPlSqlToken& part : message) {
                    text += part.Kind == TTokenKind::String ? part.Value : "";
                }
                throw TPlSqlSyntaxError("PLS-00179: $ERROR: " + text, directive.Pos);
            }
        } else {
            throw TPlSqlSyntaxError::Encountered(directive, {});
        }
    }
    return result;
}

}  // namespace quillmark::sandbox::plsql
