#include "cli/ListCommand.h"

#include "app/CommandListRow.h"
#include "base/Cp1251.h"
#include "base/TextLines.h"
#include "cli/JsonWriter.h"
#include "cli/TerminalText.h"
#include "engine/ScriptParser.h"

namespace quillmark::cli {

std::string PlainListLine(std::size_t position, const TVlOracleCommand& command) {
    return TerminalText(CommandListRow(position, command));
}

std::string JsonListLine(const TVlOracleCommand& command) {
    TJsonObjectWriter json;
    json.Add("kind", command.Kind);
    json.Add("caption", Cp1251ToUtf8(command.Caption));
    json.Add("text", Cp1251ToUtf8(command.Text));
    json.Add("qualified_name", Cp1251ToUtf8(command.QualifiedName));
    json.Add("owner", Cp1251ToUtf8(command.ObjectOwner()));
    json.Add("name", Cp1251ToUtf8(command.ObjectName()));
    json.Add("start_line", command.StartLine);
    json.Add("source_text", Cp1251ToUtf8(command.SourceText));
    return json.Finish();
}

void RunList(const std::string& path, bool json, std::ostream& out) {
    // Each command is printed as the parser completes it: a long script is
    // read without keeping its lines or its commands.
    const TScriptFileBytes file(path);
    std::size_t position = 0;
    TScriptParser().ParseText(file.Text(), [&](const TVlOracleCommand& command) {
        ++position;
        out << (json ? JsonListLine(command) : PlainListLine(position, command)) << '\n';
    });
    out.flush();
}

}  // namespace quillmark::cli
