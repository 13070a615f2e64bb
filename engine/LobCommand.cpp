// LOB: moves the content of a large object, found by a query of the user's,
// between the database, CLOB bind variables and files.
#include <memory>
#include <stdexcept>

#include "base/AtomicFile.h"
#include "base/Cp1251.h"
#include "engine/CommandWords.h"
#include "engine/ScriptFiles.h"
#include "engine/ScriptVariables.h"
#include "engine/ScriptWords.h"
#include "engine/SessionCommands.h"
#include "engine/VlOracleScript.h"

namespace quillmark {

namespace {

enum TLobOperation : int32_t { loRead, loWrite, loSave, loLoad, loClear };

// The query between the first two "'" from word Word of Text on.
std::string LobQuery(const TVlOracleCommand& command, int word) {
    const std::size_t start = WordStart(command.Text, word);
    const std::string_view rest = start <= command.Text.size()
                                      ? std::string_view(command.Text).substr(start - 1)
                                      : std::string_view();
    return ExtractAfter(rest, "'", "'");
}

// Runs the query in StatementQuery and gives the LOB of its first row's first
// column; the query stays open until the operation is done with the LOB.
std::shared_ptr<TLobLocator> OpenLob(TVlOracleScript& script, const std::string& query) {
    if (query.empty()) {
        throw std::runtime_error("SQL неопределён"_cp);
    }
    TOracleQuery& statement = script.StatementQuery();
    statement.Close();
    statement.Clear();
    statement.SetSQL(query);
    statement.Execute();
    if (statement.Eof()) {
        throw std::runtime_error("SQL запрос возвратил 0 строк"_cp);
    }
    if (statement.FieldCount() == 0 || !statement.Field(0).Value().IsLob() ||
        statement.Field(0).AsLob()->IsNull()) {
        throw std::runtime_error("Первый столбец SQL запроса не содержит LOB"_cp);
    }
    return statement.Field(0).AsLob();
}

TVariableData& ClobVariable(TVlOracleScript& script, const std::string& name) {
    if (name.empty()) {
        throw std::runtime_error("Переменная неопределена"_cp);
    }
    TBindVariable* variable = script.FindBindVariable(name);
    if (variable == nullptr) {
        throw std::runtime_error("Переменная "_cp + name + " неопределена"_cp);
    }
    if (variable->Data.DataType != kClobTypeCode) {
        throw std::runtime_error("Переменная "_cp + name + " имеет тип не CLOB"_cp);
    }
    return variable->Data;
}

// The file name as the user wrote it; a relative name is resolved against
// the current folder.
std::string FileNameWord(const TVlOracleCommand& command) {
    std::string fileName = CommandWordAsWritten(command, 3);
    if (fileName.empty()) {
        throw std::runtime_error("Файл не определён"_cp);
    }
    return fileName;
}

}  // namespace

// Nothing is committed: the changes belong to the script's transaction.
void ExecuteLobCommand(TVlOracleScript& script, TVlOracleCommand& command, TCommandContext&) {
    const std::string operationWord = CommandWord(command, 2);
    const int32_t operation = WordIndex(operationWord, {"READ", "WRITE", "SAVE", "LOAD", "CLEAR"});
    if (operation < 0) {
        throw UnknownOptionError(operationWord, "LOB");
    }
    const std::string query = LobQuery(command, operation == loClear ? 3 : 4);
    switch (operation) {
        case loRead: {
            TVariableData& variable = ClobVariable(script, CommandWord(command, 3));
            variable.Value = TOracleValue(OpenLob(script, query)->Read());
            break;
        }
        case loWrite: {
            const TVariableData& variable = ClobVariable(script, CommandWord(command, 3));
            const bool pointsNowhere = !variable.Locator || variable.Locator->IsNull();
            const std::string text =
                pointsNowhere ? variable.Value.AsText() : variable.Locator->Read();
            const std::shared_ptr<TLobLocator> lob = OpenLob(script, query);
            if (!text.empty()) {
                lob->Write(1, text);
            }
            break;
        }
        case loSave: {
            const std::string fileName = FileNameWord(command);
            WriteFileAtomically(PathOfName(fileName), OpenLob(script, query)->Read());
            script.AddLine("Содержимое записано в файл"_cp, clNavy);
            break;
        }
        case loLoad: {
            const std::string fileName = FileNameWord(command);
            const std::shared_ptr<TLobLocator> lob = OpenLob(script, query);
            const std::string content = ReadWholeFile(fileName);
            lob->Trim(0);
            if (!content.empty()) {
                lob->Write(1, content);
            }
            break;
        }
        case loClear:
            OpenLob(script, query)->Trim(0);
            break;
        default:
            break;
    }
    script.StatementQuery().Close();
}

}  // namespace quillmark
