// A schema for the checker to look objects up in, kept in memory.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "oracle/sandbox/plsql/UnitChecker.h"

namespace quillmark::sandbox::testing {

// Text split at "\n" into source lines.
inline std::vector<std::string> Lines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            if (start < text.size()) {
                lines.emplace_back(text.substr(start));
            }
            break;
        }
        lines.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

class TTestCatalog : public TObjectLookup {
public:
    // Source: for packages and types, their text (what bodies implement).
    TTestCatalog& Add(const std::string& owner, const std::string& name, const std::string& type,
                      std::string_view source = {}) {
        types_[{owner, name}] = type;
        if (!source.empty()) {
            sources_[{owner, name}] = {type, Lines(source)};
        }
        return *this;
    }

    std::string ObjectType(const std::string& owner, const std::string& name) const override {
        const auto found = types_.find({owner, name});
        return found == types_.end() ? std::string() : found->second;
    }

    std::vector<std::string> Source(const std::string& owner, const std::string& name,
                                    const std::string& type) const override {
        const auto found = sources_.find({owner, name});
        if (found == sources_.end() || found->second.first != type) {
            return {};
        }
        return found->second.second;
    }

private:
    using TKey = std::pair<std::string, std::string>;
    std::map<TKey, std::string> types_;
    std::map<TKey, std::pair<std::string, std::vector<std::string>>> sources_;
};

}  // namespace quillmark::sandbox::testing
