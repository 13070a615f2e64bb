// The digests of sandbox passwords: standard SHA-256 and the stretched
// digest stored in the catalog (its values must never change, or the users
// of existing sandboxes could no longer log on).
#include <gtest/gtest.h>

#include <string>

#include "oracle/sandbox/catalog/PasswordHash.h"

namespace quillmark::sandbox {
namespace {

TEST(PasswordHashTest, Sha256MatchesTheStandardVectors) {
    struct TCase {
        std::string message;
        const char* digest;
    };
    const TCase cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        // The padding fits in the block; just does not; a whole block.
        {std::string(55, 'a'), "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318"},
        {std::string(56, 'a'), "b35439a4ac6f0948b6d6f9e3c6af0f5f590ce20f1bde7090ef7970686ec6738a"},
        {std::string(64, 'a'), "ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb"},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(Sha256Hex(c.message), c.digest) << c.message.size() << " bytes";
        EXPECT_EQ(Sha256HexPortable(c.message), c.digest) << c.message.size() << " bytes";
    }
}

TEST(PasswordHashTest, BothWaysAgreeOnEveryLength) {
    // Every padding case of one to three blocks, the bytes varied.
    std::string message;
    for (int length = 0; length < 192; ++length) {
        ASSERT_EQ(Sha256Hex(message), Sha256HexPortable(message)) << length << " bytes";
        message += static_cast<char>(length * 37 + 11);
    }
}

TEST(PasswordHashTest, StoredDigestsStayAsTheyWere) {
    struct TCase {
        const char* salt;
        const char* password;
        const char* digest;
    };
    const TCase cases[] = {
        {"0123456789abcdef0123456789abcdef", "tiger",
         "0f33b332c87280b27ecc4862075b1cc223b35b91c61c29a67967df55cccdb36d"},
        {"ffffffffffffffffffffffffffffffff", "s3cret",
         "ef201aed07c6319c70b3f4b6ba31ae18bcf4fe14436be09ce336b59a73f15c8a"},
        {"", "x", "26c0081e23f473d7de61fc588724afe03e66b99e7d35cda29b260daa40b9e81f"},
        {"abc", "pass with a long tail of words that goes past one block of sixty-four bytes",
         "d3e99a3f5c3ac391b9bcfe286f80e16f1e5a977fe01a67e7b176d1af09407528"},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(PasswordDigest(c.salt, c.password), c.digest) << c.password;
    }
}

}  // namespace
}  // namespace quillmark::sandbox
