#include "app/ScriptAnalysis.h"

#include <algorithm>
#include <utility>

#include "app/CommandRows.h"
#include "app/CountsPanel.h"
#include "app/DataModuleSql.h"
#include "app/MainDM.h"
#include "app/ScriptAnalysisCalls.h"
#include "base/AsciiText.h"
#include "base/VlStrUtils.h"
#include "oracle/OracleDataSet.h"

namespace quillmark {

namespace {

bool IsQuoted(std::string_view part) {
    return part.size() >= 2 && part.front() == '"' && part.back() == '"';
}

void AddOnce(std::vector<std::string>& values, std::string value) {
    if (std::find(values.begin(), values.end(), value) == values.end()) {
        values.push_back(std::move(value));
    }
}

// ", " joined ":" + Prefix + 1, 2, ... Count in parentheses.
std::string BindList(char prefix, std::size_t count) {
    std::string list = "(";
    for (std::size_t i = 1; i <= count; ++i) {
        if (i > 1) {
            list += ", ";
        }
        list += ':';
        list += prefix;
        list += std::to_string(i);
    }
    return list + ")";
}

void ReplaceFirst(std::string& text, std::string_view what, const std::string& with) {
    const std::size_t at = text.find(what);
    if (at != std::string::npos) {
        text.replace(at, what.size(), with);
    }
}

// Part as the dictionary holds it (see DictionaryName), its quoted form
// looked up in Source from SearchFrom on; SearchFrom then moves past it.
std::string DictionaryNameFrom(const std::string& part, const std::string& source,
                               std::size_t& searchFrom) {
    if (!IsQuoted(part)) {
        return part;
    }
    const std::string parsed = part.substr(1, part.size() - 2);
    // A quoted identifier holds no double quote, so it stands between two
    // neighbouring quotes of the source: every such pair is tried in turn.
    std::size_t open = source.find('"', searchFrom);
    while (open != std::string::npos) {
        const std::size_t close = source.find('"', open + 1);
        if (close == std::string::npos) {
            break;
        }
        const std::string_view candidate =
            std::string_view(source).substr(open + 1, close - open - 1);
        if (UpperCaseAscii(candidate) == parsed) {
            searchFrom = close + 1;
            return std::string(candidate);
        }
        open = close;
    }
    return parsed;
}

}  // namespace

std::string DictionaryName(const std::string& part, const TVlOracleCommand& command) {
    std::size_t searchFrom = 0;
    return DictionaryNameFrom(part, command.SourceText, searchFrom);
}

TChangedObjectNames ChangedObjectNames(const TVlOracleCommands& commands,
                                       const std::string& defaultOwner) {
    TChangedObjectNames names;
    AddChangedObjectNames(names, commands, defaultOwner);
    return names;
}

void AddChangedObjectNames(TChangedObjectNames& names, const TVlOracleCommands& commands,
                           const std::string& defaultOwner) {
    for (std::size_t i = commands.Count(); i-- > 0;) {
        const TVlOracleCommand& command = commands.Items(i);
        // Most commands name no object: they are passed over before the
        // owner and the name are copied out.
        const std::size_t dot = command.QualifiedName.find('.');
        if (dot == std::string::npos && !defaultOwner.empty() && !command.QualifiedName.empty() &&
            command.QualifiedName.find(' ') == std::string::npos) {
            std::size_t searchFrom = 0;
            AddOnce(names.Owners, defaultOwner);
            AddOnce(names.Names,
                    DictionaryNameFrom(command.QualifiedName, command.SourceText, searchFrom));
            continue;
        }
        if (dot == std::string::npos || dot == 0 || dot + 1 == command.QualifiedName.size()) {
            continue;
        }
        const std::string owner = command.ObjectOwner();
        const std::string name = command.ObjectName();
        std::size_t searchFrom = 0;
        AddOnce(names.Owners, DictionaryNameFrom(owner, command.SourceText, searchFrom));
        AddOnce(names.Names, DictionaryNameFrom(name, command.SourceText, searchFrom));
    }
}

std::string WhereLineWithBinds(std::string_view whereLine, std::size_t ownerCount,
                               std::size_t nameCount) {
    std::string line(whereLine);
    ReplaceFirst(line, dmsql::kOwnerList, BindList('o', ownerCount));
    ReplaceFirst(line, dmsql::kObjectNameList, BindList('n', nameCount));
    return line;
}

void BindChangedObjectNames(TOracleDataSet& dataSet, int lineIndex, std::string_view whereLine,
                            const TChangedObjectNames& names) {
    dataSet.SetSQLLine(lineIndex,
                       WhereLineWithBinds(whereLine, names.Owners.size(), names.Names.size()));
    TOracleVariables& variables = dataSet.Variables();
    variables.Clear();
    for (std::size_t i = 0; i < names.Owners.size(); ++i) {
        const std::string name = "o" + std::to_string(i + 1);
        variables.Declare(name, vtString);
        variables.Set(name, names.Owners[i]);
    }
    for (std::size_t i = 0; i < names.Names.size(); ++i) {
        const std::string name = "n" + std::to_string(i + 1);
        variables.Declare(name, vtString);
        variables.Set(name, names.Names[i]);
    }
}

void RefreshAnalysis(TMainDM& dm, TStringList lines) {
    TMainUi& ui = dm.Ui();
    TWaitCursor waitCursor(ui);
    dm.SetScriptCalls({});
    dm.SetCommandRows({});
    dm.Script().ClearOutput();
    ui.Changed(TMainView::Output);

    dm.Script().SetLines(std::move(lines));
    const TVlOracleCommands& commands = std::as_const(dm.Script()).Commands();
    // Objects named without a schema belong to the logon user.
    const std::string logonUser = UpperCaseAscii(dm.Session().LogonUsername());
    TChangedObjectNames names = ChangedObjectNames(commands, logonUser);
    // What the files run by "@" change joins what the script changes. The
    // calls are in place before the command list changes, so a front end
    // showing them with the list finds them fresh.
    dm.SetScriptCalls(FollowScriptCalls(dm.Script(), commands, logonUser, names));
    dm.SetCommandRows(CommandRows(commands));

    dm.odsObjects().Close();
    dm.odsDependent().Close();
    ui.Changed(TMainView::ChangedObjects);
    if (!names.Empty()) {
        BindChangedObjectNames(dm.odsObjects(), dmsql::kChangedObjectsWhereLine,
                               dmsql::ChangedObjects()[dmsql::kChangedObjectsWhereLine], names);
        dm.odsObjects().Open();
        BindChangedObjectNames(dm.odsDependent(), dmsql::kDependentObjectsWhereLine,
                               dmsql::DependentObjects()[dmsql::kDependentObjectsWhereLine], names);
        dm.odsDependent().Open();
        ui.Changed(TMainView::ChangedObjects);
    }

    dm.actInvalidRefresh();

    TCountsPanel& counts = dm.Counts();
    counts.CommandCount = CommandCountLabel(static_cast<int>(commands.Count()));
    counts.ErrorCount.Text = ErrorCountCaption();
    ui.Changed(TMainView::Counts);
    if (!dm.Compiling()) {
        ui.SetStatusText({});
    }
    ui.ShowScriptPage();
}

}  // namespace quillmark
