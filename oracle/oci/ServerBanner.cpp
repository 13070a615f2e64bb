#include "oracle/oci/ServerBanner.h"

#include <charconv>

#include "base/AsciiText.h"

namespace quillmark::oci {

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

std::string BannerFromVersionText(std::string_view versionText) {
    const std::size_t lineEnd = versionText.find_first_of("\r\n");
    return std::string(ascii::Trim(versionText.substr(0, lineEnd)));
}

std::optional<std::string> ReleaseFromBanner(std::string_view banner) {
    const std::string upper = ascii::Upper(banner);
    static constexpr std::string_view kWord = "RELEASE ";
    for (std::size_t found = upper.find(kWord); found != std::string::npos;
         found = upper.find(kWord, found + 1)) {
        if (found > 0 && !ascii::IsBlank(upper[found - 1])) {
            continue;
        }
        std::size_t pos = found + kWord.size();
        while (pos < banner.size() && banner[pos] == ' ') {
            ++pos;
        }
        const std::size_t start = pos;
        while (pos < banner.size() && (IsDigit(banner[pos]) || banner[pos] == '.')) {
            ++pos;
        }
        std::string_view release = banner.substr(start, pos - start);
        while (!release.empty() && release.back() == '.') {
            release.remove_suffix(1);
        }
        const bool ends = pos == banner.size() || banner[pos] == ' ' || banner[pos] == '-' ||
                          banner[pos] == ',' || banner[pos] == '\r' || banner[pos] == '\n';
        if (!release.empty() && IsDigit(release.front()) && ends) {
            return std::string(release);
        }
    }
    return std::nullopt;
}

std::optional<int64_t> ReleaseNumberFromBanner(std::string_view banner) {
    const std::optional<std::string> release = ReleaseFromBanner(banner);
    if (!release) {
        return std::nullopt;
    }
    std::string digits;
    for (char c : *release) {
        digits += c == '.' ? '0' : c;
    }
    int64_t number = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    if (ec != std::errc() || end != digits.data() + digits.size()) {
        return std::nullopt;
    }
    return number;
}

}  // namespace quillmark::oci
