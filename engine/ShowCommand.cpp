// SHOW: listings of compilation errors, instance parameters and the SGA.
#include <string>

#include "base/Cp1251.h"
#include "base/VlStrUtils.h"
#include "engine/CommandWords.h"
#include "engine/SettingsCommands.h"
#include "engine/VlOracleScript.h"

namespace quillmark {

namespace {

constexpr int32_t kDictionaryListingWidth = 4000;

const char* const kErrorsQuery = "SELECT * FROM all_errors";

// :1 is the LIKE pattern of the parameter names.
std::string ParametersQuery() {
    return "  SELECT name \"Параметр\",\r\n"
           "         DECODE (type, 1, 'boolean', 2, 'string', 3, 'integer', 4, 'file',\r\n"
           "                 'unknown') \"Тип\", value \"Значение\"\r\n"
           "    FROM v$parameter\r\n"
           "   WHERE UPPER(name) LIKE :1\r\n"
           "ORDER BY 1"_cp;
}

// The total first, then one row per SGA component.
std::string SgaQuery() {
    return "  SELECT \"Название\", \"Значение\", \"Ед.изм.\"\r\n"
           "    FROM (SELECT 0 sort_key, 'Total System Global Area' \"Название\",\r\n"
           "                 SUM(value) \"Значение\", 'байт' \"Ед.изм.\"\r\n"
           "            FROM v$sga\r\n"
           "          UNION ALL\r\n"
           "          SELECT 1, name, value, 'байт' FROM v$sga)\r\n"
           "ORDER BY sort_key"_cp;
}

}  // namespace

void ExecuteShowCommand(TVlOracleScript& script, TVlOracleCommand& command,
                        TCommandContext& context) {
    const std::string what = CommandWord(command, 2);
    switch (WordIndex(what, {"ERRORS", "ERR", "PARAMETERS", "SGA"})) {
        case 0:
        case 1:
            // SHOW ERRORS with an object type or name after it lists nothing.
            if (CommandWord(command, 3).empty()) {
                context.ListingWidth = kDictionaryListingWidth;
                script.PrintQuery(command, context, kErrorsQuery, {});
            }
            break;
        case 2:
            context.ListingWidth = kDictionaryListingWidth;
            script.PrintQuery(command, context, ParametersQuery(),
                              {"%" + UpperCaseAscii(CommandWord(command, 3)) + "%"});
            break;
        case 3:
            context.ListingWidth = kDictionaryListingWidth;
            script.PrintQuery(command, context, SgaQuery(), {});
            break;
        default:
            throw UnknownOptionError(what, "SHOW");
    }
}

}  // namespace quillmark
