// qm-genscript: writes a generated script to a file, so that other tools
// (wc -l, quillmark-cli) can be timed on the bytes the benchmarks parse.
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>

#include "bench/ScriptGenerator.h"

namespace {

int Usage() {
    std::cerr << "usage: qm-genscript [--shape mixed|package|line] [--mb N] OUTPUT\n"
                 "  mixed    mixed deployment script (default)\n"
                 "  package  one package body closed by \"/\"\n"
                 "  line     one statement on a single line without a line break\n"
                 "  --mb N   at least N MiB (default 50)\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string shape = "mixed";
    std::size_t megabytes = 50;
    std::string output;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--shape" && i + 1 < argc) {
            shape = argv[++i];
        } else if (arg == "--mb" && i + 1 < argc) {
            char* end = nullptr;
            const unsigned long value = std::strtoul(argv[++i], &end, 10);
            if (end == nullptr || *end != '\0' || value == 0) {
                return Usage();
            }
            megabytes = value;
        } else if (!arg.empty() && arg.front() != '-' && output.empty()) {
            output = arg;
        } else {
            return Usage();
        }
    }
    if (output.empty()) {
        return Usage();
    }
    const std::size_t bytes = megabytes * 1024 * 1024;
    quillmark::TScriptGenerator generator;
    std::string text;
    if (shape == "mixed") {
        text = generator.MixedScript(bytes);
    } else if (shape == "package") {
        text = generator.HugePackageBody(bytes);
    } else if (shape == "line") {
        text = generator.LongLine(bytes);
    } else {
        return Usage();
    }
    std::ofstream out(output, std::ios::binary);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.close();
    if (!out) {
        std::cerr << "qm-genscript: cannot write " << output << "\n";
        return 1;
    }
    std::cout << output << ": " << text.size() << " bytes\n";
    return 0;
}
