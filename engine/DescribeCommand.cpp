// DESCRIBE: the columns of a table, with their comments.
#include <string>

#include "base/Cp1251.h"
#include "engine/CommandWords.h"
#include "engine/SettingsCommands.h"
#include "engine/VlOracleScript.h"

namespace quillmark {

namespace {

constexpr int32_t kDictionaryListingWidth = 4000;

// :1 is the owner (empty for every schema), :2 the table name; both are
// matched with LIKE.
std::string DescribeQuery() {
    return "  SELECT c.column_name \"Столбец\",\r\n"
           "         DECODE (c.nullable, 'N', 'NOT NULL', '') \"NULL?\",\r\n"
           "         c.data_type || '(' || c.data_length || ')' \"Тип\",\r\n"
           "         (SELECT m.comments FROM dba_col_comments m\r\n"
           "           WHERE m.owner = c.owner AND m.table_name = c.table_name\r\n"
           "             AND m.column_name = c.column_name) \"Коментарий\"\r\n"
           "    FROM dba_tab_columns c\r\n"
           "   WHERE owner LIKE NVL (:1, '%') AND table_name LIKE :2\r\n"
           "ORDER BY column_id"_cp;
}

}  // namespace

void ExecuteDescribeCommand(TVlOracleScript& script, TVlOracleCommand& command,
                            TCommandContext& context) {
    // The described table becomes the command's object, which the journal records.
    command.QualifiedName = CommandWord(command, 2);
    context.ListingWidth = kDictionaryListingWidth;
    script.PrintQuery(command, context, DescribeQuery(),
                      {command.ObjectOwner(), command.ObjectName()});
}

}  // namespace quillmark
