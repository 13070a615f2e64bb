#include "cli/ListCommand.h"

#include <cstddef>
#include <utility>

#include "app/CommandListRow.h"
#include "base/Cp1251.h"
#include "base/TextLines.h"
#include "cli/JsonWriter.h"
#include "cli/ScriptFileText.h"
#include "cli/TerminalText.h"
#include "engine/ScriptParser.h"
#include "engine/VlOracleScript.h"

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

std::string JsonScriptCalls(const std::vector<TScriptCall>& calls) {
    std::string array = "[";
    for (const TScriptCall& call : calls) {
        if (array.size() > 1) {
            array += ',';
        }
        TJsonObjectWriter json;
        json.Add("depth", call.Depth);
        json.Add("caller", Cp1251ToUtf8(call.CallerFile));
        json.Add("line", call.StartLine + 1);
        json.Add("text", Cp1251ToUtf8(call.Text));
        json.Add("file", Cp1251ToUtf8(call.File));
        json.Add("problem", Cp1251ToUtf8(call.Problem));
        array += json.Finish();
    }
    return array + "]";
}

namespace {

bool RunsScriptFile(const TVlOracleCommand& command) {
    return command.Kind == ckRunScript || command.Kind == ckStart;
}

// The command's JSON line with "script_calls": the calls from First (its
// own) up to the next call of the listed file.
std::string JsonListLineWithCalls(const TVlOracleCommand& command,
                                  const std::vector<TScriptCall>& calls, std::size_t& first) {
    std::size_t end = first;
    while (end < calls.size() && (end == first || calls[end].Depth > 1)) {
        ++end;
    }
    std::string line = JsonListLine(command);
    line.pop_back();
    TJsonObjectWriter extra;
    const std::vector<TScriptCall> own(calls.begin() + static_cast<std::ptrdiff_t>(first),
                                       calls.begin() + static_cast<std::ptrdiff_t>(end));
    extra.AddJson("script_calls", JsonScriptCalls(own));
    first = end;
    return line + "," + extra.Finish().substr(1);
}

}  // namespace

void RunList(const std::string& path, bool json, std::ostream& out, TEncodingChoice encoding) {
    if (!json) {
        // Each row is printed as the parser completes its command: a long
        // script is read without keeping its lines or its commands.
        const TScriptFileBytes file(path);
        std::string converted;
        std::string_view text = file.Text();
        if (!KeepsScriptBytes(text, encoding)) {
            converted = ScriptFileToCp1251(text, encoding, path);
            text = converted;
        }
        std::size_t position = 0;
        TScriptParser().ParseText(text, [&](const TVlOracleCommand& command) {
            out << PlainListLine(++position, command) << '\n';
        });
        out.flush();
        return;
    }
    TVlOracleScript script;
    script.SetLines(SplitLines(ReadScriptText(path, encoding)));
    const TVlOracleCommands& commands = std::as_const(script).Commands();
    script.ScriptFile = path;
    TChangedObjectNames unused;
    const std::vector<TScriptCall> calls = FollowScriptCalls(script, commands, {}, unused);
    std::size_t nextCall = 0;
    for (std::size_t i = 0; i < commands.Count(); ++i) {
        const TVlOracleCommand& command = commands.Items(i);
        if (RunsScriptFile(command) && nextCall < calls.size()) {
            out << JsonListLineWithCalls(command, calls, nextCall) << '\n';
        } else {
            out << JsonListLine(command) << '\n';
        }
    }
    out.flush();
}

}  // namespace quillmark::cli
