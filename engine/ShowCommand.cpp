// SHOW: listings of compilation errors, instance parameters and the SGA.
#include <string>

#include "base/VlStrUtils.h"
#include "engine/CommandWords.h"
#include "engine/DictionaryQueries.h"
#include "engine/SettingsCommands.h"
#include "engine/VlOracleScript.h"

namespace quillmark {

void ExecuteShowCommand(TVlOracleScript& script, TVlOracleCommand& command,
                        TCommandContext& context) {
    const std::string what = CommandWord(command, 2);
    switch (WordIndex(what, {"ERRORS", "ERR", "PARAMETERS", "SGA"})) {
        case 0:
        case 1:
            // SHOW ERRORS with an object type or name after it lists nothing.
            if (CommandWord(command, 3).empty()) {
                context.ListingWidth = enginesql::kDictionaryListingWidth;
                script.PrintQuery(command, context, enginesql::ErrorsQuery(), {});
            }
            break;
        case 2:
            context.ListingWidth = enginesql::kDictionaryListingWidth;
            script.PrintQuery(command, context, enginesql::ParametersQuery(),
                              {"%" + UpperCaseAscii(CommandWord(command, 3)) + "%"});
            break;
        case 3:
            context.ListingWidth = enginesql::kDictionaryListingWidth;
            script.PrintQuery(command, context, enginesql::SgaQuery(), {});
            break;
        default:
            throw UnknownOptionError(what, "SHOW");
    }
}

}  // namespace quillmark
