#include "app/ServerVersion.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <string>

#include "app/AppText.h"
#include "base/VlStrUtils.h"

namespace quillmark {

namespace {

// Digits and dots, at least one digit, as a number with each "." made "0".
std::optional<int64_t> ReleaseNumber(std::string_view release) {
    std::string digits(release);
    std::replace(digits.begin(), digits.end(), '.', '0');
    if (digits.empty() ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    int64_t number = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    if (error != std::errc() || end != digits.data() + digits.size()) {
        return std::nullopt;
    }
    return number;
}

}  // namespace

int64_t ServerVersionNumber(std::string_view banner) {
    constexpr std::string_view kRelease = " RELEASE ";
    constexpr std::string_view kProduction = " - PRODUCTION";
    const std::string upper = UpperCase1251(banner);
    const std::size_t releaseAt = upper.find(kRelease);
    if (releaseAt == std::string::npos) {
        return 0;
    }
    const std::size_t from = releaseAt + kRelease.size();
    const std::size_t productionAt = upper.find(kProduction, from);
    if (productionAt != std::string::npos) {
        if (const auto number =
                ReleaseNumber(std::string_view(upper).substr(from, productionAt - from))) {
            return *number;
        }
    }
    std::size_t to = from;
    while (to < upper.size() && !IsBlank(upper[to])) {
        ++to;
    }
    return ReleaseNumber(std::string_view(upper).substr(from, to - from)).value_or(0);
}

}  // namespace quillmark
