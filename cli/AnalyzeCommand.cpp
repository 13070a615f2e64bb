#include "cli/AnalyzeCommand.h"

#include <filesystem>
#include <vector>

#include "app/CriticalObjects.h"
#include "app/MainDM.h"
#include "app/ScriptAnalysisCalls.h"
#include "base/Cp1251.h"
#include "base/TextLines.h"
#include "cli/DataModuleCommand.h"
#include "cli/ExitStatus.h"
#include "cli/ObjectListing.h"
#include "cli/RunCommand.h"
#include "cli/ScriptFileText.h"
#include "cli/TerminalRenderer.h"
#include "cli/TerminalText.h"

namespace quillmark::cli {

namespace {

void PrintRows(std::ostream& out, const std::vector<TCommandRow>& rows, bool colors) {
    for (const TCommandRow& row : rows) {
        const std::string text = TerminalText(row.Text);
        if (colors && row.Color == clRed) {
            out << StyleSequence(clRed, {}) << text << kStyleReset << '\n';
        } else {
            out << text << '\n';
        }
    }
}

}  // namespace

void PrintAnalysis(std::ostream& out, TMainDM& dm, bool colors) {
    PrintRows(out, dm.CommandRows(), colors);
    out << '\n';
    if (!dm.ScriptCalls().empty()) {
        out << TerminalText("Скрипты, запускаемые через @:"_cp) << '\n';
        PrintRows(out, ScriptCallRows(dm.ScriptCalls()), colors);
        out << '\n';
    }
    PrintTable(out, "Изменяемые объекты:"_cp, ObjectTable(dm.odsObjects()));
    PrintTable(out, "Зависимые объекты:"_cp, ObjectTable(dm.odsDependent()));
    PrintTable(out, "Инвалидные объекты:"_cp, ObjectTable(dm.odsInvalid()));
    const TCountsPanel& counts = dm.Counts();
    out << CountsLine({counts.CommandCount, counts.ObjectCount, counts.DependentCount,
                       counts.InvalidCount})
        << '\n';
    PrintErrorListing(out, dm.ErrorLines());
    out.flush();
}

void PrintCriticalObjects(std::ostream& out, const TCriticalObjectsFound& found) {
    if (found.Empty()) {
        return;
    }
    out << '\n'
        << TerminalText("При выполнении скрипта обнаружены следующие критичные объекты"_cp) << '\n';
    const auto list = [&out](const std::string& label, const std::vector<std::string>& names) {
        if (names.empty()) {
            return;
        }
        out << TerminalText(label) << '\n';
        for (const std::string& name : names) {
            out << "  " << TerminalText(name) << '\n';
        }
    };
    list("среди изменяемых:"_cp, found.Changed);
    list("среди зависимых:"_cp, found.Dependent);
    out.flush();
}

int AnalyzeCommand(const TCliOptions& options, TSettings& settings, const TRunConsole& console) {
    std::string script;
    try {
        script = ReadScriptText(options.File, options.Encoding);
    } catch (const std::exception& error) {
        Report(console.Err, CoreMessage(error));
        return kExitFailure;
    }
    return WithDataModule(options, settings, console, [&](TCliDataModule& cli) {
        TMainDM& dm = cli.Dm();
        // "@" and "@@" look for relative names next to the script first.
        dm.SetScriptFile(std::filesystem::path(options.File));
        dm.actRefresh(SplitLines(script));
        cli.FinishOutput();
        PrintAnalysis(console.Out, dm, console.Colors);
        const TCriticalObjectsFound found = dm.FindCriticalObjects();
        PrintCriticalObjects(console.Out, found);
        return options.FailOnCritical && !found.Empty() ? kExitCriticalObjects : kExitOk;
    });
}

}  // namespace quillmark::cli
