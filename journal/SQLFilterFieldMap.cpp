#include "journal/SQLFilterFieldMap.h"

#include <algorithm>

#include "base/VlStrUtils.h"

namespace quillmark {
namespace {

bool IsWhiteSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Reads the SELECT list item by item.
class TSelectListScanner {
public:
    explicit TSelectListScanner(std::vector<TVlFieldMapEntry>& entries) : entries_(&entries) {}

    // List ends with the terminator '\0'.
    void Scan(std::string_view list) {
        for (std::size_t i = 0; i < list.size(); ++i) {
            const char c = list[i];
            if (!inQuotes_ && c == '/' && i + 1 < list.size() && list[i + 1] == '*') {
                // An unclosed comment runs to the terminator, which still ends
                // the last item.
                const std::size_t end = list.find("*/", i + 2);
                i = end == std::string_view::npos ? list.size() - 2 : end + 1;
                continue;
            }
            Take(c);
        }
    }

private:
    void Take(char c) {
        const bool outside = depth_ == 0 && !inQuotes_;
        switch (c) {
            case '\'':
                inQuotes_ = !inQuotes_;
                word_ += c;
                break;
            case '(':
            case ')':
                if (!inQuotes_) {
                    depth_ += c == '(' ? 1 : -1;
                }
                word_ += c;
                break;
            case ' ':
                if (outside) {
                    EndWord();
                } else {
                    word_ += c;
                }
                break;
            case '.':
                if (outside) {
                    qualifier_ = std::move(word_);
                    word_.clear();
                } else {
                    word_ += c;
                }
                break;
            case ',':
                if (outside) {
                    EndItem();
                } else {
                    word_ += c;
                }
                break;
            case '\0':
                EndItem();
                break;
            default:
                word_ += c;
        }
    }

    // A word followed by a blank is the item's column (or expression) until
    // another one follows. "AS" before an alias is no column, and a blank
    // after a comment ends no word.
    void EndWord() {
        if (!word_.empty() && !(word_ == "AS" && !first_.empty())) {
            first_ = std::move(word_);
        }
        word_.clear();
    }

    void EndItem() {
        std::string alias;
        if (!first_.empty()) {
            alias = std::move(word_);
        } else {
            first_ = std::move(word_);
        }
        std::string expression = qualifier_.empty() ? first_ : qualifier_ + "." + first_;
        std::string name = alias.empty() ? first_ : std::move(alias);
        if (!name.empty()) {
            entries_->push_back({std::move(name), std::move(expression)});
        }
        word_.clear();
        first_.clear();
        qualifier_.clear();
        depth_ = 0;
        inQuotes_ = false;
    }

    std::vector<TVlFieldMapEntry>* entries_;
    std::string word_;
    std::string first_;
    std::string qualifier_;
    int depth_ = 0;
    bool inQuotes_ = false;
};

}  // namespace

std::string NormalizeFieldMapSql(std::string_view sql) {
    std::string text;
    text.reserve(sql.size());
    for (char c : sql) {
        if (IsWhiteSpace(c)) {
            if (!text.empty() && (text.back() == ' ' || text.back() == ',')) {
                continue;
            }
            c = ' ';
        }
        text += c;
    }
    return UpperCaseAscii(Trim(text));
}

TVlFieldMap TVlFieldMap::Parse(std::string_view sql) {
    TVlFieldMap map;
    const std::string text = NormalizeFieldMapSql(sql);
    constexpr std::string_view selectWord = "SELECT";
    const std::size_t select = text.find(selectWord);
    if (select == std::string::npos) {
        return map;
    }
    const std::size_t listStart = select + selectWord.size();
    const std::size_t from = text.find("FROM", listStart);
    if (from == std::string::npos) {
        return map;
    }
    std::string list(Trim(std::string_view(text).substr(listStart, from - listStart)));
    list += '\0';
    TSelectListScanner(map.entries_).Scan(list);
    return map;
}

const std::string* TVlFieldMap::Find(std::string_view name) const {
    const auto found = std::find_if(entries_.begin(), entries_.end(),
                                    [name](const TVlFieldMapEntry& e) { return e.Name == name; });
    return found == entries_.end() ? nullptr : &found->Expression;
}

}  // namespace quillmark
