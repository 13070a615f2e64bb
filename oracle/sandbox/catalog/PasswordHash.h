// Passwords of sandbox users are kept as salted, iterated SHA-256 digests,
// never as text.
#pragma once

#include <string>
#include <string_view>

namespace quillmark::sandbox {

// The SHA-256 digest of Data as 64 lower-case hexadecimal digits.
// Computed with the processor's SHA instructions where it has them.
std::string Sha256Hex(std::string_view data);
// The same digest without them (to compare the two).
std::string Sha256HexPortable(std::string_view data);

// A fresh random salt (32 hexadecimal digits).
std::string NewPasswordSalt();

// The digest stored for Password with Salt.
std::string PasswordDigest(std::string_view salt, std::string_view password);

}  // namespace quillmark::sandbox
