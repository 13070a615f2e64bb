// Script analysis: the command list, the objects the script changes and the
// objects that depend on them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/TextLines.h"

namespace quillmark {

class TMainDM;
class TOracleDataSet;
class TVlOracleCommand;
class TVlOracleCommands;

// The owners and the names of the changed objects, each once. The two lists
// are independent: an object is selected when its owner is in the first and
// its name in the second.
struct TChangedObjectNames {
    std::vector<std::string> Owners;
    std::vector<std::string> Names;

    bool Empty() const { return Owners.empty() || Names.empty(); }
};

// A part of a command's object name as the dictionary holds it. A part in
// double quotes loses its quotes and keeps the letter case the script wrote
// it in (looked up in the command's source text; the part as parsed, in upper
// case, when it is not found there); any other part is used as parsed.
std::string DictionaryName(const std::string& part, const TVlOracleCommand& command);

// The owner and the name of each command that names both (ObjectOwner and
// ObjectName), as the dictionary holds them, from the last command to the
// first; a value already listed is not listed again. A command that names
// an object without its owner names DefaultOwner's (the logon user's, upper
// case) when one is given.
TChangedObjectNames ChangedObjectNames(const TVlOracleCommands& commands,
                                       const std::string& defaultOwner = {});
// The same, added to Names after the values it holds.
void AddChangedObjectNames(TChangedObjectNames& names, const TVlOracleCommands& commands,
                           const std::string& defaultOwner);

// WhereLine with its "(:owner)" and "(:object_name)" replaced by one bind
// variable per value: "(:o1, :o2)" and "(:n1, :n2, :n3)".
std::string WhereLineWithBinds(std::string_view whereLine, std::size_t ownerCount,
                               std::size_t nameCount);

// Puts the owners and names into the closed DataSet: line LineIndex becomes
// WhereLine with the bind variables (WhereLineWithBinds), the dataset's
// variables are replaced by o1, o2, ... and n1, n2, ... holding the values.
// The other lines stay as they are.
void BindChangedObjectNames(TOracleDataSet& dataSet, int lineIndex, std::string_view whereLine,
                            const TChangedObjectNames& names);

// The analysis of the editor's Lines (the Refresh action): parses them into
// the script's commands, fills the command list, opens the changed and
// dependent objects (both stay closed when no command names an owner and an
// object), refreshes the invalid objects and writes the command count.
// A database error ends it where it happens; the command list is filled by then.
// The lines become the script's own.
void RefreshAnalysis(TMainDM& dm, TStringList lines);

}  // namespace quillmark
