// Minimal JSON output for the command line (one object per line).
#pragma once

#include <string>
#include <string_view>

namespace quillmark::cli {

// A JSON string literal, quotes included, of UTF-8 text.
std::string JsonString(std::string_view utf8);

class TJsonObjectWriter {
public:
    void Add(std::string_view key, std::string_view utf8Value);
    void Add(std::string_view key, long long value);
    // A value that is JSON already (an object or an array).
    void AddJson(std::string_view key, std::string_view json);
    std::string Finish();

private:
    void Key(std::string_view key);
    std::string text_ = "{";
};

}  // namespace quillmark::cli
