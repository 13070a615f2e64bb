// The server's version banner and the release number read from it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quillmark::oci {

// The banner as the session reports it: the first line of the client's
// version text, blanks trimmed («Oracle Database 19c Enterprise Edition
// Release 19.0.0.0.0 - Production» of a text that goes on with «Version 19.3…»).
std::string BannerFromVersionText(std::string_view versionText);

// The release after the word «Release» (any case): digits and dots, up to the
// blank, dash or comma after it or the end of the line. «10.2.0.1.0»; nothing
// when the banner names no release.
std::optional<std::string> ReleaseFromBanner(std::string_view banner);

// The release as one number: every «.» replaced by «0» (10.2.0.1.0 →
// 1002000100; 19.0.0.0.0 → 1900000000). Also for banners that end at the
// release or go on with something other than « - Production».
std::optional<int64_t> ReleaseNumberFromBanner(std::string_view banner);

}  // namespace quillmark::oci
