// The Windows-1251 case table against the C library's Unicode case mapping.
#include <gtest/gtest.h>

#include <iconv.h>
#include <locale.h>
#include <wctype.h>

#include <cstdint>
#include <optional>
#include <string>

#include "base/Cp1251Case.h"

namespace quillmark {
namespace {

// One byte of Windows-1251 and its character, through iconv so that the
// test does not share the code page's table with the code it checks.
class TCodePage {
public:
    TCodePage()
        : toWide_(iconv_open("WCHAR_T", "CP1251")),
          fromWide_(iconv_open("CP1251", "WCHAR_T")),
          utf8_(newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t{})) {}
    ~TCodePage() {
        if (utf8_ != locale_t{}) {
            freelocale(utf8_);
        }
        if (toWide_ != kFailed) {
            iconv_close(toWide_);
        }
        if (fromWide_ != kFailed) {
            iconv_close(fromWide_);
        }
    }
    TCodePage(const TCodePage&) = delete;
    TCodePage& operator=(const TCodePage&) = delete;

    bool Ready() const { return toWide_ != kFailed && fromWide_ != kFailed && utf8_ != locale_t{}; }

    std::optional<wchar_t> ToWide(uint8_t byte) const {
        char in = static_cast<char>(byte);
        wchar_t out = 0;
        char* inPtr = &in;
        std::size_t inLeft = 1;
        char* outPtr = reinterpret_cast<char*>(&out);
        std::size_t outLeft = sizeof(out);
        iconv(toWide_, nullptr, nullptr, nullptr, nullptr);
        if (iconv(toWide_, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1)) {
            return std::nullopt;
        }
        return out;
    }

    std::optional<uint8_t> FromWide(wchar_t character) const {
        char* inPtr = reinterpret_cast<char*>(&character);
        std::size_t inLeft = sizeof(character);
        char out = 0;
        char* outPtr = &out;
        std::size_t outLeft = 1;
        iconv(fromWide_, nullptr, nullptr, nullptr, nullptr);
        if (iconv(fromWide_, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1)) {
            return std::nullopt;
        }
        return static_cast<uint8_t>(out);
    }

    // The byte of the character's upper (lower) case; the byte itself when
    // the code page lacks that character or the byte has no character.
    uint8_t Mapped(uint8_t byte, bool upper) const {
        const std::optional<wchar_t> character = ToWide(byte);
        if (!character) {
            return byte;
        }
        const auto mapped = static_cast<wchar_t>(upper ? towupper_l(*character, utf8_)
                                                       : towlower_l(*character, utf8_));
        return FromWide(mapped).value_or(byte);
    }

private:
    static inline const iconv_t kFailed = reinterpret_cast<iconv_t>(-1);
    iconv_t toWide_;
    iconv_t fromWide_;
    locale_t utf8_;
};

TEST(Cp1251CaseTest, EveryByteMapsAsTheCLibraryMapsItsCharacter) {
    const TCodePage codePage;
    ASSERT_TRUE(codePage.Ready()) << "iconv CP1251 or the C.UTF-8 locale is missing";
    int letters = 0;
    for (int i = 0; i < 256; ++i) {
        const auto byte = static_cast<uint8_t>(i);
        const char c = static_cast<char>(byte);
        EXPECT_EQ(static_cast<uint8_t>(UpperChar1251(c)), codePage.Mapped(byte, true))
            << "upper case of byte " << i;
        EXPECT_EQ(static_cast<uint8_t>(LowerChar1251(c)), codePage.Mapped(byte, false))
            << "lower case of byte " << i;
        letters += IsLetter1251(c) ? 1 : 0;
    }
    // 26 * 2 ASCII letters, 32 * 2 of А..я, 15 * 2 others.
    EXPECT_EQ(letters, 146);
}

TEST(Cp1251CaseTest, TextsChangeEveryLetterAndKeepTheRest) {
    const struct {
        const char* text;
        const char* upper;
        const char* lower;
    } cases[] = {
        {"", "", ""},
        {"Select 1 from dual;", "SELECT 1 FROM DUAL;", "select 1 from dual;"},
        // іїєў ґ ёж
        {"\xB3\xBF\xBA\xA2 \xB4 \xB8\xE6", "\xB2\xAF\xAA\xA1 \xA5 \xA8\xC6",
         "\xB3\xBF\xBA\xA2 \xB4 \xB8\xE6"},
        // Ђђ Ѓѓ Љљ Њњ Ќќ Ћћ Џџ Јј Ѕѕ
        {"\x80\x90\x81\x83\x8A\x9A\x8C\x9C\x8D\x9D\x8E\x9E\x8F\x9F\xA3\xBC\xBD\xBE",
         "\x80\x80\x81\x81\x8A\x8A\x8C\x8C\x8D\x8D\x8E\x8E\x8F\x8F\xA3\xA3\xBD\xBD",
         "\x90\x90\x83\x83\x9A\x9A\x9C\x9C\x9D\x9D\x9E\x9E\x9F\x9F\xBC\xBC\xBE\xBE"},
        // µ № € and 0x98 (no character) stay.
        {"\xB5\xB9\x88\x98", "\xB5\xB9\x88\x98", "\xB5\xB9\x88\x98"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(UpperCase1251(c.text), c.upper) << c.text;
        EXPECT_EQ(LowerCase1251(c.text), c.lower) << c.text;
        std::string inPlace = c.text;
        UpperCase1251InPlace(inPlace);
        EXPECT_EQ(inPlace, c.upper) << c.text;
    }
}

TEST(Cp1251CaseTest, SameTextIgnoresTheCaseOfEveryLetter) {
    const struct {
        const char* a;
        const char* b;
        bool same;
    } cases[] = {
        {"scott", "SCOTT", true}, {"\xB3\xE2\xE0\xED", "\xB2\xC2\xC0\xCD", true},  // іван ІВАН
        {"\xA2", "\xA1", true},                                                    // ў Ў
        {"\xB3", "i", false},     // і is not the ASCII i
        {"\xB5", "\xCC", false},  // µ has no capital here
        {"ROLE", "ROLES", false}, {"", "", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SameText1251(c.a, c.b), c.same) << c.a << " / " << c.b;
    }
}

}  // namespace
}  // namespace quillmark
