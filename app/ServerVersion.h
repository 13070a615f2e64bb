// The server's release as a number, read from its version banner.
#pragma once

#include <cstdint>
#include <string_view>

namespace quillmark {

// The release number of a banner, upper-cased: the text between " RELEASE "
// and " - PRODUCTION" with every "." made "0", so that «Oracle Database 10g
// Enterprise Edition Release 10.2.0.1.0 - Production» gives 1002000100.
// Newer servers end their banner otherwise («Release 23.0.0.0.0 - Develop,
// Learn, and Run for Free», «Release 12.1.0.2.0 - 64bit Production»); then
// the release runs from " RELEASE " up to the next blank. A banner without a
// release number gives 0.
int64_t ServerVersionNumber(std::string_view banner);

}  // namespace quillmark
