// Parser throughput on generated scripts. Every benchmark reports the bytes of
// its script as bytes processed, so the MB/s of the different sizes show
// whether parsing stays linear in the script's size.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <functional>
#include <string>

#include "base/TextLines.h"
#include "bench/ScriptGenerator.h"
#include "engine/VlOracleScript.h"

namespace quillmark {
namespace {

constexpr std::size_t kMegabyte = 1024 * 1024;

// The last generated script, kept so the repetitions of one benchmark do not
// generate it again; one slot keeps the memory at one script.
const std::string& CachedScript(const std::string& key, const std::function<std::string()>& make) {
    static std::string cachedKey;
    static std::string cachedText;
    if (cachedKey != key) {
        cachedText.clear();
        cachedText.shrink_to_fit();
        cachedText = make();
        cachedKey = key;
    }
    return cachedText;
}

const std::string& MixedScript(std::size_t megabytes) {
    return CachedScript("mixed/" + std::to_string(megabytes), [megabytes] {
        return TScriptGenerator().MixedScript(megabytes * kMegabyte);
    });
}

// Parse alone: the lines are split and assigned once, outside the timing.
void RunParse(benchmark::State& state, const std::string& text) {
    TVlOracleScript script;
    script.SetLines(SplitLines(text));
    for (auto _ : state) {
        script.Parse();
        benchmark::DoNotOptimize(script.Commands().Count());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(text.size()));
    state.counters["lines"] = static_cast<double>(script.Lines().size());
    state.counters["commands"] = static_cast<double>(script.Commands().Count());
}

void BM_ParseMixed(benchmark::State& state) {
    RunParse(state, MixedScript(static_cast<std::size_t>(state.range(0))));
}
BENCHMARK(BM_ParseMixed)->Arg(5)->Arg(20)->Arg(50)->Unit(benchmark::kMillisecond);

// What loading a file costs: splitting the bytes into lines, assigning them and parsing.
void BM_LoadMixed(benchmark::State& state) {
    const std::string& text = MixedScript(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        TVlOracleScript script;
        script.SetLines(SplitLines(text));
        benchmark::DoNotOptimize(script.Commands().Count());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_LoadMixed)->Arg(50)->Unit(benchmark::kMillisecond);

void BM_SplitLines(benchmark::State& state) {
    const std::string& text = MixedScript(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        TStringList lines = SplitLines(text);
        benchmark::DoNotOptimize(lines.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_SplitLines)->Arg(50)->Unit(benchmark::kMillisecond);

// One package body as big as the script: a single command whose normalized
// and source texts grow line by line to the whole size.
void BM_ParseHugePackageBody(benchmark::State& state) {
    const auto megabytes = static_cast<std::size_t>(state.range(0));
    RunParse(state, CachedScript("package/" + std::to_string(megabytes), [megabytes] {
                 return TScriptGenerator().HugePackageBody(megabytes * kMegabyte);
             }));
}
BENCHMARK(BM_ParseHugePackageBody)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond);

// One statement on one line without a line break.
void BM_ParseLongLine(benchmark::State& state) {
    const auto megabytes = static_cast<std::size_t>(state.range(0));
    RunParse(state, CachedScript("line/" + std::to_string(megabytes), [megabytes] {
                 return TScriptGenerator().LongLine(megabytes * kMegabyte);
             }));
}
BENCHMARK(BM_ParseLongLine)->Arg(2)->Arg(10)->Unit(benchmark::kMillisecond);

// A long first or second word, then many short lines (argument: kilobytes).
// Linear parsing keeps the MB/s of both sizes alike.
void BM_ParseLongWord(benchmark::State& state, TScriptGenerator::TLongWordShape shape) {
    const auto kilobytes = static_cast<std::size_t>(state.range(0));
    const std::string key =
        "word/" + std::to_string(static_cast<int>(shape)) + "/" + std::to_string(kilobytes);
    RunParse(state, CachedScript(key, [shape, kilobytes] {
                 return TScriptGenerator::LongWordScript(shape, kilobytes * 1024);
             }));
}
BENCHMARK_CAPTURE(BM_ParseLongWord, BlankLines, TScriptGenerator::TLongWordShape::BlankLines)
    ->Arg(64)
    ->Arg(256)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ParseLongWord, EmptyFirstWord,
                  TScriptGenerator::TLongWordShape::EmptyFirstWord)
    ->Arg(64)
    ->Arg(256)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ParseLongWord, EmptySecondWord,
                  TScriptGenerator::TLongWordShape::EmptySecondWord)
    ->Arg(64)
    ->Arg(256)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ParseLongWord, CreateLongName,
                  TScriptGenerator::TLongWordShape::CreateLongName)
    ->Arg(64)
    ->Arg(256)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quillmark

BENCHMARK_MAIN();
