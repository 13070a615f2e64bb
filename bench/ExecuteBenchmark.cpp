// The script component's run loop and query output on the scripted session:
// a large result through PrintDataSet and the RTF document, and many small
// commands through Execute. Both report items per second at two sizes, so
// that the figures show whether the work grows linearly.
#include <benchmark/benchmark.h>

#include <string>

#include "base/TextLines.h"
#include "engine/VlOracleScript.h"
#include "tests/support/ScriptedSession.h"

namespace quillmark {
namespace {

// SELECT of Rows rows with six columns of mixed types, printed, then the
// whole output built as one RTF document.
void BM_PrintDataSet(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    TScriptedSession session;
    TScriptedReply& reply = session.On("select * from wide")
                                .Columns({{"ID", ftInteger},
                                          {"NAME", ftString, 30},
                                          {"CITY", ftString, 20},
                                          {"SALARY", ftFloat},
                                          {"HIRED", ftDate},
                                          {"NOTE", ftString, 60}})
                                .FunctionCode(4);
    for (int i = 0; i < rows; ++i) {
        reply.Row({i, "Employee " + std::to_string(i), i % 2 == 0 ? "Moscow" : "Kazan", 1000.5 + i,
                   TOracleDate{2020, 1 + i % 12, 1 + i % 28, 9, 30, 0},
                   i % 7 == 0 ? TOracleValue() : TOracleValue("note {" + std::to_string(i) + "}")});
    }
    session.LogOn();
    TVlOracleScript script;
    script.SetSession(&session);
    script.MaxRowCount = 50000;
    script.Echo = false;
    script.SetLines({"select * from wide;"});
    std::size_t documentSize = 0;
    for (auto _ : state) {
        script.ClearOutput();
        script.Execute();
        const std::string document = script.OutputStream();
        documentSize = document.size();
        benchmark::DoNotOptimize(document.data());
    }
    state.SetItemsProcessed(state.iterations() * rows);
    state.counters["rtf_bytes"] = static_cast<double>(documentSize);
}
BENCHMARK(BM_PrintDataSet)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

// Commands small statements: parse, echo, execute, feedback and timing each.
void BM_ExecuteCommands(benchmark::State& state) {
    const int commands = static_cast<int>(state.range(0));
    TScriptedSession session;
    session.OnMatching("insert into t values \\(\\d+\\)").FunctionCode(3).RowsProcessed(1);
    session.LogOn();
    TStringList lines;
    for (int i = 0; i < commands; ++i) {
        lines.push_back("insert into t values (" + std::to_string(i) + ");");
    }
    TVlOracleScript script;
    script.SetSession(&session);
    script.SetLines(lines);
    for (auto _ : state) {
        script.ClearOutput();
        script.Execute();
        benchmark::DoNotOptimize(script.OutputLines().size());
    }
    state.SetItemsProcessed(state.iterations() * commands);
}
BENCHMARK(BM_ExecuteCommands)->Arg(2000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quillmark

BENCHMARK_MAIN();
