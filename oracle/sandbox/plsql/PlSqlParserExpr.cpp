// Expressions, name chains and data types of the PL/SQL parser.
#include <algorithm>

#include "oracle/sandbox/plsql/PlSqlGrammar.h"
#include "oracle/sandbox/plsql/PlSqlParser.h"

namespace quillmark::sandbox::plsql {

using namespace grammar;

namespace {

TExprPtr MakeExpr(TExprKind kind, TSourcePos pos) {
    auto expr = std::make_unique<TPlSqlExpr>();
    expr->Kind = kind;
    expr->Pos = pos;
    return expr;
}

// Expression trees higher than this are refused: whoever walks them recurses.
constexpr int kMaxHeight = 1000;

int HeightOf(const TExprPtr& expr) {
    return expr ? expr->Height : 0;
}

int HeightOf(const std::vector<TArgument>& arguments) {
    int height = 0;
    for (const TArgument& argument : arguments) {
        height = std::max({height, HeightOf(argument.Choice), HeightOf(argument.Value)});
    }
    return height;
}

// Sets the height of a new node from its children's.
TExprPtr Done(TExprPtr expr) {
    int height = std::max(HeightOf(expr->Else), HeightOf(expr->Arguments));
    for (const TExprPtr& operand : expr->Operands) {
        height = std::max(height, HeightOf(operand));
    }
    for (const TCaseBranch& branch : expr->Branches) {
        height = std::max({height, HeightOf(branch.When), HeightOf(branch.Then)});
    }
    for (const TNamePart& part : expr->Parts) {
        height = std::max(height, HeightOf(part.Arguments));
    }
    expr->Height = height + 1;
    if (expr->Height > kMaxHeight) {
        throw TPlSqlSyntaxError("PLS-00123: program too large (expression too deep)", expr->Pos);
    }
    return expr;
}

TExprPtr MakeBinary(const std::string& op, TExprPtr left, TExprPtr right) {
    auto expr = MakeExpr(TExprKind::Binary, left->Pos);
    expr->Op = op;
    expr->Operands.push_back(std::move(left));
    expr->Operands.push_back(std::move(right));
    return Done(std::move(expr));
}

bool IsIntervalUnit(const TPlSqlToken& token) {
    for (const char* unit : {"YEAR", "MONTH", "DAY", "HOUR", "MINUTE", "SECOND"}) {
        if (token.IsWord(unit)) {
            return true;
        }
    }
    return false;
}

// SQL functions whose arguments take clauses of their own (JSON_VALUE(... RETURNING
// NUMBER), TO_NUMBER(... DEFAULT 0 ON CONVERSION ERROR), XMLELEMENT(NAME ...)):
// what stands between the commas is taken without a closer look.
bool HasClauseArguments(const std::string& function) {
    return function.rfind("JSON", 0) == 0 || function.rfind("XML", 0) == 0 ||
           function.rfind("TO_", 0) == 0 || function == "CAST" || function == "VALIDATE_CONVERSION";
}

}  // namespace

TExprPtr TPlSqlParser::ParseExpression() {
    Enter();
    TExprPtr expr = ParseOr();
    Leave();
    return expr;
}

TExprPtr TPlSqlParser::ParseOr() {
    TExprPtr left = ParseAnd();
    while (AcceptWord("OR")) {
        left = MakeBinary("OR", std::move(left), ParseAnd());
    }
    return left;
}

TExprPtr TPlSqlParser::ParseAnd() {
    TExprPtr left = ParseNot();
    while (AcceptWord("AND")) {
        left = MakeBinary("AND", std::move(left), ParseNot());
    }
    return left;
}

TExprPtr TPlSqlParser::ParseNot() {
    if (AtWord("NOT")) {
        auto expr = MakeExpr(TExprKind::Unary, Cur().Pos);
        expr->Op = "NOT";
        Next();
        Enter();
        expr->Operands.push_back(ParseNot());
        Leave();
        return Done(std::move(expr));
    }
    return ParseComparison();
}

TExprPtr TPlSqlParser::ParseComparison() {
    static const char* const kRelations[] = {"=", "<>", "!=", "~=", "^=", "<", ">", "<=", ">="};
    TExprPtr left = ParseAdditive();
    while (true) {
        const char* relation = nullptr;
        for (const char* candidate : kRelations) {
            if (AtSymbol(candidate)) {
                relation = candidate;
            }
        }
        if (relation != nullptr) {
            Next();
            const std::string op = std::string(relation) == "!=" || std::string(relation) == "~=" ||
                                           std::string(relation) == "^="
                                       ? "<>"
                                       : relation;
            left = MakeBinary(op, std::move(left), ParseAdditive());
            continue;
        }
        if (AtWord("IS")) {
            const TSourcePos pos = left->Pos;
            Next();
            const bool negated = AcceptWord("NOT");
            TExprPtr expr;
            if (AcceptWord("NULL")) {
                expr = MakeExpr(TExprKind::IsNull, pos);
            } else if (AtWord("A") && Peek(1).IsWord("SET")) {
                Next();
                Next();
                expr = MakeExpr(TExprKind::Predicate, pos);
                expr->Op = "IS A SET";
            } else if (AcceptWord("EMPTY")) {
                expr = MakeExpr(TExprKind::Predicate, pos);
                expr->Op = "IS EMPTY";
            } else if (AcceptWord("OF")) {
                AcceptWord("TYPE");
                expr = MakeExpr(TExprKind::IsOfType, pos);
                ExpectSymbol("(", {"("});
                do {
                    AcceptWord("ONLY");
                    expr->Types.push_back(ParseType(TypeStart()));
                } while (AcceptSymbol(","));
                ExpectSymbol(")", List(") ,"));
            } else {
                Fail(negated ? List("a empty null of") : List("a empty not null of"));
            }
            expr->Negated = negated;
            expr->Operands.insert(expr->Operands.begin(), std::move(left));
            left = Done(std::move(expr));
            continue;
        }
        const TPlSqlToken& next = AtWord("NOT") ? Peek(1) : Cur();
        const bool like = next.IsWord("LIKE") || next.IsWord("LIKE2") || next.IsWord("LIKE4") ||
                          next.IsWord("LIKEC");
        if (!like && !next.IsWord("BETWEEN") && !next.IsWord("IN") && !next.IsWord("MEMBER") &&
            !next.IsWord("SUBMULTISET")) {
            break;
        }
        const bool negated = AcceptWord("NOT");
        const TSourcePos pos = left->Pos;
        TExprPtr expr;
        if (like) {
            expr = MakeExpr(TExprKind::Like, pos);
            expr->Op = Cur().Value;
            Next();
            expr->Operands.push_back(std::move(left));
            expr->Operands.push_back(ParseAdditive());
            if (AcceptWord("ESCAPE")) {
                expr->Operands.push_back(ParseAdditive());
            }
        } else if (AcceptWord("BETWEEN")) {
            expr = MakeExpr(TExprKind::Between, pos);
            expr->Operands.push_back(std::move(left));
            expr->Operands.push_back(ParseAdditive());
            ExpectWord("AND", AfterExpression({}, {"and"}));
            expr->Operands.push_back(ParseAdditive());
        } else if (AcceptWord("IN")) {
            expr = MakeExpr(TExprKind::In, pos);
            expr->Operands.push_back(std::move(left));
            ExpectSymbol("(", {"("});
            Enter();
            do {
                expr->Operands.push_back(ParseExpression());
            } while (AcceptSymbol(","));
            ExpectSymbol(")", AfterExpression({}, {}, {")", ","}));
            Leave();
        } else {
            expr = MakeExpr(TExprKind::Predicate, pos);
            expr->Op = AtWord("MEMBER") ? "MEMBER OF" : "SUBMULTISET OF";
            Next();
            AcceptWord("OF");
            expr->Operands.push_back(std::move(left));
            expr->Operands.push_back(ParseAdditive());
        }
        expr->Negated = negated;
        left = Done(std::move(expr));
    }
    return left;
}

TExprPtr TPlSqlParser::ParseAdditive() {
    TExprPtr left = ParseMultiplicative();
    while (true) {
        if (AtSymbol("+") || AtSymbol("-") || AtSymbol("||")) {
            const std::string op = Cur().Value;
            Next();
            left = MakeBinary(op, std::move(left), ParseMultiplicative());
        } else if (AtWord("MULTISET") && (Peek(1).IsWord("UNION") || Peek(1).IsWord("INTERSECT") ||
                                          Peek(1).IsWord("EXCEPT"))) {
            Next();
            std::string op = "MULTISET " + Cur().Value;
            Next();
            if (AtWord("ALL") || AtWord("DISTINCT")) {
                op += " " + Cur().Value;
                Next();
            }
            left = MakeBinary(op, std::move(left), ParseMultiplicative());
        } else {
            return left;
        }
    }
}

TExprPtr TPlSqlParser::ParseMultiplicative() {
    TExprPtr left = ParseUnary();
    while (AtSymbol("*") || AtSymbol("/") || AtWord("MOD") || AtWord("REM")) {
        const std::string op = Cur().Value;
        Next();
        left = MakeBinary(op, std::move(left), ParseUnary());
    }
    return left;
}

TExprPtr TPlSqlParser::ParseUnary() {
    if (AtSymbol("-") || AtSymbol("+")) {
        auto expr = MakeExpr(TExprKind::Unary, Cur().Pos);
        expr->Op = Cur().Value;
        Next();
        Enter();
        expr->Operands.push_back(ParseUnary());
        Leave();
        return Done(std::move(expr));
    }
    return ParsePower();
}

TExprPtr TPlSqlParser::ParsePower() {
    TExprPtr base = ParsePrimary();
    while (AcceptSymbol("**")) {
        Enter();
        base = MakeBinary("**", std::move(base), ParseUnary());
        Leave();
    }
    return base;
}

bool TPlSqlParser::AtTypedLiteral() const {
    const TPlSqlToken& next = Peek(1);
    return (AtWord("DATE") || AtWord("TIMESTAMP") || AtWord("INTERVAL")) &&
           next.Kind == TTokenKind::String;
}

TExprPtr TPlSqlParser::ParsePrimary() {
    const TPlSqlToken& token = Cur();
    const TSourcePos pos = token.Pos;
    switch (token.Kind) {
        case TTokenKind::Number: {
            auto expr = MakeExpr(TExprKind::Number, pos);
            expr->Value = token.Value;
            Next();
            return expr;
        }
        case TTokenKind::String: {
            auto expr = MakeExpr(TExprKind::String, pos);
            expr->Value = token.Value;
            Next();
            return expr;
        }
        case TTokenKind::Inquiry: {
            auto expr = MakeExpr(TExprKind::Inquiry, pos);
            expr->Value = token.Value;
            Next();
            return expr;
        }
        case TTokenKind::BindVariable:
        case TTokenKind::QuotedIdentifier:
            return ParseTarget();
        case TTokenKind::Symbol:
            if (token.IsSymbol("(")) {
                Next();
                TExprPtr inner = ParseExpression();
                ExpectSymbol(")", AfterExpression({}, {}, {")"}));
                return inner;
            }
            break;
        case TTokenKind::Word:
            if (token.Value == "NULL") {
                Next();
                return MakeExpr(TExprKind::Null, pos);
            }
            if (token.Value == "TRUE" || token.Value == "FALSE") {
                auto expr = MakeExpr(TExprKind::Boolean, pos);
                expr->Value = token.Value;
                Next();
                return expr;
            }
            if (token.Value == "CASE") {
                return ParseCaseExpression();
            }
            if (AtTypedLiteral()) {
                auto expr = MakeExpr(TExprKind::TypedLiteral, pos);
                expr->Op = token.Value;
                Next();
                expr->Value = Cur().Value;
                Next();
                if (expr->Op == "INTERVAL") {
                    for (int side = 0; side < 2 && IsIntervalUnit(Cur()); ++side) {
                        expr->Op += " " + Cur().Value;
                        Next();
                        if (AtSymbol("(")) {
                            SkipBalanced();
                        }
                        if (side == 0 && AtWord("TO")) {
                            expr->Op += " TO";
                            Next();
                        } else {
                            break;
                        }
                    }
                }
                return expr;
            }
            if ((token.Value == "CAST" || token.Value == "TREAT") && Peek(1).IsSymbol("(")) {
                auto expr = MakeExpr(TExprKind::Cast, pos);
                expr->Op = token.Value;
                Next();
                Next();
                Enter();
                expr->Operands.push_back(ParseExpression());
                ExpectWord("AS", AfterExpression({}, {"as"}));
                expr->Type = ParseType(TypeStart());
                ExpectSymbol(")", {")"});
                Leave();
                ParseNameLinks(expr->Parts);
                return Done(std::move(expr));
            }
            if (token.Value == "NEW" && Peek(1).IsName()) {
                auto expr = MakeExpr(TExprKind::New, pos);
                Next();
                expr->Type.Pos = Cur().Pos;
                expr->Type.Name.push_back(IdentifierOf(Cur()));
                Next();
                while (AtSymbol(".") && Peek(1).IsName()) {
                    Next();
                    expr->Type.Name.push_back(IdentifierOf(Cur()));
                    Next();
                }
                if (!AtSymbol("(")) {
                    Fail(List(". ("));
                }
                ParseArguments(expr->Arguments, expr->Type.Name.back().Name);
                ParseNameLinks(expr->Parts);
                return Done(std::move(expr));
            }
            if (token.Value == "SQL" && Peek(1).IsSymbol("%")) {
                auto expr = MakeExpr(TExprKind::Name, pos);
                TNamePart part;
                part.Name = "SQL";
                part.Pos = pos;
                expr->Parts.push_back(std::move(part));
                Next();
                ParseNameLinks(expr->Parts);
                return Done(std::move(expr));
            }
            if (AtIdentifier()) {
                return ParseNameChain();
            }
            break;
        case TTokenKind::Directive:
        case TTokenKind::EndOfFile:
            break;
    }
    Fail(ExpressionStart());
}

TExprPtr TPlSqlParser::ParseCaseExpression() {
    auto expr = MakeExpr(TExprKind::Case, Cur().Pos);
    Next();
    Enter();
    if (!AtWord("WHEN")) {
        expr->Operands.push_back(ParseExpression());
    }
    ExpectWord("WHEN", expr->Operands.empty() ? TExpected{"when"} : AfterExpression({}, {"when"}));
    do {
        TCaseBranch branch;
        branch.When = ParseExpression();
        ExpectWord("THEN", AfterExpression({}, {"then"}));
        branch.Then = ParseExpression();
        expr->Branches.push_back(std::move(branch));
    } while (AcceptWord("WHEN"));
    if (AcceptWord("ELSE")) {
        expr->Else = ParseExpression();
    }
    ExpectWord("END", AfterExpression({}, {"else", "end", "when"}));
    Leave();
    return Done(std::move(expr));
}

TExprPtr TPlSqlParser::ParseNameChain() {
    auto expr = MakeExpr(TExprKind::Name, Cur().Pos);
    TNamePart part;
    part.Name = Cur().Value;
    part.Pos = Cur().Pos;
    expr->Parts.push_back(std::move(part));
    Next();
    ParseNameLinks(expr->Parts);
    return Done(std::move(expr));
}

TExprPtr TPlSqlParser::ParseTarget() {
    if (Cur().Kind == TTokenKind::BindVariable) {
        auto expr = MakeExpr(TExprKind::Bind, Cur().Pos);
        expr->Value = Cur().Value;
        Next();
        ParseNameLinks(expr->Parts);
        return Done(std::move(expr));
    }
    if (!AtIdentifier()) {
        Fail(List("<an identifier> <a double-quoted delimited-identifier> <a bind variable>"));
    }
    return ParseNameChain();
}

void TPlSqlParser::ParseNameLinks(std::vector<TNamePart>& parts) {
    while (true) {
        if (AtSymbol(".")) {
            Next();
            if (!Cur().IsName()) {
                Fail(IdentifierOrKeyword());
            }
            TNamePart part;
            part.Name = Cur().Value;
            part.Pos = Cur().Pos;
            parts.push_back(std::move(part));
            Next();
        } else if (AtSymbol("(")) {
            TNamePart part;
            part.Kind = TNamePart::TKind::Call;
            part.Pos = Cur().Pos;
            // EXTRACT(YEAR FROM d), TRIM(x FROM y): only STANDARD's own, not pkg.trim(...).
            const std::string function = parts.size() == 1 ? parts.back().Name : std::string();
            ParseArguments(part.Arguments, function);
            parts.push_back(std::move(part));
        } else if (AtSymbol("%") && Peek(1).Kind == TTokenKind::Word) {
            Next();
            TNamePart part;
            part.Kind = TNamePart::TKind::Attribute;
            part.Name = Cur().Value;
            part.Pos = Cur().Pos;
            parts.push_back(std::move(part));
            Next();
        } else if (AtSymbol("@") && Peek(1).IsName()) {
            Next();
            TNamePart part;
            part.Kind = TNamePart::TKind::DbLink;
            part.Pos = Cur().Pos;
            part.Name = Cur().Value;
            Next();
            while (AtSymbol(".") && Peek(1).IsName()) {
                Next();
                part.Name += "." + Cur().Value;
                Next();
            }
            parts.push_back(std::move(part));
        } else {
            return;
        }
    }
}

void TPlSqlParser::ParseArguments(std::vector<TArgument>& arguments, const std::string& function) {
    ExpectSymbol("(", {"("});
    Enter();
    if (AcceptSymbol(")")) {
        Leave();
        return;
    }
    auto keyword = [this](const std::string& word) {
        auto expr = MakeExpr(TExprKind::Keyword, Cur().Pos);
        expr->Value = word;
        Next();
        TArgument argument;
        argument.Value = std::move(expr);
        return argument;
    };
    if (function == "EXTRACT" && Cur().Kind == TTokenKind::Word && Peek(1).IsWord("FROM")) {
        arguments.push_back(keyword(Cur().Value));
        Next();
        TArgument source;
        source.Name = "FROM";
        source.Value = ParseExpression();
        arguments.push_back(std::move(source));
        ExpectSymbol(")", AfterExpression({}, {}, {")"}));
        Leave();
        return;
    }
    if (function == "TRIM") {
        if (AtWord("LEADING") || AtWord("TRAILING") || AtWord("BOTH")) {
            arguments.push_back(keyword(Cur().Value));
        }
        if (!AtWord("FROM")) {
            TArgument first;
            first.Value = ParseExpression();
            arguments.push_back(std::move(first));
        }
        if (AcceptWord("FROM")) {
            TArgument source;
            source.Name = "FROM";
            source.Value = ParseExpression();
            arguments.push_back(std::move(source));
        }
        ExpectSymbol(")", AfterExpression({}, {"from"}, {")"}));
        Leave();
        return;
    }
    while (true) {
        TArgument argument;
        if (Cur().IsName() && Peek(1).IsSymbol("=>")) {
            argument.Name = Cur().Value;
            Next();
            Next();
        }
        argument.Value = ParseExpression();
        if (argument.Name.empty() && AcceptSymbol("=>")) {
            argument.Choice = std::move(argument.Value);
            argument.Value = ParseExpression();
        }
        if (HasClauseArguments(function) && !AtSymbol(",") && !AtSymbol(")")) {
            int level = 0;
            while (!Cur().IsEnd() && !(level == 0 && (AtSymbol(",") || AtSymbol(")")))) {
                if (AtSymbol(";")) {
                    Fail({")"});
                }
                level += AtSymbol("(") ? 1 : (AtSymbol(")") ? -1 : 0);
                Next();
            }
        }
        arguments.push_back(std::move(argument));
        if (AcceptSymbol(",")) {
            continue;
        }
        ExpectSymbol(")", AfterExpression({}, {"=>"}, {")", ","}));
        break;
    }
    Leave();
}

TTypeRef TPlSqlParser::ParseType(const TExpected& expected) {
    TTypeRef type;
    type.Pos = Cur().Pos;
    auto named = [&type](std::string name) {
        TIdentifier identifier;
        identifier.Name = std::move(name);
        identifier.Pos = type.Pos;
        type.Name.push_back(std::move(identifier));
    };
    auto sizes = [this, &type] {
        if (!AtSymbol("(")) {
            return;
        }
        Next();
        while (true) {
            if (AtSymbol("-") && Peek(1).Kind == TTokenKind::Number) {
                Next();
                type.Arguments.push_back("-" + Cur().Value);
                Next();
            } else if (Cur().Kind == TTokenKind::Number || AtSymbol("*")) {
                type.Arguments.push_back(Cur().Value);
                Next();
            } else {
                Fail(List("<an integer> *"));
            }
            if (AtWord("CHAR") || AtWord("BYTE")) {
                type.LengthSemantics = Cur().Value;
                Next();
            }
            if (!AcceptSymbol(",")) {
                break;
            }
        }
        ExpectSymbol(")", List(") , byte char"));
    };
    auto characterSet = [this] {
        if (AtWord("CHARACTER") && Peek(1).IsWord("SET")) {
            Next();
            Next();
            ExpectIdentifier(Identifier());
            if (AcceptSymbol("%")) {
                ExpectWord("CHARSET", {"charset"});
            }
        }
    };
    if (AtWord("LONG") && Peek(1).IsWord("RAW")) {
        Next();
        Next();
        named("LONG RAW");
        return type;
    }
    if (AtWord("DOUBLE") && Peek(1).IsWord("PRECISION")) {
        Next();
        Next();
        named("DOUBLE PRECISION");
        return type;
    }
    if ((AtWord("CHARACTER") || AtWord("CHAR") || AtWord("NCHAR")) && Peek(1).IsWord("VARYING")) {
        const std::string name = Cur().Value + " VARYING";
        Next();
        Next();
        named(name);
        sizes();
        characterSet();
        return type;
    }
    if (AtWord("NATIONAL") && (Peek(1).IsWord("CHAR") || Peek(1).IsWord("CHARACTER"))) {
        Next();
        std::string name = "NATIONAL " + Cur().Value;
        Next();
        if (AcceptWord("VARYING")) {
            name += " VARYING";
        }
        named(name);
        sizes();
        return type;
    }
    if (AtWord("TIMESTAMP") && !Peek(1).IsSymbol(".") && !Peek(1).IsSymbol("%")) {
        Next();
        sizes();
        std::string name = "TIMESTAMP";
        if (AcceptWord("WITH")) {
            name += AcceptWord("LOCAL") ? " WITH LOCAL" : " WITH";
            ExpectWord("TIME", {"time"});
            ExpectWord("ZONE", {"zone"});
            name += " TIME ZONE";
        }
        named(name);
        return type;
    }
    if (AtWord("INTERVAL") && (Peek(1).IsWord("YEAR") || Peek(1).IsWord("DAY"))) {
        Next();
        const bool year = AtWord("YEAR");
        Next();
        sizes();
        ExpectWord("TO", {"to"});
        ExpectWord(year ? "MONTH" : "SECOND", {year ? "month" : "second"});
        if (!year) {
            sizes();
        }
        named(year ? "INTERVAL YEAR TO MONTH" : "INTERVAL DAY TO SECOND");
        return type;
    }
    if (AtWord("REF") && Peek(1).IsName() && !Peek(1).IsWord("CURSOR")) {
        Next();
        type.IsRef = true;
    }
    if (!AtIdentifier() && !AtWord("DECIMAL")) {
        Fail(expected);
    }
    type.Name.push_back(IdentifierOf(Cur()));
    Next();
    while (AtSymbol(".") && Peek(1).IsName()) {
        Next();
        type.Name.push_back(IdentifierOf(Cur()));
        Next();
    }
    if (AtSymbol("@") && Peek(1).IsName()) {
        Next();
        Next();
        while (AtSymbol(".") && Peek(1).IsName()) {
            Next();
            Next();
        }
    }
    if (AcceptSymbol("%")) {
        if (!AtWord("TYPE") && !AtWord("ROWTYPE")) {
            Fail(List("rowtype type"));
        }
        type.Attribute = Cur().Value;
        Next();
        return type;
    }
    sizes();
    characterSet();
    return type;
}

}  // namespace quillmark::sandbox::plsql
