// Recursive-descent parser of PL/SQL units and blocks. One syntax error ends
// the parse (TPlSqlSyntaxError, at the first token that does not fit, with
// Oracle's PLS-00103 text); errors Oracle reports and parses on after
// (PLS-00113) are collected.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "oracle/sandbox/plsql/PlSqlSyntaxError.h"
#include "oracle/sandbox/plsql/PlSqlUnit.h"

namespace quillmark::sandbox::plsql {

struct TPlSqlDiagnostic {
    TSourcePos Pos;
    std::string Text;
};

// The whole front end on source lines: tokens, conditional compilation,
// parse. Throws TPlSqlSyntaxError; Diagnostics receives the errors the parse
// went on after.
TPlSqlUnit ParsePlSqlUnit(TUnitKind kind, const std::vector<std::string>& sourceLines,
                          std::vector<TPlSqlDiagnostic>& diagnostics);
TPlSqlUnit ParsePlSqlBlock(const std::vector<std::string>& sourceLines,
                           std::vector<TPlSqlDiagnostic>& diagnostics);

// PL/SQL's reserved words: never identifiers unless quoted.
bool IsPlSqlReservedWord(std::string_view upperWord);

class TPlSqlParser {
public:
    // Tokens as the lexer gives them, ending with the EndOfFile token.
    explicit TPlSqlParser(std::vector<TPlSqlToken> tokens);

    TPlSqlUnit ParseUnit(TUnitKind kind);
    // [DECLARE ...] BEGIN ... END [label]; and nothing after it.
    TPlSqlUnit ParseAnonymousBlock();

    const std::vector<TPlSqlDiagnostic>& Diagnostics() const { return diagnostics_; }

private:
    using TExpected = std::vector<std::string>;
    enum class TDeclarationContext { Block, Subprogram, Package, PackageBody, CompoundTrigger };
    enum class TSqlStop { Semicolon, CloseParen };

    // Tokens.
    const TPlSqlToken& Cur() const { return tokens_[pos_]; }
    const TPlSqlToken& Peek(std::size_t ahead) const;
    void Next();
    bool AtWord(std::string_view word) const { return Cur().IsWord(word); }
    bool AtSymbol(std::string_view symbol) const { return Cur().IsSymbol(symbol); }
    bool AcceptWord(std::string_view word);
    bool AcceptSymbol(std::string_view symbol);
    void ExpectWord(std::string_view word, const TExpected& expected);
    void ExpectSymbol(std::string_view symbol, const TExpected& expected);
    // ";" after a statement or declaration; Oracle's note when it would have
    // put one in before END or BEGIN.
    void ExpectSemicolon(const TExpected& expected);
    [[noreturn]] void Fail(const TExpected& expected, const std::string& substitute = "") const;
    bool AtIdentifier() const;
    TIdentifier ExpectIdentifier(const TExpected& expected);
    TIdentifier IdentifierOf(const TPlSqlToken& token) const;
    void SkipBalanced();
    void Enter();
    void Leave() { --depth_; }

    // Units.
    void ParseUnitName(TPlSqlUnit& unit);
    void ParseStandaloneSubprogram(TPlSqlUnit& unit, bool isFunction);
    void ParsePackage(TPlSqlUnit& unit);
    void ParsePackageBody(TPlSqlUnit& unit);
    void ParseTrigger(TPlSqlUnit& unit);
    void ParseTriggerHeader(TTriggerDefinition& trigger);
    void ParseCompoundTrigger(TTriggerDefinition& trigger);
    void ParseObjectType(TPlSqlUnit& unit);
    void ParseTypeElements(TObjectTypeDefinition& type);
    void ParseTypeBody(TPlSqlUnit& unit);
    void ParseLibrary(TPlSqlUnit& unit);
    void ParseUnitOptions(std::vector<std::string>& options);
    void ParseUnitEnd(const TIdentifier& name);
    void CheckEndName(const TIdentifier& endName, const TIdentifier& name);
    void ExpectEndOfText();

    // Declarations.
    void ParseDeclarations(TDeclarationContext context, std::vector<TPlSqlDeclaration>& out);
    TPlSqlDeclaration ParseVariable();
    TPlSqlDeclaration ParseTypeDefinition();
    TPlSqlDeclaration ParseSubtype();
    TPlSqlDeclaration ParseCursor();
    TPlSqlDeclaration ParsePragma();
    std::unique_ptr<TPlSqlSubprogram> ParseSubprogram(TDeclarationContext context);
    std::unique_ptr<TPlSqlSubprogram> ParseMethod(bool withBody);
    void ParseSubprogramHeading(TPlSqlSubprogram& subprogram);
    void ParseSubprogramOptions(TPlSqlSubprogram& subprogram);
    void ParseSubprogramBody(TPlSqlSubprogram& subprogram);
    void ParseParameters(std::vector<TParameter>& parameters, bool cursor);
    TField ParseField(bool attribute);

    // Blocks and statements.
    std::unique_ptr<TPlSqlBlock> ParseBlock();
    void ParseBlockBody(TPlSqlBlock& block);
    TStatementList ParseStatements(const std::vector<std::string_view>& terminators);
    TStatementPtr ParseStatement();
    void ParseIf(TPlSqlStatement& statement);
    void ParseCaseStatement(TPlSqlStatement& statement);
    void ParseLoopBody(TPlSqlStatement& statement);
    void ParseFor(TPlSqlStatement& statement);
    void ParseForall(TPlSqlStatement& statement);
    void ParseExitOrContinue(TPlSqlStatement& statement);
    void ParseExecuteImmediate(TPlSqlStatement& statement);
    void ParseOpen(TPlSqlStatement& statement);
    void ParseFetch(TPlSqlStatement& statement);
    void ParseUsing(std::vector<TUsingArgument>& arguments);
    void ParseAssignmentOrCall(TPlSqlStatement& statement);
    std::vector<TExprPtr> ParseIntoTargets(bool& bulkCollect);

    // Expressions and types.
    TExprPtr ParseExpression();
    TExprPtr ParseOr();
    TExprPtr ParseAnd();
    TExprPtr ParseNot();
    TExprPtr ParseComparison();
    TExprPtr ParseAdditive();
    TExprPtr ParseMultiplicative();
    TExprPtr ParseUnary();
    TExprPtr ParsePower();
    TExprPtr ParsePrimary();
    TExprPtr ParseNameChain();
    TExprPtr ParseCaseExpression();
    void ParseNameLinks(std::vector<TNamePart>& parts);
    void ParseArguments(std::vector<TArgument>& arguments, const std::string& function);
    TExprPtr ParseTarget();
    TTypeRef ParseType(const TExpected& expected);
    bool AtTypedLiteral() const;

    // Embedded SQL.
    std::unique_ptr<TSqlStatement> ParseSql(TSqlStop stop);
    void ParseSqlChain(TSqlStatement& sql, bool tablePosition, bool columnsMayFollow);

    std::vector<TPlSqlToken> tokens_;
    std::size_t pos_ = 0;
    int depth_ = 0;
    std::vector<TPlSqlDiagnostic> diagnostics_;
};

}  // namespace quillmark::sandbox::plsql
