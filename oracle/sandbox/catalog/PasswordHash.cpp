/*
 * Computes SHA-256 digests as lower-case hexadecimal and stretches a password with a salt into
 * such a digest. TSha256 gathers input into 64-byte blocks and passes each full block to a block
 * function chosen once per process. The choice is the SHA-instruction version on x86-64 processors
 * that report SHA, SSSE3 and SSE4.1, and the portable version otherwise. Both versions read and
 * write the same eight-word state in A to H order, so either gives the same digest. PasswordDigest
 * hashes the salt, a zero byte and the password, then hashes the salt followed by the previous hex
 * digest 999 more times.
 */
#include "oracle/sandbox/catalog/PasswordHash.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <random>

#if defined(__x86_64__)
#include <cpuid.h>
#include <immintrin.h>
#endif

namespace quillmark::sandbox {

namespace {

// One constant is added in each of the 64 rounds. The SHA path loads four consecutive entries at a
// time, so the array's order must be round order.
constexpr std::array<uint32_t, 64> kRoundConstants = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

// Callers pass counts from 2 to 25. A count of 0 would shift left by 32, which C++ leaves
// undefined.
uint32_t RotateRight(uint32_t value, int bits) {
    return (value >> bits) | (value << (32 - bits));
}

void ProcessBlockPortable(const unsigned char* block, std::array<uint32_t, 8>& state) {
    std::array<uint32_t, 64> w{};
    // Message words are read big-endian, so bytes 00 01 02 03 give 0x00010203.
    for (std::size_t i = 0; i < 16; ++i) {
        w[i] = (uint32_t{block[i * 4]} << 24) | (uint32_t{block[i * 4 + 1]} << 16) |
               (uint32_t{block[i * 4 + 2]} << 8) | uint32_t{block[i * 4 + 3]};
    }
    for (std::size_t i = 16; i < 64; ++i) {
        const uint32_t s0 =
            RotateRight(w[i - 15], 7) ^ RotateRight(w[i - 15], 18) ^ (w[i - 15] >> 3);
        const uint32_t s1 =
            RotateRight(w[i - 2], 17) ^ RotateRight(w[i - 2], 19) ^ (w[i - 2] >> 10);
        w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    // The rounds work on a copy so the state from before the block is still there to add the
    // result to.
    std::array<uint32_t, 8> v = state;
    for (std::size_t i = 0; i < 64; ++i) {
        const uint32_t s1 = RotateRight(v[4], 6) ^ RotateRight(v[4], 11) ^ RotateRight(v[4], 25);
        const uint32_t choice = (v[4] & v[5]) ^ (~v[4] & v[6]);
        const uint32_t t1 = v[7] + s1 + choice + kRoundConstants[i] + w[i];
        const uint32_t s0 = RotateRight(v[0], 2) ^ RotateRight(v[0], 13) ^ RotateRight(v[0], 22);
        const uint32_t majority = (v[0] & v[1]) ^ (v[0] & v[2]) ^ (v[1] & v[2]);
        const uint32_t t2 = s0 + majority;
        v[7] = v[6];
        v[6] = v[5];
        v[5] = v[4];
        // Each round computes new values only for v[4] and v[0]. The other words move down one
        // place.
        v[4] = v[3] + t1;
        v[3] = v[2];
        v[2] = v[1];
        v[1] = v[0];
        v[0] = t1 + t2;
    }
    for (std::size_t i = 0; i < 8; ++i) {
        state[i] += v[i];
    }
}

#if defined(__x86_64__)
// The same with the processor's SHA instructions (a tenth of the time). The
// state is kept as the instructions want it: words A, B, E, F in one
// register and C, D, G, H in the other.
__attribute__((target("sha,sse4.1,ssse3"))) void ProcessBlockSha(const unsigned char* block,
                                                                 std::array<uint32_t, 8>& state) {
    // This mask reverses the bytes within each 32-bit lane, turning the block's big-endian words
    // into the values the instructions expect.
    const __m128i byteOrder = _mm_set_epi64x(0x0c0d0e0f08090a0bLL, 0x0405060700010203LL);
    const __m128i dcba = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&state[0]));
    const __m128i hgfe = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&state[4]));
    // These lines reorder A to H, as both block functions store them, into the ABEF and CDGH pairs
    // that sha256rnds2 works on. The stores at the end undo this order.
    const __m128i cdab = _mm_shuffle_epi32(dcba, 0xB1);
    const __m128i efgh = _mm_shuffle_epi32(hgfe, 0x1B);
    __m128i abef = _mm_alignr_epi8(cdab, efgh, 8);
    __m128i cdgh = _mm_blend_epi16(efgh, cdab, 0xF0);
    // These copies keep the incoming state for the feed-forward addition after the 64 rounds.
    const __m128i abefBefore = abef;
    const __m128i cdghBefore = cdgh;

    // The message schedule, four words a register.
    __m128i w[16];
    for (std::size_t i = 0; i < 4; ++i) {
        w[i] = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16 * i)),
                                byteOrder);
    }
    // Each register holds four schedule words, so w[i] carries words 4i to 4i+3. msg1 and msg2
    // extend the schedule four words at a time until the 16 registers hold all 64 words.
    for (std::size_t i = 4; i < 16; ++i) {
        const __m128i partial = _mm_add_epi32(_mm_sha256msg1_epu32(w[i - 4], w[i - 3]),
                                              _mm_alignr_epi8(w[i - 1], w[i - 2], 4));
        w[i] = _mm_sha256msg2_epu32(partial, w[i - 1]);
    }
    // Each pass runs four rounds. sha256rnds2 does two rounds with the low two words of message,
    // then the shuffle brings the upper two words down for two more. Sixteen passes make 64
    // rounds.
    for (std::size_t i = 0; i < 16; ++i) {
        __m128i message = _mm_add_epi32(
            w[i], _mm_loadu_si128(reinterpret_cast<const __m128i*>(&kRoundConstants[4 * i])));
        cdgh = _mm_sha256rnds2_epu32(cdgh, abef, message);
        message = _mm_shuffle_epi32(message, 0x0E);
        abef = _mm_sha256rnds2_epu32(abef, cdgh, message);
    }
    abef = _mm_add_epi32(abef, abefBefore);
    cdgh = _mm_add_epi32(cdgh, cdghBefore);

    // These lines turn ABEF and CDGH back into A to H order before storing.
    const __m128i feba = _mm_shuffle_epi32(abef, 0x1B);
    const __m128i dchg = _mm_shuffle_epi32(cdgh, 0xB1);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(&state[0]), _mm_blend_epi16(feba, dchg, 0xF0));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(&state[4]), _mm_alignr_epi8(dchg, feba, 8));
}

// SSSE3 and SSE4.1 are read from leaf 1 in ECX, and SHA from leaf 7, subleaf 0 in EBX. The
// function returns false when either leaf cannot be queried.
bool ProcessorHasSha() {
    unsigned eax = 0;
    unsigned ebx = 0;
    unsigned ecx = 0;
    unsigned edx = 0;
    if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) == 0) {
        return false;
    }
    const bool ssse3 = (ecx & bit_SSSE3) != 0;
    const bool sse41 = (ecx & bit_SSE4_1) != 0;
    if (__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx) == 0) {
        return false;
    }
    return ssse3 && sse41 && (ebx & bit_SHA) != 0;
}
#endif

using TProcessBlock = void (*)(const unsigned char*, std::array<uint32_t, 8>&);

// The block function for this processor, chosen once.
TProcessBlock ChosenProcessBlock() {
#if defined(__x86_64__)
    // As a function-local static, this is initialised once, so the CPUID check runs only on the
    // first call.
    static const TProcessBlock chosen = ProcessorHasSha() ? ProcessBlockSha : ProcessBlockPortable;
    return chosen;
#else
    return ProcessBlockPortable;
#endif
}

// SHA-256 over pieces of a message fed in turn, without copying the
// message: the stretching loop below hashes a salt and a digest 1000 times.
class TSha256 {
public:
    // When no block function is passed, the hash uses the one chosen for this processor.
    explicit TSha256(TProcessBlock processBlock = ChosenProcessBlock())
        : processBlock_(processBlock) {}

    // Input is copied into block_, and the block function runs each time 64 bytes have gathered.
    // This keeps used_ below 64 between calls, so a piece of any length, including an empty one,
    // may be added.
    void Add(std::string_view data) {
        length_ += data.size();
        while (!data.empty()) {
            const std::size_t take = std::min(data.size(), block_.size() - used_);
            std::memcpy(block_.data() + used_, data.data(), take);
            used_ += take;
            data.remove_prefix(take);
            if (used_ == block_.size()) {
                processBlock_(block_.data(), state_);
                used_ = 0;
            }
        }
    }

    // The digest as 64 lower-case hexadecimal digits written to Hex.
    void FinishHex(char* hex) {
        // Padding changes the state, so this must be called only once per object.
        const uint64_t bitLength = length_ * 8;
        block_[used_++] = 0x80;
        // The last eight bytes of the final block must hold the length. A 55-byte tail plus 0x80
        // fits in one block. A 56-byte tail makes used_ 57, so that block is zero-filled and run,
        // and the length goes into an extra block.
        if (used_ > 56) {
            std::fill(block_.begin() + static_cast<std::ptrdiff_t>(used_), block_.end(), 0);
            processBlock_(block_.data(), state_);
            used_ = 0;
        }
        std::fill(block_.begin() + static_cast<std::ptrdiff_t>(used_), block_.begin() + 56, 0);
        // The message length in bits is stored big-endian in the last eight bytes.
        for (int i = 0; i < 8; ++i) {
            block_[56 + static_cast<std::size_t>(i)] =
                static_cast<unsigned char>((bitLength >> (56 - 8 * i)) & 0xFF);
        }
        processBlock_(block_.data(), state_);
        static constexpr char kDigits[] = "0123456789abcdef";
        // Each of the 8 words gives 8 digits, high nibble first, for 64 digits in all.
        for (uint32_t word : state_) {
            for (int shift = 28; shift >= 0; shift -= 4) {
                *hex++ = kDigits[(word >> shift) & 0xF];
            }
        }
    }

private:
    TProcessBlock processBlock_;
    std::array<uint32_t, 8> state_ = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                      0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    std::array<unsigned char, 64> block_{};
    std::size_t used_ = 0;
    uint64_t length_ = 0;
};

constexpr std::size_t kHexDigestLength = 64;

}  // namespace

// The string is sized to 64 digits and then overwritten in full by FinishHex.
std::string Sha256Hex(std::string_view data) {
    TSha256 hash;
    hash.Add(data);
    std::string hex(kHexDigestLength, '0');
    hash.FinishHex(hex.data());
    return hex;
}

// This always uses the portable block function, whatever the processor. Its result must equal
// Sha256Hex's for the same input.
std::string Sha256HexPortable(std::string_view data) {
    TSha256 hash(ProcessBlockPortable);
    hash.Add(data);
    std::string hex(kHexDigestLength, '0');
    hash.FinishHex(hex.data());
    return hex;
}

std::string NewPasswordSalt() {
    std::random_device device;
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string salt;
    // Each of the 32 hex digits comes from the low four bits of one random_device result.
    for (int i = 0; i < 32; ++i) {
        salt += kDigits[device() & 0xF];
    }
    return salt;
}

std::string PasswordDigest(std::string_view salt, std::string_view password) {
    std::array<char, kHexDigestLength> digest{};
    {
        TSha256 hash;
        hash.Add(salt);
        // The zero byte sits between the salt and the password. With hex salts, this keeps salt
        // "ab" with password "c" distinct from salt "a" with password "bc".
        hash.Add(std::string_view("\0", 1));
        hash.Add(password);
        hash.FinishHex(digest.data());
    }
    // Together with the first hash, this makes 1000 hashes. digest is both input and output,
    // because Add copies the digest into the hash's buffer before FinishHex overwrites it.
    for (int round = 0; round < 999; ++round) {
        TSha256 hash;
        hash.Add(salt);
        hash.Add(std::string_view(digest.data(), digest.size()));
        hash.FinishHex(digest.data());
    }
    return std::string(digest.data(), digest.size());
}

}  // namespace quillmark::sandbox
