// libFuzzer target: arbitrary bytes are loaded as a script (SplitLines, then
// SetLines, which parses) and the resulting command list is checked against
// what the parser guarantees for every input. A broken guarantee aborts, so
// the fuzzer keeps the input as a crash.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "base/TextLines.h"
#include "engine/VlOracleScript.h"

namespace quillmark {
namespace {

constexpr std::size_t kCaptionCut = 58;

[[noreturn]] void Violation(const char* what, std::size_t command) {
    std::fprintf(stderr, "parser guarantee broken: %s (command %zu)\n", what, command);
    std::abort();
}

void Require(bool condition, const char* what, std::size_t command) {
    if (!condition) {
        Violation(what, command);
    }
}

bool IsKnownKind(int32_t kind) {
    return (kind >= ckSet && kind <= ckRemark) ||
           (kind >= ckAnonymousBlock && kind <= ckCreateType) ||
           (kind >= ckSql && kind <= ckDelete) || (kind >= ckAlterCode && kind <= ckAlterMView) ||
           (kind >= ckCreateView && kind <= ckCreateMView) || kind == ckDropObject ||
           kind == ckDropTable;
}

// Kinds whose QualifiedName is always empty: no object-name cut applies.
bool HasNoObject(int32_t kind) {
    return IsSqlPlusKind(kind) || kind == ckAnonymousBlock || (kind >= ckSql && kind <= ckDelete);
}

bool HasLowerAsciiOrLineBreak(std::string_view text) {
    for (char c : text) {
        if ((c >= 'a' && c <= 'z') || c == '\r' || c == '\n') {
            return true;
        }
    }
    return false;
}

bool IsBlankByte(char c) {
    return static_cast<unsigned char>(c) <= ' ';
}

std::string_view TrimRightBlanks(std::string_view text) {
    while (!text.empty() && IsBlankByte(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// Text is Source with trailing blanks trimmed and at most one ";" deleted.
bool IsTrimmedWithoutOneSemicolon(std::string_view text, std::string_view source) {
    const std::string_view trimmed = TrimRightBlanks(source);
    if (trimmed == text) {
        return true;
    }
    if (trimmed.size() != text.size() + 1) {
        return false;
    }
    std::size_t p = 0;
    while (p < text.size() && text[p] == trimmed[p]) {
        ++p;
    }
    return trimmed[p] == ';' && trimmed.substr(p + 1) == text.substr(p);
}

void CheckCommands(const TVlOracleScript& script) {
    const TStringList& lines = script.Lines();
    const TVlOracleCommands& commands = script.Commands();
    // Position in Lines up to which the source lines of the commands so far
    // have been matched, earliest match first: every source line is a script
    // line, in script order, and no line belongs to two commands.
    std::size_t cursor = 0;
    std::size_t sourceLinesBefore = 0;
    int64_t previousStart = -1;
    for (std::size_t i = 0; i < commands.Count(); ++i) {
        const TVlOracleCommand& command = commands.Items(i);
        Require(command.OwnerScript == &script, "OwnerScript is not the script", i);
        Require(IsKnownKind(command.Kind), "unknown Kind", i);
        Require(command.Status == csOk, "Status set by parsing", i);

        Require(
            command.StartLine >= 0 && static_cast<std::size_t>(command.StartLine) < lines.size(),
            "StartLine outside the script", i);
        Require(command.StartLine > previousStart, "StartLine not increasing", i);
        Require(static_cast<std::size_t>(command.StartLine) >= sourceLinesBefore,
                "StartLine inside the lines of earlier commands", i);
        previousStart = command.StartLine;

        const std::string& caption = command.Caption;
        Require(!caption.empty(), "empty Caption", i);
        // Either the whole normalized text, shorter than 58, or its first 58 and "...".
        Require(caption.size() < kCaptionCut ||
                    (caption.size() == kCaptionCut + 3 && caption.ends_with("...")),
                "Caption neither short nor cut at 58 with \"...\"", i);
        Require(!HasLowerAsciiOrLineBreak(caption), "Caption not normalized", i);

        const std::string_view source = command.SourceText;
        Require(source.ends_with("\r\n"), "SourceText not ending with CR LF", i);
        std::size_t firstSourceLine = lines.size();
        std::size_t begin = 0;
        while (begin < source.size()) {
            const std::size_t end = source.find("\r\n", begin);
            const std::string_view line = source.substr(begin, end - begin);
            while (cursor < lines.size() && lines[cursor] != line) {
                ++cursor;
            }
            Require(cursor < lines.size(), "SourceText line not in the script order", i);
            if (firstSourceLine == lines.size()) {
                firstSourceLine = cursor;
            }
            ++cursor;
            ++sourceLinesBefore;
            begin = end + 2;
        }
        Require(static_cast<std::size_t>(command.StartLine) >= firstSourceLine,
                "StartLine before the command's first source line", i);

        if (IsPlSqlKind(command.Kind)) {
            Require(command.Text == command.SourceText, "PL/SQL Text differs from SourceText", i);
        } else if (IsSqlPlusKind(command.Kind)) {
            Require(!HasLowerAsciiOrLineBreak(command.Text), "SQL*Plus Text not normalized", i);
        } else {
            Require(IsTrimmedWithoutOneSemicolon(command.Text, command.SourceText),
                    "SQL Text is not the trimmed SourceText", i);
        }

        const std::string& name = command.QualifiedName;
        Require(!HasNoObject(command.Kind) || name.empty(), "QualifiedName for a kind without", i);
        Require(!HasLowerAsciiOrLineBreak(name), "QualifiedName not normalized", i);
        Require(name.empty() || (!IsBlankByte(name.front()) && !IsBlankByte(name.back())),
                "QualifiedName not trimmed", i);
        const std::size_t dot = name.find('.');
        if (dot == std::string::npos) {
            Require(command.ObjectOwner().empty() && command.ObjectName() == name,
                    "owner/name of a name without a dot", i);
        } else {
            Require(command.ObjectOwner() + "." + command.ObjectName() == name,
                    "owner/name do not rebuild QualifiedName", i);
        }
    }
}

// A second Parse of the same lines gives the same commands: nothing of one
// parse (an open comment, a pending command) leaks into the next.
void CheckReparse(TVlOracleScript& script) {
    const TVlOracleCommands& commands = script.Commands();
    std::vector<std::tuple<int32_t, int32_t, std::string, std::size_t>> before;
    before.reserve(commands.Count());
    for (std::size_t i = 0; i < commands.Count(); ++i) {
        const TVlOracleCommand& c = commands.Items(i);
        before.emplace_back(c.Kind, c.StartLine, c.Caption, c.SourceText.size());
    }
    script.Parse();
    Require(commands.Count() == before.size(), "second Parse gives another command count", 0);
    for (std::size_t i = 0; i < commands.Count(); ++i) {
        const TVlOracleCommand& c = commands.Items(i);
        Require(before[i] == std::make_tuple(c.Kind, c.StartLine, c.Caption, c.SourceText.size()),
                "second Parse gives another command", i);
    }
}

}  // namespace
}  // namespace quillmark

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    using namespace quillmark;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    TStringList lines = SplitLines(bytes);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        Require(lines[i].find_first_of("\r\n") == std::string::npos, "line holds a line break", i);
    }
    Require(SplitLines(JoinLines(lines)) == lines, "lines do not survive JoinLines", 0);

    TVlOracleScript script;
    script.SetLines(std::move(lines));
    CheckCommands(script);
    CheckReparse(script);
    return 0;
}
