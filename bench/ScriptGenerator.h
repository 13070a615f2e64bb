// Deterministic synthetic deployment scripts for the parser benchmarks and
// for timing other tools (wc -l) on the same bytes. Texts are Windows-1251.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quillmark {

class TScriptGenerator {
public:
    explicit TScriptGenerator(uint64_t seed = 20240601);

    // A script of at least MinBytes that mixes what deployment scripts hold:
    // DDL and DML over several lines, package declarations and bodies, triggers,
    // functions and anonymous blocks closed by "/", "--" and multi-line
    // "/* */" comments, SQL*Plus commands, DROP statements, blank lines and
    // Cyrillic text; LF line ends with some CR LF pieces among them.
    std::string MixedScript(std::size_t minBytes);

    // One CREATE OR REPLACE PACKAGE BODY of at least MinBytes closed by "/":
    // a single command whose normalized and source texts grow to the whole size.
    std::string HugePackageBody(std::size_t minBytes);

    // One INSERT ... SELECT statement of at least MinBytes on a single line
    // without a line break, with quoted text, inline comments and Cyrillic.
    std::string LongLine(std::size_t minBytes);

    // Commands that begin with one very long word and then run over many
    // short lines, the shapes in which a parser that looks at the first
    // words of the pending command again for every line turns quadratic.
    enum class TLongWordShape {
        BlankLines,       // a long first word, then blank lines (word 2 stays empty)
        EmptyFirstWord,   // ";" and a long run of tabs (word 1 stays empty), then lines
        EmptySecondWord,  // "BEGIN", ";" and a long run of tabs (word 2 stays empty), then lines
        CreateLongName,   // "CREATE" and a long word 2 (an undecided CREATE), then lines
    };
    // Half of TotalBytes is the long word, the rest short lines; ends with ";".
    static std::string LongWordScript(TLongWordShape shape, std::size_t totalBytes);

private:
    uint64_t Next();
    std::size_t Below(std::size_t bound);
    bool Chance(std::size_t percent) { return Below(100) < percent; }
    template <std::size_t N>
    std::string_view Pick(const std::string_view (&items)[N]) {
        return items[Below(N)];
    }
    const std::string& PickCyrillic();

    void Line(std::string_view text);
    void Blank() { Line(""); }

    std::string Schema();
    std::string TableName();
    std::string Identifier(std::string_view prefix);

    void AppendHeaderComment();
    void AppendSqlPlusCommands();
    void AppendCreateTable();
    void AppendInserts();
    void AppendDml();
    void AppendPackageDeclaration(const std::string& name);
    void AppendPackageBody(const std::string& name, std::size_t procedures);
    void AppendProcedureBody(std::string_view name);
    void AppendAnonymousBlock();
    void AppendTrigger();
    void AppendFunction();
    void AppendViewAndSequence();
    void AppendDrops();
    void AppendAlters();
    void AppendBlankLines();

    uint64_t state_;
    std::string out_;
    std::string eol_ = "\n";
    std::size_t counter_ = 0;
};

}  // namespace quillmark
