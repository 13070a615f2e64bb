// DESCRIBE: the columns of a table, with their comments.
#include <string>

#include "engine/CommandWords.h"
#include "engine/DictionaryQueries.h"
#include "engine/SettingsCommands.h"
#include "engine/VlOracleScript.h"

namespace quillmark {

void ExecuteDescribeCommand(TVlOracleScript& script, TVlOracleCommand& command,
                            TCommandContext& context) {
    // The described table becomes the command's object, which the journal records.
    command.QualifiedName = CommandWord(command, 2);
    context.ListingWidth = enginesql::kDictionaryListingWidth;
    script.PrintQuery(command, context, enginesql::DescribeQuery(),
                      {command.ObjectOwner(), command.ObjectName()});
}

}  // namespace quillmark
