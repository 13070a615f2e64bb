#include "oracle/oci/TnsNames.h"

#include <fstream>
#include <set>
#include <sstream>
#include <system_error>

#include "base/AsciiText.h"

namespace quillmark::oci {

namespace {

constexpr int kMaxIncludeDepth = 8;

bool IsNameChar(char c) {
    return !ascii::IsBlank(c) && c != '=' && c != ',' && c != '(' && c != ')' && c != '#';
}

class TTnsReader {
public:
    explicit TTnsReader(std::string_view text) : text_(text) {}

    TTnsNamesContent Read() {
        TTnsNamesContent content;
        while (SkipBlanks()) {
            std::vector<std::string> names = ReadNames();
            if (names.empty() || !Take('=')) {
                SkipStatement();
                continue;
            }
            SkipBlanksOnLine();
            if (Peek() == '(') {
                if (!SkipParenthesised()) {
                    break;
                }
                content.Aliases.insert(content.Aliases.end(), names.begin(), names.end());
            } else if (names.size() == 1 && ascii::SameText(names.front(), "IFILE")) {
                std::string value = ReadValue();
                if (!value.empty()) {
                    content.Includes.push_back(std::move(value));
                }
            } else {
                SkipStatement();
            }
        }
        return content;
    }

private:
    char Peek() const { return pos_ < text_.size() ? text_[pos_] : '\0'; }

    bool Take(char c) {
        SkipBlanks();
        if (Peek() != c) {
            return false;
        }
        ++pos_;
        return true;
    }

    // Skips blanks, line breaks and comments; false at the end of the text.
    bool SkipBlanks() {
        while (pos_ < text_.size()) {
            if (text_[pos_] == '#') {
                SkipComment();
            } else if (ascii::IsBlank(text_[pos_])) {
                ++pos_;
            } else {
                return true;
            }
        }
        return false;
    }

    void SkipBlanksOnLine() {
        while (pos_ < text_.size() && text_[pos_] != '\n' && ascii::IsBlank(text_[pos_])) {
            ++pos_;
        }
        if (Peek() == '\n' || Peek() == '#') {
            SkipBlanks();
        }
    }

    void SkipComment() {
        while (pos_ < text_.size() && text_[pos_] != '\n') {
            ++pos_;
        }
    }

    std::vector<std::string> ReadNames() {
        std::vector<std::string> names;
        while (true) {
            SkipBlanks();
            const std::size_t start = pos_;
            while (pos_ < text_.size() && IsNameChar(text_[pos_])) {
                ++pos_;
            }
            if (pos_ == start) {
                return {};
            }
            names.emplace_back(text_.substr(start, pos_ - start));
            if (!Take(',')) {
                return names;
            }
        }
    }

    // An unparenthesised value: up to the line end or a comment.
    std::string ReadValue() {
        const std::size_t start = pos_;
        while (pos_ < text_.size() && text_[pos_] != '\n' && text_[pos_] != '#') {
            ++pos_;
        }
        std::string value(ascii::Trim(text_.substr(start, pos_ - start)));
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
            value.back() == value.front()) {
            value = value.substr(1, value.size() - 2);
        }
        return value;
    }

    // Skips a balanced group, comments inside included; false when it
    // never closes.
    bool SkipParenthesised() {
        int depth = 0;
        while (pos_ < text_.size()) {
            const char c = text_[pos_];
            if (c == '#') {
                SkipComment();
                continue;
            }
            ++pos_;
            if (c == '(') {
                ++depth;
            } else if (c == ')' && --depth == 0) {
                return true;
            }
        }
        return false;
    }

    // Skips what is not an entry: the rest of the line, and a parenthesised
    // group that starts on it.
    void SkipStatement() {
        while (pos_ < text_.size() && text_[pos_] != '\n') {
            if (text_[pos_] == '#') {
                SkipComment();
            } else if (text_[pos_] == '(') {
                if (!SkipParenthesised()) {
                    return;
                }
            } else {
                ++pos_;
            }
        }
    }

    std::string_view text_;
    std::size_t pos_ = 0;
};

bool ReadFile(const std::filesystem::path& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    std::ostringstream content;
    content << in.rdbuf();
    text = std::move(content).str();
    return !in.bad();
}

void ReadInto(const std::filesystem::path& path, int depth,
              std::set<std::filesystem::path>& visited, std::vector<std::string>& aliases) {
    std::error_code error;
    std::filesystem::path canonical = std::filesystem::weakly_canonical(path, error);
    if (error) {
        canonical = path;
    }
    if (depth > kMaxIncludeDepth || !visited.insert(canonical).second) {
        return;
    }
    std::string text;
    if (!ReadFile(path, text)) {
        return;
    }
    const TTnsNamesContent content = ParseTnsNames(text);
    aliases.insert(aliases.end(), content.Aliases.begin(), content.Aliases.end());
    for (const std::string& include : content.Includes) {
        std::filesystem::path target(include);
        if (target.is_relative()) {
            target = path.parent_path() / target;
        }
        ReadInto(target, depth + 1, visited, aliases);
    }
}

std::vector<std::string> SplitPathList(const std::string& list) {
#ifdef _WIN32
    constexpr char kSeparator = ';';
#else
    constexpr char kSeparator = ':';
#endif
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= list.size()) {
        const std::size_t end = std::min(list.find(kSeparator, start), list.size());
        if (end > start) {
            parts.push_back(list.substr(start, end - start));
        }
        start = end + 1;
    }
    return parts;
}

bool IsFile(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

// The folder of an Instant Client library on the loader's search path.
std::optional<std::filesystem::path> InstantClientFolder(const TGetEnv& getEnv) {
    const TClientSearch search = DefaultClientSearch(getEnv);
    if (!search.PathValue) {
        return std::nullopt;
    }
    for (const std::string& folder : SplitPathList(*search.PathValue)) {
        for (const std::string& name : search.Names) {
            if (IsFile(std::filesystem::path(folder) / name)) {
                return std::filesystem::path(folder);
            }
        }
    }
    return std::nullopt;
}

}  // namespace

TTnsNamesContent ParseTnsNames(std::string_view text) {
    return TTnsReader(text).Read();
}

std::vector<std::string> ReadTnsNamesFile(const std::filesystem::path& path) {
    std::set<std::filesystem::path> visited;
    std::vector<std::string> aliases;
    ReadInto(path, 0, visited, aliases);
    return aliases;
}

std::vector<std::filesystem::path> TnsAdminFolders(const TGetEnv& getEnv) {
    std::vector<std::filesystem::path> folders;
    const auto addVariable = [&](const char* name, const char* below) {
        const std::optional<std::string> value = getEnv(name);
        if (value && !value->empty()) {
            folders.push_back(below[0] != '\0' ? std::filesystem::path(*value) / below
                                               : std::filesystem::path(*value));
        }
    };
    addVariable("TNS_ADMIN", "");
    addVariable("ORACLE_BASE_HOME", "network/admin");
    addVariable("ORACLE_HOME", "network/admin");
    if (const std::optional<std::filesystem::path> client = InstantClientFolder(getEnv)) {
        folders.push_back(*client / "network/admin");
    }
#ifndef _WIN32
    folders.emplace_back("/etc");
#endif
    return folders;
}

std::optional<std::filesystem::path> FindTnsNamesFile(
    const std::vector<std::filesystem::path>& folders) {
    for (const std::filesystem::path& folder : folders) {
        const std::filesystem::path file = folder / "tnsnames.ora";
        if (IsFile(file)) {
            return file;
        }
    }
    return std::nullopt;
}

std::vector<std::string> DatabaseAliases(const TGetEnv& getEnv) {
    const std::optional<std::filesystem::path> file = FindTnsNamesFile(TnsAdminFolders(getEnv));
    if (!file) {
        return {};
    }
    return ReadTnsNamesFile(*file);
}

}  // namespace quillmark::oci
