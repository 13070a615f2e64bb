// EXTRACT DDL: the stored source of a procedure, function, package, package
// body or type as a CREATE OR REPLACE script, on the screen or into a file.
#include <stdexcept>

#include "base/Cp1251.h"
#include "base/VlStrUtils.h"
#include "engine/CommandWords.h"
#include "engine/ScriptFiles.h"
#include "engine/ScriptWords.h"
#include "engine/SessionCommands.h"
#include "engine/StoredUnitHeader.h"
#include "engine/VlOracleScript.h"

namespace quillmark {

namespace {

const char* const kSourceQuery =
    "SELECT   line, text, owner, type    FROM dba_source   WHERE type LIKE NVL (:1, '%') AND "
    "        owner LIKE NVL (:2, '%') AND name = :3 ORDER BY 1";

struct TExtractTarget {
    std::string Type;  // empty: every type
    std::string Name;  // [owner.]name
    int NameWord = 0;
};

TExtractTarget TargetOf(const TVlOracleCommand& command) {
    const std::string word = CommandWord(command, 3);
    switch (WordIndex(word, {"PROCEDURE", "FUNCTION", "PACKAGE", "TYPE"})) {
        case 2:
            if (CommandWord(command, 4) == "BODY") {
                return {"PACKAGE BODY", CommandWord(command, 5), 5};
            }
            return {"PACKAGE", CommandWord(command, 4), 4};
        case -1:
            return {"", word, 3};
        default:
            return {word, CommandWord(command, 4), 4};
    }
}

// The first source line of a unit becomes its CREATE OR REPLACE line; the
// others lose their trailing blanks and line ends.
std::string OutputLine(int64_t line, const std::string& text, const std::string& owner,
                       const std::string& type) {
    if (line != 1) {
        return std::string(TrimRight(text));
    }
    return CreateOrReplaceLine(type, owner, owner, text);
}

}  // namespace

// Lines for a file are gathered and appended in one piece at the end, as one
// line each and an empty line after them, so a failed write adds nothing.
void ExecuteExtractCommand(TVlOracleScript& script, TVlOracleCommand& command, TCommandContext&) {
    const std::string option = CommandWord(command, 2);
    if (option != "DDL") {
        throw UnknownOptionError(option, "EXTRACT");
    }
    const TExtractTarget target = TargetOf(command);
    const std::string destination =
        JoinWords(command.Text, {target.NameWord + 1, target.NameWord + 2});
    const int32_t destinationIndex = WordIndex(destination, {"", "IN FILE"});
    if (destinationIndex < 0) {
        throw UnknownOptionError(destination, "EXTRACT");
    }
    const bool toFile = destinationIndex == 1;
    // The file name as the user wrote it, relative to the current folder.
    const std::string fileName = toFile ? CommandWordAsWritten(command, target.NameWord + 3) : "";
    if (toFile && fileName.empty()) {
        throw std::runtime_error("Файл не определён"_cp);
    }

    const std::size_t dot = target.Name.find('.');
    const std::string owner = dot == std::string::npos ? "" : target.Name.substr(0, dot);
    const std::string name = dot == std::string::npos ? target.Name : target.Name.substr(dot + 1);
    TOracleQuery& query = script.StatementQuery();
    query.Close();
    query.Clear();
    query.SetSQL(kSourceQuery);
    for (const auto& [parameter, value] :
         {std::pair{":1", target.Type}, std::pair{":2", owner}, std::pair{":3", name}}) {
        query.Variables().Declare(parameter, vtString);
        query.Variables().Set(parameter, TOracleValue(value));
    }
    query.Execute();

    std::string fileText;
    std::uintmax_t fileSize = toFile ? FileSizeOrZero(fileName) : 0;
    const auto appendLine = [&](const std::string& line) {
        fileText += line;
        fileSize += line.size();
        if (fileSize > 0) {
            fileText += "\r\n";
            fileSize += 2;
        }
    };
    for (; !query.Eof(); query.Next()) {
        const int64_t line = query.Field(0).AsInteger();
        if (line == 1) {
            script.AddSmallBlankLine(clNavy);
        }
        const std::string output = OutputLine(line, query.Field(1).AsText(),
                                              query.Field(2).AsText(), query.Field(3).AsText());
        if (toFile) {
            appendLine(output);
        } else {
            script.AddOutput(output, clDefault, {}, 10, true);
        }
    }
    if (toFile) {
        appendLine("");
        AppendWholeText(fileName, fileText);
        script.AddLine("Вывод в файл "_cp + fileName + " завершен"_cp, clNavy);
    } else {
        script.AddSmallBlankLine(clNavy);
        script.AddLine("Вывод завершен"_cp, clNavy);
    }
    script.AddSmallBlankLine(clNavy);
    query.Clear();
    query.Close();
}

}  // namespace quillmark
