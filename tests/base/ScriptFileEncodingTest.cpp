// Script files told apart by their bytes, opened for the editor, turned
// into the core's Windows-1251 and written back in their own encoding.
#include "base/ScriptFileEncoding.h"

#include <gtest/gtest.h>

#include "base/Cp1251.h"

namespace quillmark {
namespace {

// "Привет" in Windows-1251 and in UTF-8.
const std::string kCp1251Word = "\xCF\xF0\xE8\xE2\xE5\xF2";
const std::string kUtf8Word = "Привет";
const std::string kBom = "\xEF\xBB\xBF";

struct TDetectCase {
    const char* Name;
    std::string Bytes;
    TScriptBytesKind Kind;
};

TEST(ScriptFileEncodingTest, DetectsTheKindOfTheBytes) {
    const TDetectCase cases[] = {
        {"empty", "", TScriptBytesKind::Ascii},
        {"ASCII with tabs and both line ends", "select 1\tfrom dual;\r\n/\n",
         TScriptBytesKind::Ascii},
        {"Windows-1251 Cyrillic", "prompt " + kCp1251Word + "\r\n", TScriptBytesKind::Cp1251},
        {"Windows-1251 letters that begin a UTF-8 sequence", "\xD0\xE0\xE7",
         TScriptBytesKind::Cp1251},
        {"UTF-8 without a BOM", "prompt " + kUtf8Word + "\n", TScriptBytesKind::Utf8},
        {"UTF-8 with a BOM", kBom + "prompt " + kUtf8Word + "\n", TScriptBytesKind::Utf8Bom},
        {"a BOM before ASCII", kBom + "select 1 from dual;", TScriptBytesKind::Utf8Bom},
        {"UTF-8 with a character Windows-1251 lacks", "prompt 漢字\n", TScriptBytesKind::Utf8},
        {"UTF-8 cut inside a character", "prompt \xD0", TScriptBytesKind::Cp1251},
        {"overlong UTF-8", "prompt \xC0\xAF", TScriptBytesKind::Cp1251},
        {"a zero byte", std::string("select\0 1", 9), TScriptBytesKind::Binary},
        {"a zero byte after UTF-8", kUtf8Word + std::string("\0", 1), TScriptBytesKind::Binary},
        {"an image header", std::string("\x89PNG\r\n\x1A\n\x00\x00", 10), TScriptBytesKind::Binary},
        {"a control byte", "select \x01 from dual", TScriptBytesKind::Binary},
        {"an end-of-file mark of old editors", "select 1 from dual;\r\n\x1A",
         TScriptBytesKind::Ascii},
    };
    for (const TDetectCase& c : cases) {
        EXPECT_EQ(DetectScriptBytes(c.Bytes), c.Kind) << c.Name;
    }
}

TEST(ScriptFileEncodingTest, ParsesTheEncodingChoice) {
    EXPECT_EQ(ParseEncodingChoice("auto"), TEncodingChoice::Auto);
    EXPECT_EQ(ParseEncodingChoice("CP1251"), TEncodingChoice::Cp1251);
    EXPECT_EQ(ParseEncodingChoice("utf-8"), TEncodingChoice::Utf8);
    EXPECT_EQ(ParseEncodingChoice("UTF8"), TEncodingChoice::Utf8);
    for (const char* wrong : {"", "koi8-r", "utf-16", "1251"}) {
        EXPECT_EQ(ParseEncodingChoice(wrong), std::nullopt) << wrong;
    }
}

struct TRunBytesCase {
    const char* Name;
    std::string Bytes;
    TEncodingChoice Choice;
    std::string Cp1251;
};

TEST(ScriptFileEncodingTest, BytesToRunAreWindows1251) {
    const TRunBytesCase cases[] = {
        {"Windows-1251 stays byte for byte", "prompt " + kCp1251Word + "\r\n\x98",
         TEncodingChoice::Auto, "prompt " + kCp1251Word + "\r\n\x98"},
        {"UTF-8 converted", "prompt " + kUtf8Word + "\n", TEncodingChoice::Auto,
         "prompt " + kCp1251Word + "\n"},
        {"the BOM dropped", kBom + "prompt " + kUtf8Word + "\r\n", TEncodingChoice::Auto,
         "prompt " + kCp1251Word + "\r\n"},
        {"chosen Windows-1251 keeps even UTF-8 bytes", kUtf8Word, TEncodingChoice::Cp1251,
         kUtf8Word},
        {"chosen Windows-1251 keeps binary bytes", std::string("a\0b", 3), TEncodingChoice::Cp1251,
         std::string("a\0b", 3)},
        {"chosen UTF-8 on ASCII", "select 1 from dual;", TEncodingChoice::Utf8,
         "select 1 from dual;"},
    };
    for (const TRunBytesCase& c : cases) {
        EXPECT_EQ(ScriptBytesToCp1251(c.Bytes, c.Choice), c.Cp1251) << c.Name;
    }
}

TEST(ScriptFileEncodingTest, BytesThatCannotRunAreRefusedWithThePlace) {
    try {
        ScriptBytesToCp1251("select 1 from dual;\nprompt ok 漢\n", TEncodingChoice::Auto);
        ADD_FAILURE() << "no error";
    } catch (const TCp1251ConversionError& error) {
        EXPECT_EQ(error.Line(), 2);
        EXPECT_EQ(error.Column(), 11);
        EXPECT_EQ(error.CodePoint(), U'漢');
    }
    EXPECT_THROW(ScriptBytesToCp1251("prompt " + kCp1251Word, TEncodingChoice::Utf8),
                 TCp1251ConversionError);
    try {
        ScriptBytesToCp1251(std::string("select\0", 7), TEncodingChoice::Auto);
        ADD_FAILURE() << "no error";
    } catch (const TBinaryScriptError& error) {
        EXPECT_EQ(error.Offset(), 6u);
        EXPECT_EQ(Cp1251ToUtf8(error.what()),
                  "Файл не похож на текст скрипта: байт 0x00 по смещению 6");
    }
}

TEST(ScriptFileEncodingTest, OpenedScriptsKeepTheirEncodingForSave) {
    struct TOpenCase {
        const char* Name;
        std::string Bytes;
        TScriptFileEncoding Encoding;
        bool Bom;
        bool Converted;
        std::string Utf8Text;
    };
    const TOpenCase cases[] = {
        {"ASCII", "select 1 from dual;\r\n", TScriptFileEncoding::Cp1251, false, false,
         "select 1 from dual;\r\n"},
        {"Windows-1251", "prompt " + kCp1251Word + "\n", TScriptFileEncoding::Cp1251, false, false,
         "prompt " + kUtf8Word + "\n"},
        {"UTF-8", "prompt " + kUtf8Word + "\r\n", TScriptFileEncoding::Utf8, false, true,
         "prompt " + kUtf8Word + "\r\n"},
        {"UTF-8 with a BOM", kBom + "prompt " + kUtf8Word, TScriptFileEncoding::Utf8, true, true,
         "prompt " + kUtf8Word},
    };
    for (const TOpenCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const TOpenedScript opened = OpenScriptBytes(c.Bytes, TEncodingChoice::Auto);
        EXPECT_EQ(opened.Encoding, c.Encoding);
        EXPECT_EQ(opened.Bom, c.Bom);
        EXPECT_EQ(opened.Converted, c.Converted);
        EXPECT_EQ(opened.Utf8Text, c.Utf8Text);
        EXPECT_FALSE(opened.Unmappable);
        // Written back unchanged, byte for byte.
        EXPECT_EQ(EncodeScriptText(opened.Utf8Text, opened.Encoding, opened.Bom), c.Bytes);
    }
}

TEST(ScriptFileEncodingTest, AnUnmappableCharacterOpensTheFileForViewingOnly) {
    const std::string bytes = kBom + "prompt " + kUtf8Word + "\r\nprompt €uro ✓\r\n";
    const TOpenedScript opened = OpenScriptBytes(bytes, TEncodingChoice::Auto);
    ASSERT_TRUE(opened.Unmappable);
    // "€" has its byte in Windows-1251; "✓" is the first that has none.
    EXPECT_EQ(opened.Unmappable->Line, 2);
    EXPECT_EQ(opened.Unmappable->Column, 13);
    EXPECT_EQ(opened.Unmappable->Character, "✓");
    EXPECT_EQ(opened.Unmappable->CodePoint, U'✓');
    EXPECT_EQ(EncodeScriptText(opened.Utf8Text, opened.Encoding, opened.Bom), bytes);
    EXPECT_THROW(EncodeScriptText(opened.Utf8Text, TScriptFileEncoding::Cp1251, false),
                 TCp1251ConversionError);
    EXPECT_THROW(OpenScriptBytes(std::string("\x01\x02", 2), TEncodingChoice::Auto),
                 TBinaryScriptError);
}

}  // namespace
}  // namespace quillmark
