#include "cli/JsonWriter.h"

#include <cstdio>

namespace quillmark::cli {

std::string JsonString(std::string_view utf8) {
    std::string out = "\"";
    out.reserve(utf8.size() + 2);
    for (char c : utf8) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) {
                    char buffer[8];
                    std::snprintf(buffer, sizeof buffer, "\\u%04x", static_cast<unsigned>(c));
                    out += buffer;
                } else {
                    out += c;
                }
        }
    }
    out += '"';
    return out;
}

void TJsonObjectWriter::Key(std::string_view key) {
    if (text_.size() > 1) {
        text_ += ',';
    }
    text_ += JsonString(key);
    text_ += ':';
}

void TJsonObjectWriter::Add(std::string_view key, std::string_view utf8Value) {
    Key(key);
    text_ += JsonString(utf8Value);
}

void TJsonObjectWriter::Add(std::string_view key, long long value) {
    Key(key);
    text_ += std::to_string(value);
}

void TJsonObjectWriter::AddJson(std::string_view key, std::string_view json) {
    Key(key);
    text_ += json;
}

std::string TJsonObjectWriter::Finish() {
    text_ += '}';
    return std::move(text_);
}

}  // namespace quillmark::cli
