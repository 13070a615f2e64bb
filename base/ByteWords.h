// Eight bytes of text at a time: each byte of a 64-bit word tested at once.
// The scans of the script parser use these on every line of a script.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace quillmark::bytewords {

// The first byte of the text is the lowest byte of a word.
static_assert(std::endian::native == std::endian::little);

constexpr uint64_t kOnes = 0x0101010101010101ULL;
constexpr uint64_t kHighBits = 0x8080808080808080ULL;

// The eight bytes from At on.
inline uint64_t Load(const char* at) {
    uint64_t word = 0;
    std::memcpy(&word, at, sizeof word);
    return word;
}

inline void Store(char* at, uint64_t word) {
    std::memcpy(at, &word, sizeof word);
}

// The high bit of each byte of Word that is zero, and no other bit. A byte's
// low seven bits plus 0x7F carry into its high bit unless they are all zero,
// and never into the next byte.
inline uint64_t ZeroBytes(uint64_t word) {
    return ~(((word & ~kHighBits) + ~kHighBits) | word | ~kHighBits);
}

// The high bit of each byte of Word that equals C.
inline uint64_t BytesEqualTo(uint64_t word, char c) {
    return ZeroBytes(word ^ (kOnes * static_cast<unsigned char>(c)));
}

// Index (0 to 7) of the first byte that Marks (a result of the tests above,
// not zero) marks.
inline std::size_t FirstMarked(uint64_t marks) {
    return static_cast<std::size_t>(std::countr_zero(marks)) / 8;
}

}  // namespace quillmark::bytewords
