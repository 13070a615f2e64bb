#include "engine/StoredUnitHeader.h"

#include "base/VlStrUtils.h"

namespace quillmark {

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Rest without a leading «Owner .» (blanks allowed around the dot); Rest
// itself when it does not begin so.
std::string_view WithoutOwnerPrefix(std::string_view rest, std::string_view owner) {
    if (owner.empty()) {
        return rest;
    }
    std::size_t end = 0;
    if (!rest.empty() && rest.front() == '"') {
        // A quoted name matches the dictionary's name exactly.
        if (rest.substr(1, owner.size()) != owner || rest.size() < owner.size() + 2 ||
            rest[owner.size() + 1] != '"') {
            return rest;
        }
        end = owner.size() + 2;
    } else {
        if (rest.size() < owner.size() || !SameTextAscii(rest.substr(0, owner.size()), owner)) {
            return rest;
        }
        end = owner.size();
    }
    while (end < rest.size() && IsBlank(rest[end])) {
        ++end;
    }
    if (end >= rest.size() || rest[end] != '.') {
        return rest;
    }
    ++end;
    while (end < rest.size() && IsBlank(rest[end])) {
        ++end;
    }
    return rest.substr(end);
}

}  // namespace

std::string CreateOrReplaceLine(std::string_view type, std::string_view owner,
                                std::string_view shownOwner, std::string_view storedLine) {
    const std::string_view rest =
        Trim(storedLine.size() > type.size() ? storedLine.substr(type.size()) : "");
    return "CREATE OR REPLACE " + std::string(type) + " " + std::string(shownOwner) + "." +
           std::string(WithoutOwnerPrefix(rest, owner));
}

}  // namespace quillmark
