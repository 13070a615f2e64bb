// Comparing test output with stored expected files. QM_REGENERATE_GOLDEN=1
// rewrites the expected files from the actual output instead.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "base/Cp1251.h"

namespace quillmark {

inline std::string ReadFileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

inline void ExpectGoldenFile(const std::string& actual, const std::filesystem::path& path) {
    if (std::getenv("QM_REGENERATE_GOLDEN") != nullptr) {
        std::ofstream(path, std::ios::binary) << actual;
    }
    EXPECT_EQ(actual, ReadFileBytes(path)) << "differs from " << path;
}

// Elapsed times differ from run to run; expected files hold 0.000.
inline std::string WithoutElapsedTimes(std::string text) {
    const std::string prefix = "Затрачено времени: "_cp;
    std::size_t pos = 0;
    while ((pos = text.find(prefix, pos)) != std::string::npos) {
        const std::size_t begin = pos + prefix.size();
        std::size_t end = begin;
        while (end < text.size() &&
               (std::isdigit(static_cast<unsigned char>(text[end])) || text[end] == '.')) {
            ++end;
        }
        text.replace(begin, end - begin, "0.000");
        pos = begin;
    }
    return text;
}

}  // namespace quillmark
