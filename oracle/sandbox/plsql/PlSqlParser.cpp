/*
 * Parses PL/SQL units (standalone procedures and functions, package specs and bodies, triggers,
 * object types and type bodies, libraries) and anonymous blocks into a TPlSqlUnit by recursive
 * descent over a token vector. ParseLines runs the lexer, passes the tokens through
 * TConditionalCompiler::Apply, builds a TPlSqlParser and calls one entry point on it. The parser
 * walks tokens_ with the index pos_. A hard syntax error throws TPlSqlSyntaxError, built from the
 * current token and the list of what could have come next. A mismatched END name is only recorded
 * in diagnostics_. Each unit parse demands end-of-file and then moves tokens_ into the result, so
 * one parser object serves a single parse call.
 */
#include "oracle/sandbox/plsql/PlSqlParser.h"

#include <algorithm>

#include "oracle/sandbox/plsql/ConditionalCompiler.h"
#include "oracle/sandbox/plsql/PlSqlGrammar.h"
#include "oracle/sandbox/plsql/PlSqlLexer.h"

namespace quillmark::sandbox::plsql {

using namespace grammar;

namespace {

// Deeper nesting of blocks, statements and expressions than this is refused
// rather than risking the stack.
constexpr int kMaxDepth = 100;

// Words that may close a block's main statement list: EXCEPTION opens the handlers and END closes
// the block. ParseStatements honours them only after at least one statement, so "BEGIN END;" fails
// at END.
const std::vector<std::string_view> kBlockEnd = {"END", "EXCEPTION"};

// Words offered in the error when a standalone procedure heading is followed by neither IS nor AS.
// The list covers everything that could still have continued or ended the heading at that point.
TExpected ProcedureHeading() {
    return List(
        "( ; is with default authid as cluster compress order using compiled wrapped external "
        "deterministic parallel_enable pipelined result_cache accessible rewrite");
}

// Offered when a function heading lacks RETURN after its name or parameter list.
TExpected FunctionHeading() {
    return List("( return compress compiled wrapped");
}

// Offered when a function heading is not followed by IS or AS. It starts with ". @ %" because the
// return type itself might still have continued.
TExpected AfterReturnType() {
    return List(
        ". @ % ; is authid as cluster order using external character deterministic "
        "parallel_enable pipelined aggregate result_cache accessible rewrite");
}

// plainName is true when the declared type ended on a plain word, as in "v NUMBER". That type
// could still take a qualifier, a remote link, an attribute, a size or a RANGE, so the larger list
// is offered. After "VARCHAR2(10)" or "%TYPE" only the short list applies.
TExpected AfterVariableType(bool plainName) {
    return plainName ? List(":= . ( @ % ; not null range default character")
                     : List(":= ; not null default character");
}

// Builds the error list for a token that starts no declaration. "begin" and "end" go first, and
// only when the declaring context may stop there. For example, a package body passes both flags
// and gets "begin", "end", "function", and so on.
TExpected DeclarationStart(bool begin, bool end) {
    TExpected result;
    if (begin) {
        result.emplace_back("begin");
    }
    if (end) {
        result.emplace_back("end");
    }
    const TExpected tail = List(
        "function pragma procedure subtype type <an identifier> "
        "<a double-quoted delimited-identifier> current cursor delete exists prior");
    result.insert(result.end(), tail.begin(), tail.end());
    return result;
}

// Offered after an END that carried no name, where either a name or the semicolon may come next.
TExpected AfterEnd() {
    return List(
        "; <an identifier> <a double-quoted delimited-identifier> current delete exists prior");
}

// Linear search; the word lists it is used on are short.
bool Contains(const std::vector<std::string_view>& words, std::string_view word) {
    return std::find(words.begin(), words.end(), word) != words.end();
}

}  // namespace

namespace {

// Strict source order by line, then column. Equal positions are not Before, which ParseLines
// relies on to let a lexical error win a tie.
bool Before(TSourcePos a, TSourcePos b) {
    return a.Line < b.Line || (a.Line == b.Line && a.Column < b.Column);
}

// Tokens, conditional compilation and the parse; an error the tokens alone
// show counts where it comes first in the text.
template <typename TParse>
TPlSqlUnit ParseLines(const std::vector<std::string>& sourceLines,
                      std::vector<TPlSqlDiagnostic>& diagnostics, TParse parse) {
    // The lexer never throws. An unterminated string, quoted identifier or comment only cuts the
    // token list short and records the first such error.
    TPlSqlLexer lexer(sourceLines);
    std::vector<TPlSqlToken> tokens = lexer.Tokenize();
    // Captured before the tokens are moved away, so the lexical error can be rethrown after the
    // parse whatever its outcome.
    const TPlSqlSyntaxError lexical(lexer.LexicalError(), lexer.LexicalErrorPos());
    const bool lexicalError = !lexer.LexicalError().empty();
    TPlSqlUnit unit;
    try {
        // Conditional compilation rewrites the token stream before the parser sees it. The parser
        // constructor then appends an EndOfFile token if the result lacks one.
        TPlSqlParser parser(TConditionalCompiler::Apply(std::move(tokens)));
        try {
            unit = parse(parser);
        } catch (const TPlSqlSyntaxError&) {
            // Diagnostics such as END-name mismatches found before the failure are handed back
            // even when the parse throws.
            diagnostics = parser.Diagnostics();
            throw;
        }
        diagnostics = parser.Diagnostics();
    } catch (const TPlSqlSyntaxError& error) {
        // The tokens stop where the unterminated construct began, so a parse failure caused by the
        // cut usually lands at or after the lexical position. In that case the lexical message is
        // reported instead. Example: a lexical error at 3:5 and a syntax error at 3:5 give the
        // lexical one. A syntax error at 2:9 is thrown as is.
        if (lexicalError && !Before(error.Pos(), lexical.Pos())) {
            throw lexical;
        }
        throw;
    }
    // A parse that still succeeds on the shortened token list is not accepted while the lexer
    // reported an error; diagnostics were already stored above.
    if (lexicalError) {
        throw lexical;
    }
    return unit;
}

}  // namespace

// Parses a named unit whose kind the caller already knows (from the surrounding CREATE statement);
// the source starts at the optional EDITIONABLE word or at the unit keyword.
TPlSqlUnit ParsePlSqlUnit(TUnitKind kind, const std::vector<std::string>& sourceLines,
                          std::vector<TPlSqlDiagnostic>& diagnostics) {
    return ParseLines(sourceLines, diagnostics,
                      [kind](TPlSqlParser& parser) { return parser.ParseUnit(kind); });
}

// Parses a DECLARE or BEGIN block that must be followed by a semicolon and then nothing else.
TPlSqlUnit ParsePlSqlBlock(const std::vector<std::string>& sourceLines,
                           std::vector<TPlSqlDiagnostic>& diagnostics) {
    return ParseLines(sourceLines, diagnostics,
                      [](TPlSqlParser& parser) { return parser.ParseAnonymousBlock(); });
}

// Guarantees a trailing EndOfFile token, so Peek, Cur and Next never run off the vector. The token
// sits at the last token's end position, or at 1:1 when the input was empty.
TPlSqlParser::TPlSqlParser(std::vector<TPlSqlToken> tokens) : tokens_(std::move(tokens)) {
    if (tokens_.empty() || !tokens_.back().IsEnd()) {
        TPlSqlToken end;
        end.Kind = TTokenKind::EndOfFile;
        end.Text = end.Value = "end-of-file";
        end.Pos = end.EndPos = tokens_.empty() ? TSourcePos{1, 1} : tokens_.back().EndPos;
        tokens_.push_back(std::move(end));
    }
}

// ---------------------------------------------------------------- tokens

const TPlSqlToken& TPlSqlParser::Peek(std::size_t ahead) const {
    // Look-ahead is clamped to the last token. Peek(3) near the end therefore yields the EndOfFile
    // token rather than reading out of range.
    return tokens_[std::min(pos_ + ahead, tokens_.size() - 1)];
}

// Never steps past EndOfFile. Loops that call Next must test IsEnd themselves to finish.
void TPlSqlParser::Next() {
    if (!Cur().IsEnd()) {
        ++pos_;
    }
}

bool TPlSqlParser::AcceptWord(std::string_view word) {
    if (AtWord(word)) {
        Next();
        return true;
    }
    return false;
}

bool TPlSqlParser::AcceptSymbol(std::string_view symbol) {
    if (AtSymbol(symbol)) {
        Next();
        return true;
    }
    return false;
}

void TPlSqlParser::ExpectWord(std::string_view word, const TExpected& expected) {
    if (!AcceptWord(word)) {
        Fail(expected);
    }
}

void TPlSqlParser::ExpectSymbol(std::string_view symbol, const TExpected& expected) {
    if (!AcceptSymbol(symbol)) {
        Fail(expected);
    }
}

// When the missing semicolon is noticed at END or BEGIN, the usual place one was left out, ";" is
// passed as the substitute argument to the error; elsewhere an empty string is passed.
void TPlSqlParser::ExpectSemicolon(const TExpected& expected) {
    if (!AcceptSymbol(";")) {
        Fail(expected, AtWord("END") || AtWord("BEGIN") ? ";" : "");
    }
}

// Always throws; the message is built from the current token and the expected list.
void TPlSqlParser::Fail(const TExpected& expected, const std::string& substitute) const {
    throw TPlSqlSyntaxError::Encountered(Cur(), expected, substitute);
}

// A quoted identifier always counts as an identifier. A plain word counts only when
// IsPlSqlReservedWord rejects it.
bool TPlSqlParser::AtIdentifier() const {
    const TPlSqlToken& token = Cur();
    return token.Kind == TTokenKind::QuotedIdentifier ||
           (token.Kind == TTokenKind::Word && !IsPlSqlReservedWord(token.Value));
}

// Takes Value, not Text, as the name, and keeps the token's start position for later diagnostics.
TIdentifier TPlSqlParser::IdentifierOf(const TPlSqlToken& token) const {
    TIdentifier identifier;
    identifier.Name = token.Value;
    identifier.Pos = token.Pos;
    identifier.Quoted = token.Kind == TTokenKind::QuotedIdentifier;
    return identifier;
}

TIdentifier TPlSqlParser::ExpectIdentifier(const TExpected& expected) {
    if (!AtIdentifier()) {
        Fail(expected);
    }
    TIdentifier identifier = IdentifierOf(Cur());
    Next();
    return identifier;
}

// Counts parentheses so nested lists are skipped whole. Example: "( a ( b ) ) ;" goes to levels 1,
// 1, 2, 2, 1, 0 and stops with ";" current. Running into EndOfFile first fails with ")" expected.
// Callers check for "(" first; on any other token only that token is skipped.
void TPlSqlParser::SkipBalanced() {
    // At "(": skips to after its ")".
    int level = 0;
    do {
        if (Cur().IsEnd()) {
            Fail({")"});
        }
        if (AtSymbol("(")) {
            ++level;
        } else if (AtSymbol(")")) {
            --level;
        }
        Next();
    } while (level > 0);
}

// depth_ is incremented before the test, so nesting level 101 is the first one refused, reported
// at the current token.
void TPlSqlParser::Enter() {
    if (++depth_ > kMaxDepth) {
        throw TPlSqlSyntaxError("PLS-00123: program too large (nesting too deep)", Cur().Pos);
    }
}

// ---------------------------------------------------------------- units

TPlSqlUnit TPlSqlParser::ParseUnit(TUnitKind kind) {
    TPlSqlUnit unit;
    unit.Kind = kind;
    // An edition keyword is skipped only when another word follows it, which should be the unit
    // keyword checked next.
    if ((AtWord("EDITIONABLE") || AtWord("NONEDITIONABLE") || AtWord("EDITIONING")) &&
        Peek(1).Kind == TTokenKind::Word) {
        Next();
    }
    switch (kind) {
        case TUnitKind::Procedure:
        case TUnitKind::Function: {
            const bool isFunction = kind == TUnitKind::Function;
            // Taken before the keyword is consumed, so the subprogram's position is that of the
            // PROCEDURE or FUNCTION word.
            const TSourcePos pos = Cur().Pos;
            ExpectWord(isFunction ? "FUNCTION" : "PROCEDURE",
                       {isFunction ? "function" : "procedure"});
            ParseUnitName(unit);
            // The subprogram object must exist before ParseStandaloneSubprogram, which fills it
            // through unit.Subprogram.
            unit.Subprogram = std::make_unique<TPlSqlSubprogram>();
            unit.Subprogram->Pos = pos;
            ParseStandaloneSubprogram(unit, isFunction);
            break;
        }
        case TUnitKind::Package:
        case TUnitKind::PackageBody:
            ExpectWord("PACKAGE", {"package"});
            if (kind == TUnitKind::PackageBody) {
                ExpectWord("BODY", {"body"});
            }
            ParseUnitName(unit);
            if (kind == TUnitKind::Package) {
                ParsePackage(unit);
            } else {
                ParsePackageBody(unit);
            }
            break;
        case TUnitKind::Trigger:
            ExpectWord("TRIGGER", {"trigger"});
            ParseUnitName(unit);
            ParseTrigger(unit);
            break;
        case TUnitKind::Type:
        case TUnitKind::TypeBody:
            ExpectWord("TYPE", {"type"});
            if (kind == TUnitKind::TypeBody) {
                ExpectWord("BODY", {"body"});
            }
            ParseUnitName(unit);
            if (kind == TUnitKind::Type) {
                ParseObjectType(unit);
            } else {
                ParseTypeBody(unit);
            }
            break;
        case TUnitKind::Library:
            ExpectWord("LIBRARY", {"library"});
            ParseUnitName(unit);
            ParseLibrary(unit);
            break;
    }
    // The unit keeps the tokens, so token indices stored during the parse, such as a trigger's
    // WHEN range, index into unit.Tokens. The parser is left without tokens.
    unit.Tokens = std::move(tokens_);
    return unit;
}

// Only DECLARE or BEGIN may open an anonymous block; the block is followed by a semicolon and end
// of text.
TPlSqlUnit TPlSqlParser::ParseAnonymousBlock() {
    TPlSqlUnit unit;
    unit.AnonymousBlock = true;
    if (!AtWord("DECLARE") && !AtWord("BEGIN")) {
        Fail(List("begin declare"));
    }
    unit.Block = ParseBlock();
    ExpectSemicolon(AfterEnd());
    ExpectEndOfText();
    unit.Tokens = std::move(tokens_);
    return unit;
}

// A dot becomes owner.name only when a name token follows it. "scott.p" gives Owner scott and Name
// p. The second part is taken with IdentifierOf, so it skips the reserved-word check that
// ExpectIdentifier applies to the first part.
void TPlSqlParser::ParseUnitName(TPlSqlUnit& unit) {
    TIdentifier first = ExpectIdentifier(Identifier());
    if (AtSymbol(".") && Peek(1).IsName()) {
        Next();
        unit.Owner = first;
        unit.Name = IdentifierOf(Cur());
        Next();
    } else {
        unit.Name = first;
    }
}

// Standalone procedure or function after its name: heading, IS or AS, then a body, a semicolon and
// end of text.
void TPlSqlParser::ParseStandaloneSubprogram(TPlSqlUnit& unit, bool isFunction) {
    TPlSqlSubprogram& subprogram = *unit.Subprogram;
    subprogram.IsFunction = isFunction;
    subprogram.Name = unit.Name;
    ParseSubprogramHeading(subprogram);
    // ParseSubprogramOptions sets External for AGGREGATE USING, which has no IS or AS part. The
    // semicolon is optional there.
    if (subprogram.External) {
        // AGGREGATE USING: no body.
        AcceptSymbol(";");
        ExpectEndOfText();
        return;
    }
    if (!AcceptWord("IS") && !AcceptWord("AS")) {
        // A BEGIN right after the heading passes "is" as the substitute argument to the error,
        // since the IS was most likely left out.
        Fail(isFunction ? AfterReturnType() : ProcedureHeading(), AtWord("BEGIN") ? "is" : "");
    }
    ParseSubprogramBody(subprogram);
    // A LANGUAGE or EXTERNAL call spec is skipped up to, not including, its semicolon; the
    // semicolon is optional before end of text.
    if (subprogram.External) {
        AcceptSymbol(";");
    } else {
        // When END carried a name, nothing but the semicolon can follow, so only ";" is offered.
        ExpectSemicolon(subprogram.Body->EndName.Empty() ? AfterEnd() : TExpected{";"});
    }
    ExpectEndOfText();
}

// Collects unit-level options in any order and any number. It returns without consuming the first
// token that starts none of them. Each option is stored as one string, for example "AUTHID
// DEFINER" or "SHARING=METADATA". The accessor list of ACCESSIBLE BY is skipped and not kept.
void TPlSqlParser::ParseUnitOptions(std::vector<std::string>& options) {
    while (true) {
        if (AtWord("AUTHID")) {
            Next();
            if (!AtWord("CURRENT_USER") && !AtWord("DEFINER")) {
                Fail(List("current_user definer"));
            }
            options.push_back("AUTHID " + Cur().Value);
            Next();
        } else if (AtWord("ACCESSIBLE")) {
            Next();
            ExpectWord("BY", {"by"});
            if (!AtSymbol("(")) {
                Fail({"("});
            }
            SkipBalanced();
            options.emplace_back("ACCESSIBLE BY");
        } else if (AtWord("DEFAULT") && Peek(1).IsWord("COLLATION")) {
            Next();
            Next();
            options.push_back("DEFAULT COLLATION " + ExpectIdentifier(Identifier()).Name);
        } else if (AtWord("SHARING")) {
            Next();
            ExpectSymbol("=", {"="});
            options.push_back("SHARING=" + ExpectIdentifier(Identifier()).Name);
        } else {
            return;
        }
    }
}

// Package spec: options, IS or AS, declarations up to END, then the END name check.
void TPlSqlParser::ParsePackage(TPlSqlUnit& unit) {
    ParseUnitOptions(unit.Options);
    if (!AcceptWord("IS") && !AcceptWord("AS")) {
        Fail(List("is as authid accessible default sharing"), AtWord("BEGIN") ? "is" : "");
    }
    ParseDeclarations(TDeclarationContext::Package, unit.Declarations);
    ParseUnitEnd(unit.Name);
}

// Package body: declarations stop at BEGIN or END. A BEGIN starts the initialization section,
// whose block END closes the whole body.
void TPlSqlParser::ParsePackageBody(TPlSqlUnit& unit) {
    if (!AcceptWord("IS") && !AcceptWord("AS")) {
        Fail(List("is as"), AtWord("BEGIN") ? "is" : "");
    }
    ParseDeclarations(TDeclarationContext::PackageBody, unit.Declarations);
    if (AtWord("BEGIN")) {
        unit.Block = std::make_unique<TPlSqlBlock>();
        unit.Block->Pos = Cur().Pos;
        ParseBlockBody(*unit.Block);
        // The block's END name is checked against the package name; a mismatch only adds a
        // diagnostic.
        CheckEndName(unit.Block->EndName, unit.Name);
        ExpectSemicolon(unit.Block->EndName.Empty() ? AfterEnd() : TExpected{";"});
        ExpectEndOfText();
        return;
    }
    ParseUnitEnd(unit.Name);
}

// The END name is optional. A wrong name is only diagnosed, and the semicolon and end of text are
// still required.
void TPlSqlParser::ParseUnitEnd(const TIdentifier& name) {
    ExpectWord("END", {"end"});
    TIdentifier endName;
    if (AtIdentifier()) {
        endName = IdentifierOf(Cur());
        Next();
        CheckEndName(endName, name);
    }
    ExpectSemicolon(endName.Empty() ? AfterEnd() : TExpected{";"});
    ExpectEndOfText();
}

// Compares Name strings exactly. An empty END name always passes. A mismatch adds a PLS-00113
// diagnostic at the END name, citing where the unit's own name stands, and parsing carries on.
void TPlSqlParser::CheckEndName(const TIdentifier& endName, const TIdentifier& name) {
    if (endName.Empty() || endName.Name == name.Name) {
        return;
    }
    diagnostics_.push_back({endName.Pos, "PLS-00113: END identifier '" + endName.Name +
                                             "' must match '" + name.Name + "' at line " +
                                             std::to_string(name.Pos.Line) + ", column " +
                                             std::to_string(name.Pos.Column)});
}

void TPlSqlParser::ExpectEndOfText() {
    if (!Cur().IsEnd()) {
        Fail({"end-of-file"});
    }
}

// After the header, a trigger has one of three forms: COMPOUND TRIGGER sections, CALL of a routine
// (semicolon optional), or a DECLARE or BEGIN block.
void TPlSqlParser::ParseTrigger(TPlSqlUnit& unit) {
    TTriggerDefinition& trigger = unit.Trigger;
    ParseTriggerHeader(trigger);
    if (AtWord("COMPOUND")) {
        ParseCompoundTrigger(trigger);
        return;
    }
    if (AtWord("CALL")) {
        Next();
        trigger.Call = ParseTarget();
        AcceptSymbol(";");
        ExpectEndOfText();
        return;
    }
    if (!AtWord("DECLARE") && !AtWord("BEGIN")) {
        Fail(
            List("begin call compound declare follows precedes referencing when for enable "
                 "disable"));
    }
    trigger.Body = ParseBlock();
    ExpectSemicolon(trigger.Body->EndName.Empty() ? AfterEnd() : TExpected{";"});
    ExpectEndOfText();
}

// Reads the timing word, the event list, the ON target and then any number of trailing clauses.
// BEFORE, AFTER and FOR are stored as the word itself; INSTEAD OF is stored as one string.
void TPlSqlParser::ParseTriggerHeader(TTriggerDefinition& trigger) {
    if (AtWord("BEFORE") || AtWord("AFTER") || AtWord("FOR")) {
        trigger.Timing = Cur().Value;
        Next();
    } else if (AtWord("INSTEAD")) {
        Next();
        ExpectWord("OF", {"of"});
        trigger.Timing = "INSTEAD OF";
    } else {
        Fail(List("after before for instead"));
    }
    // Events: INSERT, DELETE, UPDATE [OF columns], or database and DDL events.
    do {
        TTriggerEvent event;
        if (AtWord("UPDATE")) {
            Next();
            event.Event = "UPDATE";
            if (AcceptWord("OF")) {
                do {
                    event.Columns.push_back(ExpectIdentifier(Identifier()));
                } while (AcceptSymbol(","));
            }
        } else if (Cur().Kind == TTokenKind::Word && !AtWord("ON") && !AtWord("OR")) {
            event.Event = Cur().Value;
            Next();
            while (Cur().Kind == TTokenKind::Word && !AtWord("ON") && !AtWord("OR")) {
                event.Event += " " + Cur().Value;
                Next();
            }
        } else {
            Fail(List("delete insert update"));
        }
        trigger.Events.push_back(std::move(event));
    } while (AcceptWord("OR"));
    ExpectWord("ON", List("on or"));
    if (AcceptWord("DATABASE")) {
        trigger.Target = "DATABASE";
    } else if (AcceptWord("SCHEMA")) {
        trigger.Target = "SCHEMA";
    } else if (AtWord("NESTED")) {
        Next();
        ExpectWord("TABLE", {"table"});
        trigger.NestedColumn = ExpectIdentifier(Identifier());
        ExpectWord("OF", {"of"});
        trigger.Target = "NESTED TABLE";
        trigger.Table.push_back(ExpectIdentifier(Identifier()));
        if (AcceptSymbol(".")) {
            trigger.Table.push_back(ExpectIdentifier(Identifier()));
        }
    } else {
        // Otherwise a table or view, optionally owner-qualified. "ON scott.SCHEMA" switches Target
        // to SCHEMA and keeps scott as the only Table part.
        trigger.Target = "TABLE";
        trigger.Table.push_back(ExpectIdentifier(Identifier()));
        if (AcceptSymbol(".")) {
            if (AcceptWord("SCHEMA")) {
                trigger.Target = "SCHEMA";
            } else {
                trigger.Table.push_back(ExpectIdentifier(Identifier()));
            }
        }
    }
    // The trailing clauses may come in any order and may repeat. A later repeat overwrites what an
    // earlier one set. The loop returns at the first token that starts none of them, leaving it
    // for ParseTrigger.
    while (true) {
        if (AtWord("REFERENCING")) {
            Next();
            bool any = false;
            // Each OLD, NEW or PARENT alias fills its own slot, and AS is optional. At least one
            // pair is required after REFERENCING.
            while (AtWord("OLD") || AtWord("NEW") || AtWord("PARENT")) {
                const std::string which = Cur().Value;
                Next();
                AcceptWord("AS");
                TIdentifier alias = ExpectIdentifier(Identifier());
                (which == "OLD" ? trigger.OldName
                                : (which == "NEW" ? trigger.NewName : trigger.ParentName)) = alias;
                any = true;
            }
            if (!any) {
                Fail(List("new old parent"));
            }
        } else if (AtWord("FOR") && Peek(1).IsWord("EACH")) {
            Next();
            Next();
            ExpectWord("ROW", {"row"});
            trigger.ForEachRow = true;
        } else if ((AtWord("FORWARD") || AtWord("REVERSE")) && Peek(1).IsWord("CROSSEDITION")) {
            Next();
            Next();
        } else if (AtWord("FOLLOWS") || AtWord("PRECEDES")) {
            const bool follows = AtWord("FOLLOWS");
            Next();
            do {
                std::vector<TIdentifier> name{ExpectIdentifier(Identifier())};
                if (AcceptSymbol(".")) {
                    name.push_back(ExpectIdentifier(Identifier()));
                }
                if (follows) {
                    trigger.Follows.push_back(std::move(name));
                }
            } while (AcceptSymbol(","));
        } else if (AtWord("ENABLE") || AtWord("DISABLE")) {
            trigger.Enabled = AtWord("ENABLE");
            Next();
        } else if (AtWord("WHEN")) {
            Next();
            if (!AtSymbol("(")) {
                Fail({"("});
            }
            // The condition is stored as a token range: WhenFirst is the first token after "(" and
            // WhenEnd is the index of the closing ")". For "WHEN ( x > 1 )" with "(" at index 10,
            // the range is 11 to 14, covering tokens 11 to 13.
            trigger.WhenFirst = pos_ + 1;
            SkipBalanced();
            trigger.WhenEnd = pos_ - 1;
        } else {
            return;
        }
    }
}

// Entered with COMPOUND current; the shared declarations end at the first timing-point word or at
// END.
void TPlSqlParser::ParseCompoundTrigger(TTriggerDefinition& trigger) {
    Next();
    ExpectWord("TRIGGER", {"trigger"});
    trigger.Compound = true;
    ParseDeclarations(TDeclarationContext::CompoundTrigger, trigger.CompoundDeclarations);
    while (AtWord("BEFORE") || AtWord("AFTER") || AtWord("INSTEAD")) {
        TTimingPoint point;
        point.Pos = Cur().Pos;
        point.Timing = Cur().Value;
        Next();
        if (point.Timing == "INSTEAD") {
            ExpectWord("OF", {"of"});
            point.Timing += " OF";
        }
        if (AcceptWord("STATEMENT")) {
            point.Timing += " STATEMENT";
        } else if (AcceptWord("EACH")) {
            ExpectWord("ROW", {"row"});
            point.Timing += " EACH ROW";
        } else {
            Fail(List("each statement"));
        }
        ExpectWord("IS", {"is"});
        point.Body = std::make_unique<TPlSqlBlock>();
        point.Body->Pos = Cur().Pos;
        // Each timing point's IS must be followed directly by BEGIN; DECLARE is rejected there
        // like any other token.
        if (AtWord("DECLARE") || !AtWord("BEGIN")) {
            Fail({"begin"});
        }
        ParseBlockBody(*point.Body);
        // END BEFORE STATEMENT: the block took BEFORE (or AFTER) as its end
        // name; the rest of the timing point's words follow.
        while (AtWord("STATEMENT") || AtWord("EACH") || AtWord("ROW") || AtWord("OF")) {
            Next();
        }
        ExpectSemicolon({";"});
        trigger.TimingPoints.push_back(std::move(point));
    }
    // The compound trigger closes with END and an optional name.
    ExpectWord("END", List("after before end instead"));
    TIdentifier endName;
    if (AtIdentifier()) {
        endName = IdentifierOf(Cur());
        Next();
    }
    // The body block only carries the END name, for callers that look at trigger.Body; the
    // statements live in the timing points.
    trigger.Body = std::make_unique<TPlSqlBlock>();
    trigger.Body->EndName = endName;
    ExpectSemicolon(endName.Empty() ? AfterEnd() : TExpected{";"});
    ExpectEndOfText();
}

// Object type spec: prefix options, then an incomplete type, an UNDER subtype, or IS/AS OBJECT,
// TABLE, VARRAY or OPAQUE, then modifiers and an optional final semicolon.
void TPlSqlParser::ParseObjectType(TPlSqlUnit& unit) {
    TObjectTypeDefinition& type = unit.Type;
    while (true) {
        if (AtWord("FORCE")) {
            Next();
        } else if (AtWord("OID")) {
            Next();
            if (Cur().Kind != TTokenKind::String) {
                Fail({"<a single-quoted SQL string>"});
            }
            Next();
        } else if (AtWord("AUTHID") || AtWord("ACCESSIBLE") || AtWord("SHARING") ||
                   (AtWord("DEFAULT") && Peek(1).IsWord("COLLATION"))) {
            ParseUnitOptions(unit.Options);
        } else {
            break;
        }
    }
    // "CREATE TYPE t;" declares an incomplete type, with no elements at all.
    if (AtSymbol(";") || Cur().IsEnd()) {
        type.Kind = "INCOMPLETE";
        AcceptSymbol(";");
        ExpectEndOfText();
        return;
    }
    if (AcceptWord("UNDER")) {
        type.Kind = "OBJECT";
        type.Supertype.push_back(ExpectIdentifier(Identifier()));
        if (AcceptSymbol(".")) {
            type.Supertype.push_back(ExpectIdentifier(Identifier()));
        }
        ParseTypeElements(type);
    } else if (AcceptWord("IS") || AcceptWord("AS")) {
        if (AcceptWord("OBJECT")) {
            type.Kind = "OBJECT";
            ParseTypeElements(type);
        } else if (AcceptWord("TABLE")) {
            type.Kind = "TABLE";
            ExpectWord("OF", {"of"});
            type.ElementType = ParseType(TypeStart());
        } else if (AtWord("VARRAY") || (AtWord("VARYING") && Peek(1).IsWord("ARRAY"))) {
            type.Kind = "VARRAY";
            if (!AcceptWord("VARRAY")) {
                Next();  // VARYING
                Next();  // ARRAY
            }
            ExpectSymbol("(", {"("});
            type.Limit = ParseExpression();
            ExpectSymbol(")", AfterExpression({}, {}, {")"}));
            ExpectWord("OF", {"of"});
            type.ElementType = ParseType(TypeStart());
        } else if (AcceptWord("OPAQUE")) {
            type.Kind = "OPAQUE";
            // An OPAQUE type's body is skipped unchecked up to the semicolon or end of text.
            while (!Cur().IsEnd() && !AtSymbol(";")) {
                Next();
            }
        } else {
            Fail(List("object opaque table varray varying"));
        }
        // Only collection kinds may restrict their elements to NOT NULL.
        if (type.Kind == "TABLE" || type.Kind == "VARRAY") {
            if (AtWord("NOT") && Peek(1).IsWord("NULL")) {
                Next();
                Next();
                type.ElementNotNull = true;
            }
        }
    } else {
        Fail(List("; accessible as authid force is oid sharing under"));
    }
    // Type modifiers.
    while (true) {
        // NOT is consumed only when a modifier follows, and it negates just that one modifier.
        // PERSISTABLE is accepted but not stored.
        const bool negated =
            AtWord("NOT") && (Peek(1).IsWord("FINAL") || Peek(1).IsWord("INSTANTIABLE") ||
                              Peek(1).IsWord("PERSISTABLE"));
        if (negated) {
            Next();
        }
        if (AtWord("FINAL")) {
            type.Final = !negated;
            Next();
        } else if (AtWord("INSTANTIABLE")) {
            type.Instantiable = !negated;
            Next();
        } else if (AtWord("PERSISTABLE")) {
            Next();
        } else {
            break;
        }
    }
    // The closing semicolon may be left out when nothing else follows.
    if (!AcceptSymbol(";")) {
        if (!Cur().IsEnd()) {
            Fail(List("; final instantiable not persistable"));
        }
    }
    ExpectEndOfText();
}

void TPlSqlParser::ParseTypeElements(TObjectTypeDefinition& type) {
    ExpectSymbol("(", {"("});
    do {
        if (AtWord("PRAGMA")) {
            TPlSqlDeclaration pragma;
            pragma.Kind = TDeclarationKind::Pragma;
            Next();
            pragma.Name = ExpectIdentifier(Identifier());
            if (AtSymbol("(")) {
                SkipBalanced();
            }
            type.Methods.push_back(std::move(pragma));
            continue;
        }
        // NOT starts a method only before OVERRIDING, FINAL or INSTANTIABLE; anything else that is
        // not a method word is read as an attribute.
        const bool method =
            AtWord("MEMBER") || AtWord("STATIC") || AtWord("CONSTRUCTOR") || AtWord("MAP") ||
            AtWord("ORDER") || AtWord("OVERRIDING") || AtWord("FINAL") || AtWord("INSTANTIABLE") ||
            (AtWord("NOT") && (Peek(1).IsWord("OVERRIDING") || Peek(1).IsWord("FINAL") ||
                               Peek(1).IsWord("INSTANTIABLE")));
        if (method) {
            TPlSqlDeclaration declaration;
            declaration.Kind = TDeclarationKind::Subprogram;
            declaration.Subprogram = ParseMethod(false);
            declaration.Name = declaration.Subprogram->Name;
            type.Methods.push_back(std::move(declaration));
        } else {
            // Attributes are parsed with attribute set, so no NOT NULL or default is consumed;
            // such words then surface at the closing ")" check.
            type.Attributes.push_back(ParseField(true));
        }
    } while (AcceptSymbol(","));
    ExpectSymbol(")", List(") , not null"));
}

// A type body holds only method bodies, each parsed with its body, up to END and the unit END name
// check.
void TPlSqlParser::ParseTypeBody(TPlSqlUnit& unit) {
    if (!AcceptWord("IS") && !AcceptWord("AS")) {
        Fail(List("is as"));
    }
    while (!AtWord("END")) {
        const bool method = AtWord("MEMBER") || AtWord("STATIC") || AtWord("CONSTRUCTOR") ||
                            AtWord("MAP") || AtWord("ORDER") || AtWord("OVERRIDING") ||
                            AtWord("FINAL") || AtWord("INSTANTIABLE") || AtWord("NOT");
        if (!method) {
            Fail(List("constructor end final instantiable map member not order overriding static"));
        }
        TPlSqlDeclaration declaration;
        declaration.Kind = TDeclarationKind::Subprogram;
        declaration.Subprogram = ParseMethod(true);
        declaration.Name = declaration.Subprogram->Name;
        unit.Declarations.push_back(std::move(declaration));
    }
    ParseUnitEnd(unit.Name);
}

// A library names its path as a string, then takes optional AGENT or IN clauses (a string or an
// identifier) and CREDENTIAL [schema.]name. The clauses run until ";" or end of text, and the
// semicolon itself is optional.
void TPlSqlParser::ParseLibrary(TPlSqlUnit& unit) {
    if (!AcceptWord("IS") && !AcceptWord("AS")) {
        Fail(List("is as"));
    }
    if (Cur().Kind != TTokenKind::String) {
        Fail({"<a single-quoted SQL string>"});
    }
    unit.LibraryPath = Cur().Value;
    Next();
    while (!Cur().IsEnd() && !AtSymbol(";")) {
        if (AtWord("AGENT") || AtWord("IN")) {
            Next();
            if (Cur().Kind == TTokenKind::String || AtIdentifier()) {
                Next();
                continue;
            }
            Fail({"<a single-quoted SQL string>"});
        }
        if (AtWord("CREDENTIAL")) {
            Next();
            ExpectIdentifier(Identifier());
            if (AcceptSymbol(".")) {
                ExpectIdentifier(Identifier());
            }
            continue;
        }
        Fail(List("; agent credential in"));
    }
    AcceptSymbol(";");
    ExpectEndOfText();
}

// ---------------------------------------------------------------- declarations

void TPlSqlParser::ParseDeclarations(TDeclarationContext context,
                                     std::vector<TPlSqlDeclaration>& out) {
    // The context decides where the declarations stop. Block and Subprogram stop at BEGIN, Package
    // and CompoundTrigger at END, and PackageBody at either. A compound trigger also stops at a
    // timing-point word. The loop has no other exit than a break or a thrown error. At end of text
    // the token is neither a word nor an identifier, so it fails with DeclarationStart.
    Enter();
    const bool endsAtBegin = context == TDeclarationContext::Block ||
                             context == TDeclarationContext::Subprogram ||
                             context == TDeclarationContext::PackageBody;
    const bool endsAtEnd = context == TDeclarationContext::Package ||
                           context == TDeclarationContext::PackageBody ||
                           context == TDeclarationContext::CompoundTrigger;
    // Types, variables and the like come before the first subprogram body.
    bool afterBodies = false;
    while (true) {
        if ((endsAtBegin && AtWord("BEGIN")) || (endsAtEnd && AtWord("END"))) {
            break;
        }
        if (context == TDeclarationContext::CompoundTrigger &&
            (AtWord("BEFORE") || AtWord("AFTER") || AtWord("INSTEAD"))) {
            break;
        }
        if (AtWord("PROCEDURE") || AtWord("FUNCTION")) {
            TPlSqlDeclaration declaration;
            declaration.Kind = TDeclarationKind::Subprogram;
            declaration.Subprogram = ParseSubprogram(context);
            declaration.Name = declaration.Subprogram->Name;
            afterBodies = afterBodies || declaration.Subprogram->Body != nullptr ||
                          declaration.Subprogram->External;
            out.push_back(std::move(declaration));
        } else if (AtWord("PRAGMA")) {
            out.push_back(ParsePragma());
        } else if (AtWord("CURSOR")) {
            out.push_back(ParseCursor());
        } else if (afterBodies) {
            TExpected expected;
            if (endsAtBegin) {
                expected.emplace_back("begin");
            }
            if (endsAtEnd) {
                expected.emplace_back("end");
            }
            for (const char* word : {"function", "pragma", "procedure"}) {
                expected.emplace_back(word);
            }
            Fail(expected);
        } else if (AtWord("TYPE")) {
            out.push_back(ParseTypeDefinition());
        } else if (AtWord("SUBTYPE")) {
            out.push_back(ParseSubtype());
        } else if (AtIdentifier()) {
            out.push_back(ParseVariable());
        } else {
            Fail(DeclarationStart(endsAtBegin, endsAtEnd));
        }
    }
    Leave();
}

// Reads "name EXCEPTION;", "name CONSTANT type ...", or "name type ...", each with optional NOT
// NULL and a := or DEFAULT value.
TPlSqlDeclaration TPlSqlParser::ParseVariable() {
    TPlSqlDeclaration declaration;
    declaration.Name = ExpectIdentifier(Identifier());
    if (AcceptWord("EXCEPTION")) {
        declaration.Kind = TDeclarationKind::Exception;
        ExpectSemicolon({";"});
        return declaration;
    }
    if (AcceptWord("CONSTANT")) {
        declaration.Kind = TDeclarationKind::Constant;
        declaration.Type = ParseType(TypeStart());
    } else {
        // Without CONSTANT, an error at the type position also offers "constant" and "exception",
        // since either could have stood there.
        TExpected expected = List("constant exception");
        const TExpected types = TypeStart();
        expected.insert(expected.end(), types.begin(), types.end());
        declaration.Type = ParseType(expected);
    }
    // Looks at the token just before the current one, the type's last token, to pick the error
    // list for a missing semicolon. For "v NUMBER" the previous token is a word and plainName is
    // true. For "v VARCHAR2(10)" it is ")" and plainName is false.
    const bool plainName = pos_ > 0 && tokens_[pos_ - 1].Kind == TTokenKind::Word &&
                           declaration.Type.Attribute.empty();
    if (AtWord("NOT") && Peek(1).IsWord("NULL")) {
        Next();
        Next();
        declaration.NotNull = true;
    }
    if (AcceptSymbol(":=") || AcceptWord("DEFAULT")) {
        declaration.Default = ParseExpression();
        ExpectSemicolon(AfterExpression({";"}, {}));
    } else {
        ExpectSemicolon(AfterVariableType(plainName));
    }
    return declaration;
}

// Record fields and object attributes: a name, which may be a keyword, and a type. Only record
// fields go on to take NOT NULL and a default value.
TField TPlSqlParser::ParseField(bool attribute) {
    TField field;
    field.Name = ExpectIdentifier(IdentifierOrKeyword());
    field.Type = ParseType(TypeStart());
    if (attribute) {
        return field;
    }
    if (AtWord("NOT") && Peek(1).IsWord("NULL")) {
        Next();
        Next();
        field.NotNull = true;
    }
    if (AcceptSymbol(":=") || AcceptWord("DEFAULT")) {
        field.Default = ParseExpression();
    }
    return field;
}

// TYPE name IS followed by RECORD (fields), TABLE OF (optional NOT NULL and INDEX BY), VARRAY or
// VARYING ARRAY (limit) OF, or REF CURSOR with an optional RETURN type. The whole definition ends
// in a semicolon.
TPlSqlDeclaration TPlSqlParser::ParseTypeDefinition() {
    TPlSqlDeclaration declaration;
    Next();
    declaration.Name = ExpectIdentifier(Identifier());
    if (!AcceptWord("IS") && !AcceptWord("AS")) {
        Fail({"is"});
    }
    if (AcceptWord("RECORD")) {
        declaration.Kind = TDeclarationKind::RecordType;
        ExpectSymbol("(", {"("});
        do {
            declaration.Fields.push_back(ParseField(false));
        } while (AcceptSymbol(","));
        // The error list also carries everything a field's type or default could have continued
        // with, since the ")" is checked right after the last field.
        ExpectSymbol(")", List(") , := . ( @ % not null default character"));
    } else if (AcceptWord("TABLE")) {
        declaration.Kind = TDeclarationKind::CollectionType;
        declaration.CollectionKind = "TABLE";
        ExpectWord("OF", {"of"});
        declaration.Type = ParseType(TypeStart());
        if (AtWord("NOT") && Peek(1).IsWord("NULL")) {
            Next();
            Next();
            declaration.NotNull = true;
        }
        if (AcceptWord("INDEX")) {
            ExpectWord("BY", {"by"});
            declaration.IndexBy = ParseType(TypeStart());
        }
    } else if (AtWord("VARRAY") || (AtWord("VARYING") && Peek(1).IsWord("ARRAY"))) {
        declaration.Kind = TDeclarationKind::CollectionType;
        declaration.CollectionKind = "VARRAY";
        if (!AcceptWord("VARRAY")) {
            Next();  // VARYING
            Next();  // ARRAY
        }
        ExpectSymbol("(", {"("});
        declaration.Limit = ParseExpression();
        ExpectSymbol(")", AfterExpression({}, {}, {")"}));
        ExpectWord("OF", {"of"});
        declaration.Type = ParseType(TypeStart());
        if (AtWord("NOT") && Peek(1).IsWord("NULL")) {
            Next();
            Next();
            declaration.NotNull = true;
        }
    } else if (AcceptWord("REF")) {
        declaration.Kind = TDeclarationKind::RefCursorType;
        ExpectWord("CURSOR", {"cursor"});
        if (AcceptWord("RETURN")) {
            declaration.Type = ParseType(TypeStart());
        }
    } else {
        Fail(List("range table varray record varying ref"));
    }
    ExpectSemicolon({";"});
    return declaration;
}

// SUBTYPE name IS type, with an optional RANGE low .. high and an optional NOT NULL, in that
// order.
TPlSqlDeclaration TPlSqlParser::ParseSubtype() {
    TPlSqlDeclaration declaration;
    declaration.Kind = TDeclarationKind::Subtype;
    Next();
    declaration.Name = ExpectIdentifier(Identifier());
    ExpectWord("IS", {"is"});
    declaration.Type = ParseType(TypeStart());
    if (AcceptWord("RANGE")) {
        declaration.RangeLow = ParseExpression();
        ExpectSymbol("..", AfterExpression({".."}, {}));
        declaration.RangeHigh = ParseExpression();
    }
    if (AtWord("NOT") && Peek(1).IsWord("NULL")) {
        Next();
        Next();
        declaration.NotNull = true;
    }
    ExpectSemicolon(List("; not null range"));
    return declaration;
}

// A cursor with IS has its query parsed by ParseSql up to the statement's semicolon, and returns
// from there. Without IS it is a declaration only and must end at ";".
TPlSqlDeclaration TPlSqlParser::ParseCursor() {
    TPlSqlDeclaration declaration;
    declaration.Kind = TDeclarationKind::Cursor;
    Next();
    declaration.Name = ExpectIdentifier(Identifier());
    if (AtSymbol("(")) {
        // Passing cursor as true keeps OUT and NOCOPY out of the parameter modes.
        ParseParameters(declaration.Parameters, true);
    }
    if (AcceptWord("RETURN")) {
        declaration.Type = ParseType(TypeStart());
    }
    if (AcceptWord("IS")) {
        if (!AtWord("SELECT") && !AtWord("WITH") && !AtSymbol("(")) {
            Fail(List("( select with"));
        }
        declaration.Query = ParseSql(TSqlStop::Semicolon);
        return declaration;
    }
    ExpectSemicolon(List("( ; is return"));
    return declaration;
}

TPlSqlDeclaration TPlSqlParser::ParsePragma() {
    TPlSqlDeclaration declaration;
    declaration.Kind = TDeclarationKind::Pragma;
    Next();
    declaration.Name = ExpectIdentifier(Identifier());
    if (AtSymbol("(")) {
        if (declaration.Name.Name == "EXCEPTION_INIT") {
            Next();
            TArgument exception;
            exception.Value = ParseTarget();
            declaration.PragmaArguments.push_back(std::move(exception));
            ExpectSymbol(",", {","});
            TArgument number;
            number.Value = ParseExpression();
            declaration.PragmaArguments.push_back(std::move(number));
            ExpectSymbol(")", AfterExpression({}, {}, {")"}));
        } else {
            SkipBalanced();
        }
    }
    ExpectSemicolon({";"});
    return declaration;
}

// Covers subprograms declared in packages, blocks, subprograms and compound triggers. A subprogram
// is either a forward declaration or spec entry ending in ";", or a body after IS or AS.
std::unique_ptr<TPlSqlSubprogram> TPlSqlParser::ParseSubprogram(TDeclarationContext context) {
    auto subprogram = std::make_unique<TPlSqlSubprogram>();
    subprogram->Pos = Cur().Pos;
    subprogram->IsFunction = AtWord("FUNCTION");
    Next();
    subprogram->Name = ExpectIdentifier(Identifier());
    ParseSubprogramHeading(*subprogram);
    // External (AGGREGATE USING) subprograms have no IS part and end right at the semicolon.
    if (subprogram->External) {
        ExpectSemicolon({";"});
        return subprogram;
    }
    const bool hasBody = AtWord("IS") || AtWord("AS");
    // In a package spec an IS or AS is not consumed, so the semicolon check below fails at it with
    // the spec's own list of what may follow.
    if (hasBody && context != TDeclarationContext::Package) {
        Next();
        ParseSubprogramBody(*subprogram);
        if (subprogram->External) {
            ExpectSemicolon({";"});
        } else {
            ExpectSemicolon(subprogram->Body->EndName.Empty() ? AfterEnd() : TExpected{";"});
        }
        return subprogram;
    }
    if (subprogram->IsFunction) {
        ExpectSemicolon(context == TDeclarationContext::Package
                            ? List(". @ % ; authid character deterministic parallel_enable "
                                   "pipelined result_cache accessible")
                            : AfterReturnType());
    } else {
        ExpectSemicolon(context == TDeclarationContext::Package ? List("( ; authid accessible")
                                                                : List("( ; is as"));
    }
    return subprogram;
}

std::unique_ptr<TPlSqlSubprogram> TPlSqlParser::ParseMethod(bool withBody) {
    auto subprogram = std::make_unique<TPlSqlSubprogram>();
    subprogram->Pos = Cur().Pos;
    // Inheritance modifiers (NOT, OVERRIDING, FINAL, INSTANTIABLE) are skipped in any order and
    // not recorded.
    while (AtWord("NOT") || AtWord("OVERRIDING") || AtWord("FINAL") || AtWord("INSTANTIABLE")) {
        Next();
    }
    if (AtWord("MEMBER") || AtWord("STATIC") || AtWord("CONSTRUCTOR")) {
        subprogram->MethodKind = Cur().Value;
        Next();
    } else if (AtWord("MAP") || AtWord("ORDER")) {
        // MAP and ORDER must be followed by MEMBER and are stored as "MAP MEMBER" or "ORDER
        // MEMBER".
        subprogram->MethodKind = Cur().Value + " MEMBER";
        Next();
        ExpectWord("MEMBER", {"member"});
    } else {
        Fail(List("constructor map member order static"));
    }
    if (AtWord("PROCEDURE") || AtWord("FUNCTION")) {
        subprogram->IsFunction = AtWord("FUNCTION");
        Next();
    } else {
        Fail(List("function procedure"));
    }
    subprogram->Name = ExpectIdentifier(Identifier());
    ParseSubprogramHeading(*subprogram);
    if (withBody) {
        if (!AcceptWord("IS") && !AcceptWord("AS")) {
            Fail(subprogram->IsFunction ? AfterReturnType() : List("( is as"));
        }
        ParseSubprogramBody(*subprogram);
        if (subprogram->External) {
            ExpectSemicolon({";"});
        } else {
            ExpectSemicolon(subprogram->Body->EndName.Empty() ? AfterEnd() : TExpected{";"});
        }
    } else if (AtWord("IS") || AtWord("AS")) {
        // An external routine (LANGUAGE ...) in the type: up to the next element.
        subprogram->External = true;
        // Skips to the next "," or ")" outside parentheses. For "IS LANGUAGE C PARAMETERS (a, b),
        // next" the comma inside the list is passed at level 1. The ")" brings the level back to
        // 0, and the following "," stops the loop, left for ParseTypeElements.
        int level = 0;
        while (!Cur().IsEnd() && !(level == 0 && (AtSymbol(",") || AtSymbol(")")))) {
            level += AtSymbol("(") ? 1 : (AtSymbol(")") ? -1 : 0);
            Next();
        }
    }
    return subprogram;
}

// Optional parameter list, then for functions RETURN with either SELF AS RESULT (constructors) or
// a type, then options.
void TPlSqlParser::ParseSubprogramHeading(TPlSqlSubprogram& subprogram) {
    if (AtSymbol("(")) {
        ParseParameters(subprogram.Parameters, false);
    }
    if (subprogram.IsFunction) {
        if (!AcceptWord("RETURN")) {
            Fail(FunctionHeading());
        }
        if (AtWord("SELF") && Peek(1).IsWord("AS")) {
            Next();
            Next();
            ExpectWord("RESULT", {"result"});
            subprogram.ReturnsSelf = true;
        } else {
            subprogram.ReturnType = ParseType(TypeStart());
        }
    }
    ParseSubprogramOptions(subprogram);
}

// Collects options in any order and returns at the first other token. RELIES_ON and a
// parenthesised list after PARALLEL_ENABLE, RESULT_CACHE or SQL_MACRO are skipped and not kept.
void TPlSqlParser::ParseSubprogramOptions(TPlSqlSubprogram& subprogram) {
    while (true) {
        if (AtWord("DETERMINISTIC") || AtWord("PIPELINED")) {
            subprogram.Options.push_back(Cur().Value);
            Next();
        } else if (AtWord("PARALLEL_ENABLE") || AtWord("RESULT_CACHE") || AtWord("SQL_MACRO")) {
            subprogram.Options.push_back(Cur().Value);
            Next();
            if (AtWord("RELIES_ON")) {
                Next();
            }
            if (AtSymbol("(")) {
                SkipBalanced();
            }
        } else if (AtWord("AUTHID") || AtWord("ACCESSIBLE") || AtWord("SHARING") ||
                   (AtWord("DEFAULT") && Peek(1).IsWord("COLLATION"))) {
            ParseUnitOptions(subprogram.Options);
        } else if (AtWord("AGGREGATE") && Peek(1).IsWord("USING")) {
            Next();
            Next();
            subprogram.Options.push_back("AGGREGATE USING " + ExpectIdentifier(Identifier()).Name);
            if (AcceptSymbol(".")) {
                ExpectIdentifier(Identifier());
            }
            // Marking the subprogram External makes every caller skip the IS/AS body for an
            // aggregate.
            subprogram.External = true;
        } else {
            return;
        }
    }
}

// LANGUAGE or EXTERNAL makes a call spec, skipped up to the first ";" outside parentheses, which
// is left for the caller. Otherwise the body is a set of declarations, then BEGIN ... END, with
// the END name checked against the subprogram name.
void TPlSqlParser::ParseSubprogramBody(TPlSqlSubprogram& subprogram) {
    if (AtWord("LANGUAGE") || AtWord("EXTERNAL")) {
        subprogram.External = true;
        int level = 0;
        while (!Cur().IsEnd() && !(level == 0 && AtSymbol(";"))) {
            level += AtSymbol("(") ? 1 : (AtSymbol(")") ? -1 : 0);
            Next();
        }
        return;
    }
    auto block = std::make_unique<TPlSqlBlock>();
    block->Pos = Cur().Pos;
    ParseDeclarations(TDeclarationContext::Subprogram, block->Declarations);
    ParseBlockBody(*block);
    CheckEndName(block->EndName, subprogram.Name);
    subprogram.Body = std::move(block);
}

// Entered at "(" and reads name, mode, type and optional default for each parameter, then "," or
// ")". An empty "()" fails at the first name. Cursor parameters accept IN but never OUT or NOCOPY.
void TPlSqlParser::ParseParameters(std::vector<TParameter>& parameters, bool cursor) {
    ExpectSymbol("(", {"("});
    while (true) {
        TParameter parameter;
        parameter.Name = ExpectIdentifier(IdentifierOrKeyword());
        if (AcceptWord("IN")) {
            if (!cursor && AcceptWord("OUT")) {
                parameter.Mode = TParameterMode::InOut;
            }
        } else if (!cursor && AcceptWord("OUT")) {
            parameter.Mode = TParameterMode::Out;
        }
        if (!cursor && AcceptWord("NOCOPY")) {
            parameter.NoCopy = true;
        }
        TExpected expected = cursor ? List("in") : List("in out nocopy");
        const TExpected types = TypeStart();
        expected.insert(expected.end(), types.begin(), types.end());
        parameter.Type = ParseType(expected);
        const bool withDefault = AcceptSymbol(":=") || AcceptWord("DEFAULT");
        if (withDefault) {
            parameter.Default = ParseExpression();
        }
        parameters.push_back(std::move(parameter));
        if (AcceptSymbol(",")) {
            continue;
        }
        // After a default, the error list comes from what may follow an expression; otherwise from
        // what may follow a type.
        ExpectSymbol(")", withDefault ? AfterExpression({}, {}, {")", ","})
                                      : List(":= . ) , @ % default character"));
        break;
    }
}

// ---------------------------------------------------------------- blocks and statements

std::unique_ptr<TPlSqlBlock> TPlSqlParser::ParseBlock() {
    auto block = std::make_unique<TPlSqlBlock>();
    block->Pos = Cur().Pos;
    if (AcceptWord("DECLARE")) {
        ParseDeclarations(TDeclarationContext::Block, block->Declarations);
    }
    ParseBlockBody(*block);
    return block;
}

void TPlSqlParser::ParseBlockBody(TPlSqlBlock& block) {
    // BeginPos records where BEGIN stands, separately from Pos, which for a DECLARE block is the
    // DECLARE word.
    block.BeginPos = Cur().Pos;
    ExpectWord("BEGIN", {"begin"});
    block.Statements = ParseStatements(kBlockEnd);
    if (AcceptWord("EXCEPTION")) {
        // An EXCEPTION section must hold at least one WHEN handler.
        if (!AtWord("WHEN")) {
            Fail(List("pragma when"));
        }
        while (AtWord("WHEN")) {
            TExceptionHandler handler;
            handler.Pos = Cur().Pos;
            Next();
            do {
                std::vector<TIdentifier> name;
                name.push_back(ExpectIdentifier(Identifier()));
                // Exception names may be dotted, such as pkg.err. A dot is consumed only when a
                // name follows it. A handler may list several names joined by OR.
                while (AtSymbol(".") && Peek(1).IsName()) {
                    Next();
                    name.push_back(IdentifierOf(Cur()));
                    Next();
                }
                handler.Exceptions.push_back(std::move(name));
            } while (AcceptWord("OR"));
            ExpectWord("THEN", List(". then or"));
            handler.Statements = ParseStatements({"WHEN", "END"});
            block.Handlers.push_back(std::move(handler));
        }
    }
    ExpectWord("END", {"end"});
    // The END name is only recorded here; callers that know the enclosing name pass it to
    // CheckEndName.
    if (AtIdentifier()) {
        block.EndName = IdentifierOf(Cur());
        Next();
    }
}

// Parses statements until a word in terminators stands after at least one statement. An end word
// in any other case is an error. "IF c THEN END IF;" fails at END because the branch is empty, and
// an ELSE inside a LOOP body fails because ELSE is not one of its terminators. The error lists the
// terminators only once a statement has been read.
TStatementList TPlSqlParser::ParseStatements(const std::vector<std::string_view>& terminators) {
    static const std::vector<std::string_view> kEndWords = {"END", "ELSE", "ELSIF", "EXCEPTION",
                                                            "WHEN"};
    static const std::vector<std::string_view> kStatementWords = {
        "BEGIN",    "CASE",      "CLOSE",  "COMMIT", "CONTINUE", "DECLARE", "DELETE", "EXECUTE",
        "EXIT",     "FETCH",     "FOR",    "FORALL", "GOTO",     "IF",      "INSERT", "LOCK",
        "LOOP",     "MERGE",     "NULL",   "OPEN",   "PIPE",     "PRAGMA",  "RAISE",  "RETURN",
        "ROLLBACK", "SAVEPOINT", "SELECT", "SET",    "UPDATE",   "WHILE",   "WITH"};
    Enter();
    TStatementList statements;
    while (true) {
        const TPlSqlToken& token = Cur();
        const bool endWord = token.Kind == TTokenKind::Word && Contains(kEndWords, token.Value);
        if (endWord && !statements.empty() && Contains(terminators, token.Value)) {
            break;
        }
        // A statement may start with an identifier, a bind variable, a "<<" label, or one of the
        // statement words, but never with an end word, even an unreserved one.
        const bool canStart =
            !endWord &&
            (AtIdentifier() || token.Kind == TTokenKind::BindVariable || AtSymbol("<<") ||
             (token.Kind == TTokenKind::Word && Contains(kStatementWords, token.Value)));
        if (!canStart) {
            Fail(
                StatementStart(statements.empty() ? std::vector<std::string_view>{} : terminators));
        }
        statements.push_back(ParseStatement());
    }
    Leave();
    return statements;
}

TStatementPtr TPlSqlParser::ParseStatement() {
    auto statement = std::make_unique<TPlSqlStatement>();
    // Any number of labels may come first, as in "<<a>> <<b>> NULL;". The statement's Pos is taken
    // after them.
    while (AtSymbol("<<")) {
        Next();
        statement->Labels.push_back(ExpectIdentifier(Identifier()));
        ExpectSymbol(">>", {">>"});
    }
    statement->Pos = Cur().Pos;
    TPlSqlStatement& s = *statement;
    const TPlSqlToken& token = Cur();
    // Only plain words are dispatched by keyword, so a quoted identifier spelled like a keyword
    // still reaches ParseAssignmentOrCall.
    const std::string word = token.Kind == TTokenKind::Word ? token.Value : std::string();
    if (word == "NULL") {
        Next();
        s.Kind = TStatementKind::Null;
        ExpectSemicolon({";"});
    } else if (word == "IF") {
        ParseIf(s);
    } else if (word == "CASE") {
        ParseCaseStatement(s);
    } else if (word == "LOOP") {
        Next();
        s.Kind = TStatementKind::Loop;
        ParseLoopBody(s);
    } else if (word == "WHILE") {
        Next();
        s.Kind = TStatementKind::While;
        s.Value = ParseExpression();
        ExpectWord("LOOP", AfterExpression({}, {"loop"}));
        ParseLoopBody(s);
    } else if (word == "FOR") {
        ParseFor(s);
    } else if (word == "FORALL") {
        ParseForall(s);
    } else if (word == "EXIT" || word == "CONTINUE") {
        ParseExitOrContinue(s);
    } else if (word == "RETURN") {
        Next();
        s.Kind = TStatementKind::Return;
        // A bare "RETURN;" has no value and its semicolon is consumed directly.
        if (!AtSymbol(";")) {
            s.Value = ParseExpression();
            ExpectSemicolon(AfterExpression({";"}, {}));
        } else {
            Next();
        }
    } else if (word == "RAISE") {
        Next();
        s.Kind = TStatementKind::Raise;
        // RAISE alone re-raises; otherwise a dotted exception name, each dot consumed only when a
        // name follows it.
        if (AtIdentifier()) {
            s.ExceptionName.push_back(IdentifierOf(Cur()));
            Next();
            while (AtSymbol(".") && Peek(1).IsName()) {
                Next();
                s.ExceptionName.push_back(IdentifierOf(Cur()));
                Next();
            }
        }
        ExpectSemicolon(s.ExceptionName.empty() ? List("; <an identifier> "
                                                       "<a double-quoted delimited-identifier>")
                                                : List(". ;"));
    } else if (word == "GOTO") {
        Next();
        s.Kind = TStatementKind::Goto;
        s.Name = ExpectIdentifier(Identifier());
        ExpectSemicolon({";"});
    } else if (word == "DECLARE" || word == "BEGIN") {
        s.Kind = TStatementKind::Block;
        s.Block = ParseBlock();
        ExpectSemicolon(s.Block->EndName.Empty() ? AfterEnd() : TExpected{";"});
    } else if (word == "SELECT" || word == "WITH" || word == "INSERT" || word == "UPDATE" ||
               word == "DELETE" || word == "MERGE" || word == "COMMIT" || word == "ROLLBACK" ||
               word == "SAVEPOINT" || word == "LOCK" ||
               (word == "SET" && Peek(1).IsWord("TRANSACTION"))) {
        s.Kind = TStatementKind::Sql;
        s.Sql = ParseSql(TSqlStop::Semicolon);
    } else if (word == "EXECUTE" && Peek(1).IsWord("IMMEDIATE")) {
        ParseExecuteImmediate(s);
    } else if (word == "OPEN") {
        ParseOpen(s);
    } else if (word == "FETCH") {
        ParseFetch(s);
    } else if (word == "CLOSE") {
        Next();
        s.Kind = TStatementKind::Close;
        s.Target = ParseTarget();
        ExpectSemicolon(List(". ;"));
    } else if (word == "PIPE" && Peek(1).IsWord("ROW")) {
        Next();
        Next();
        s.Kind = TStatementKind::PipeRow;
        ExpectSymbol("(", {"("});
        s.Value = ParseExpression();
        ExpectSymbol(")", AfterExpression({}, {}, {")"}));
        ExpectSemicolon({";"});
    } else if (word == "PRAGMA") {
        Next();
        s.Kind = TStatementKind::Pragma;
        s.Name = ExpectIdentifier(Identifier());
        if (AtSymbol("(")) {
            SkipBalanced();
        }
        ExpectSemicolon({";"});
    } else if (AtIdentifier() || token.Kind == TTokenKind::BindVariable) {
        ParseAssignmentOrCall(s);
    } else {
        Fail(StatementStart({}));
    }
    return statement;
}

// The Next at the top of each pass consumes IF on the first pass and ELSIF afterwards. Each
// branch's statements end at ELSIF, ELSE or END. The statement closes with END IF and a semicolon.
void TPlSqlParser::ParseIf(TPlSqlStatement& s) {
    s.Kind = TStatementKind::If;
    do {
        Next();
        TConditionalBranch branch;
        branch.Condition = ParseExpression();
        ExpectWord("THEN", AfterExpression({}, {"then"}));
        branch.Statements = ParseStatements({"ELSIF", "ELSE", "END"});
        s.Branches.push_back(std::move(branch));
    } while (AtWord("ELSIF"));
    if (AcceptWord("ELSE")) {
        s.HasElse = true;
        s.Else = ParseStatements({"END"});
    }
    ExpectWord("END", {"end"});
    ExpectWord("IF", {"if"});
    ExpectSemicolon({";"});
}

void TPlSqlParser::ParseCaseStatement(TPlSqlStatement& s) {
    s.Kind = TStatementKind::Case;
    Next();
    // A WHEN right after CASE makes a searched CASE with no selector; otherwise the selector
    // expression comes first. In both paths the first WHEN is consumed before the loop.
    if (!AtWord("WHEN")) {
        s.Selector = ParseExpression();
        ExpectWord("WHEN", AfterExpression({}, {"when"}));
    } else {
        Next();
    }
    while (true) {
        TConditionalBranch branch;
        branch.Condition = ParseExpression();
        ExpectWord("THEN", AfterExpression({}, {"then"}));
        branch.Statements = ParseStatements({"WHEN", "ELSE", "END"});
        s.Branches.push_back(std::move(branch));
        if (!AcceptWord("WHEN")) {
            break;
        }
    }
    if (AcceptWord("ELSE")) {
        s.HasElse = true;
        s.Else = ParseStatements({"END"});
    }
    ExpectWord("END", {"end"});
    ExpectWord("CASE", {"case"});
    if (AtIdentifier()) {
        s.EndLabel = IdentifierOf(Cur());
        Next();
    }
    ExpectSemicolon(List("; <an identifier> <a double-quoted delimited-identifier>"));
}

// Shared by LOOP, WHILE and both FOR forms: the body ends at END LOOP, with an optional label name
// before the semicolon.
void TPlSqlParser::ParseLoopBody(TPlSqlStatement& s) {
    s.Body = ParseStatements({"END"});
    ExpectWord("END", {"end"});
    ExpectWord("LOOP", {"loop"});
    if (AtIdentifier()) {
        s.EndLabel = IdentifierOf(Cur());
        Next();
    }
    ExpectSemicolon(List("; <an identifier> <a double-quoted delimited-identifier>"));
}

// REVERSE is accepted before any FOR form and is only stored.
void TPlSqlParser::ParseFor(TPlSqlStatement& s) {
    Next();
    s.Index = ExpectIdentifier(Identifier());
    ExpectWord("IN", {"in"});
    if (AcceptWord("REVERSE")) {
        s.Reverse = true;
    }
    // "( SELECT" or "( WITH" starts a cursor FOR loop over an inline query, read up to its closing
    // parenthesis.
    if (AtSymbol("(") && (Peek(1).IsWord("SELECT") || Peek(1).IsWord("WITH"))) {
        Next();
        s.Kind = TStatementKind::CursorFor;
        s.Sql = ParseSql(TSqlStop::CloseParen);
        ExpectSymbol(")", {")"});
        ExpectWord("LOOP", {"loop"});
        ParseLoopBody(s);
        return;
    }
    TExprPtr first = ParseExpression();
    // "FOR i IN 1..10 LOOP" takes 1 as Low and 10 as High. Without "..", the expression must be a
    // name, such as a cursor or a cursor called with arguments, and the loop is a cursor FOR loop.
    if (AcceptSymbol("..")) {
        s.Kind = TStatementKind::NumericFor;
        s.Low = std::move(first);
        s.High = ParseExpression();
        ExpectWord("LOOP", AfterExpression({}, {"loop"}));
    } else {
        if (first->Kind != TExprKind::Name) {
            Fail(AfterExpression({".."}, {}));
        }
        s.Kind = TStatementKind::CursorFor;
        s.Target = std::move(first);
        ExpectWord("LOOP", List(". ( .. loop"));
    }
    ParseLoopBody(s);
}

// FORALL index IN takes INDICES OF collection [BETWEEN low AND high], VALUES OF collection, or low
// .. high. Then come optional SAVE EXCEPTIONS and exactly one DML or EXECUTE IMMEDIATE statement,
// kept as the only entry of s.Body.
void TPlSqlParser::ParseForall(TPlSqlStatement& s) {
    Next();
    s.Kind = TStatementKind::Forall;
    s.Index = ExpectIdentifier(Identifier());
    ExpectWord("IN", {"in"});
    if (AcceptWord("INDICES")) {
        ExpectWord("OF", {"of"});
        s.ForallKind = "INDICES OF";
        s.Value = ParseTarget();
        if (AcceptWord("BETWEEN")) {
            // The bounds are parsed with ParseAdditive, not ParseExpression, so the AND between
            // them is not taken into the first bound.
            s.Low = ParseAdditive();
            ExpectWord("AND", {"and"});
            s.High = ParseAdditive();
        }
    } else if (AcceptWord("VALUES")) {
        ExpectWord("OF", {"of"});
        s.ForallKind = "VALUES OF";
        s.Value = ParseTarget();
    } else {
        s.ForallKind = "RANGE";
        s.Low = ParseExpression();
        ExpectSymbol("..", AfterExpression({".."}, {}));
        s.High = ParseExpression();
    }
    if (AcceptWord("SAVE")) {
        ExpectWord("EXCEPTIONS", {"exceptions"});
        s.SaveExceptions = true;
    }
    auto body = std::make_unique<TPlSqlStatement>();
    body->Pos = Cur().Pos;
    if (AtWord("INSERT") || AtWord("UPDATE") || AtWord("DELETE") || AtWord("MERGE")) {
        body->Kind = TStatementKind::Sql;
        body->Sql = ParseSql(TSqlStop::Semicolon);
    } else if (AtWord("EXECUTE") && Peek(1).IsWord("IMMEDIATE")) {
        ParseExecuteImmediate(*body);
    } else {
        Fail(List("delete execute insert merge save update"));
    }
    s.Body.push_back(std::move(body));
}

// EXIT and CONTINUE take an optional label, then an optional WHEN condition. WHEN is excluded as a
// label so "EXIT WHEN done;" reads as a condition.
void TPlSqlParser::ParseExitOrContinue(TPlSqlStatement& s) {
    s.Kind = AtWord("EXIT") ? TStatementKind::Exit : TStatementKind::Continue;
    Next();
    if (AtIdentifier() && !AtWord("WHEN")) {
        s.Name = IdentifierOf(Cur());
        Next();
    }
    if (AcceptWord("WHEN")) {
        s.Value = ParseExpression();
        ExpectSemicolon(AfterExpression({";"}, {}));
        return;
    }
    ExpectSemicolon(s.Name.Empty()
                        ? List("; <an identifier> <a double-quoted delimited-identifier> when")
                        : List("; when"));
}

// Consumes EXECUTE and IMMEDIATE, reads the statement expression, then INTO or BULK COLLECT INTO,
// USING, and RETURNING or RETURN INTO in any order. A repeated clause replaces the Into list but
// appends to Using and Returning.
void TPlSqlParser::ParseExecuteImmediate(TPlSqlStatement& s) {
    s.Kind = TStatementKind::ExecuteImmediate;
    Next();
    Next();
    s.Value = ParseExpression();
    while (true) {
        if (AtWord("INTO") || (AtWord("BULK") && Peek(1).IsWord("COLLECT"))) {
            s.Into = ParseIntoTargets(s.BulkCollect);
        } else if (AcceptWord("USING")) {
            ParseUsing(s.Using);
        } else if ((AtWord("RETURNING") || AtWord("RETURN")) && Peek(1).IsWord("INTO")) {
            Next();
            Next();
            do {
                s.Returning.push_back(ParseTarget());
            } while (AcceptSymbol(","));
        } else {
            break;
        }
    }
    ExpectSemicolon(AfterExpression({";"}, {"bulk", "into", "returning", "using"}));
}

// Each USING argument may be marked IN, IN OUT or OUT before its expression; an unmarked one keeps
// the default mode.
void TPlSqlParser::ParseUsing(std::vector<TUsingArgument>& arguments) {
    do {
        TUsingArgument argument;
        if (AcceptWord("IN")) {
            if (AcceptWord("OUT")) {
                argument.Mode = TParameterMode::InOut;
            }
        } else if (AcceptWord("OUT")) {
            argument.Mode = TParameterMode::Out;
        }
        argument.Value = ParseExpression();
        arguments.push_back(std::move(argument));
    } while (AcceptSymbol(","));
}

// OPEN cursor [FOR query or dynamic string [USING ...]]. A static query is read by ParseSql up to
// its semicolon; the other forms check the semicolon here.
void TPlSqlParser::ParseOpen(TPlSqlStatement& s) {
    Next();
    s.Kind = TStatementKind::Open;
    s.Target = ParseTarget();
    if (AcceptWord("FOR")) {
        s.Kind = TStatementKind::OpenFor;
        if (AtWord("SELECT") || AtWord("WITH")) {
            s.Sql = ParseSql(TSqlStop::Semicolon);
            return;
        }
        s.Value = ParseExpression();
        if (AcceptWord("USING")) {
            ParseUsing(s.Using);
        }
        ExpectSemicolon(AfterExpression({";"}, {"using"}));
        return;
    }
    ExpectSemicolon(List(". ( ; for"));
}

void TPlSqlParser::ParseFetch(TPlSqlStatement& s) {
    Next();
    s.Kind = TStatementKind::Fetch;
    s.Target = ParseTarget();
    // FETCH needs INTO or BULK COLLECT INTO, then an optional LIMIT expression.
    if (!AtWord("INTO") && !AtWord("BULK")) {
        Fail(List(". ( bulk into"));
    }
    s.Into = ParseIntoTargets(s.BulkCollect);
    if (AcceptWord("LIMIT")) {
        s.Limit = ParseExpression();
    }
    ExpectSemicolon(AfterExpression({";"}, {"limit"}, {","}));
}

// BULK must be followed by COLLECT, and the flag is set through the caller's reference. At least
// one target is read.
std::vector<TExprPtr> TPlSqlParser::ParseIntoTargets(bool& bulkCollect) {
    if (AcceptWord("BULK")) {
        ExpectWord("COLLECT", {"collect"});
        bulkCollect = true;
    }
    ExpectWord("INTO", {"into"});
    std::vector<TExprPtr> targets;
    do {
        targets.push_back(ParseTarget());
    } while (AcceptSymbol(","));
    return targets;
}

// A target followed by ":=" is an assignment; anything else is taken as a procedure call and must
// end at ";".
void TPlSqlParser::ParseAssignmentOrCall(TPlSqlStatement& s) {
    s.Target = ParseTarget();
    if (AcceptSymbol(":=")) {
        s.Kind = TStatementKind::Assignment;
        s.Value = ParseExpression();
        ExpectSemicolon(AfterExpression({";"}, {}));
        return;
    }
    s.Kind = TStatementKind::Call;
    // When the target ends in a call part, "@" is dropped from the error list, since a remote link
    // can no longer follow there.
    const bool afterCall =
        !s.Target->Parts.empty() && s.Target->Parts.back().Kind == TNamePart::TKind::Call;
    ExpectSemicolon(afterCall ? List(":= . ( % ;") : List(":= . ( @ % ;"));
}

}  // namespace quillmark::sandbox::plsql
