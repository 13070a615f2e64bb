// The cost of journalling a run of N commands into an XML journal: each
// command appends one record, as the run does after every command.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "journal/XmlJournal.h"

namespace {

void XmlJournalRun(benchmark::State& state) {
    const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                       ("qm_journal_bench_" + std::to_string(::getpid()) + ".xml");
    quillmark::TJournalRecord record = {{2026, 12, 11, 22, 36, 59},
                                        "HR",
                                        "EMPLOYEES",
                                        "ALTER TABLE HR.EMPLOYEES ADD (X NUMBER);",
                                        "SCOTT",
                                        "/home/dba/deploy.sql"};
    for (auto _ : state) {
        std::filesystem::remove(path);
        for (int64_t i = 0; i < state.range(0); ++i) {
            quillmark::AppendXmlJournal(path.string(), record);
        }
    }
    std::filesystem::remove(path);
    state.SetComplexityN(state.range(0));
}
BENCHMARK(XmlJournalRun)
    ->Arg(500)
    ->Arg(1000)
    ->Arg(2000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

}  // namespace

BENCHMARK_MAIN();
