// --encoding and the detection of UTF-8 script files: the same command list
// and run from a UTF-8 file as from its Windows-1251 twin, Windows-1251
// files byte for byte as before, and clear refusals.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "base/Cp1251.h"
#include "cli/CliOptions.h"
#include "tests/cli/CliProcess.h"
#include "tests/cli/TemporaryFolder.h"

namespace quillmark::cli {
namespace {

// Set by the build through QM_FIXTURES_DIR; list_fixture.sql is read from here.
const std::filesystem::path kFixtures = QM_FIXTURES_DIR;
// The UTF-8 byte order mark, put before a file's text to mark it as UTF-8.
const std::string kBom = "\xEF\xBB\xBF";

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Only option parsing: --encoding, alone or with "=", before or after the file, sets Encoding, and
// leaving it out gives Auto.
TEST(EncodingOptionTest, CommandsWithAFileTakeTheEncoding) {
    struct TCase {
        std::vector<std::string> Args;
        TEncodingChoice Encoding;
    };
    const TCase cases[] = {
        {{"list", "a.sql"}, TEncodingChoice::Auto},
        {{"list", "--encoding", "cp1251", "a.sql"}, TEncodingChoice::Cp1251},
        {{"run", "a.sql", "--encoding=utf-8"}, TEncodingChoice::Utf8},
        {{"analyze", "a.sql", "--encoding", "auto"}, TEncodingChoice::Auto},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(ParseCliOptions(c.Args).Encoding, c.Encoding) << c.Args.size();
    }
    // Each must throw TUsageError: an unknown encoding, a missing value, the option given twice,
    // an unknown command, and a command given no file.
    const std::vector<std::string> wrong[] = {
        {"list", "a.sql", "--encoding", "koi8-r"},
        {"list", "a.sql", "--encoding"},
        {"run", "a.sql", "--encoding", "auto", "--encoding", "auto"},
        {"invalid", "--encoding", "auto"},
        {"compile", "--encoding=cp1251"},
    };
    for (const std::vector<std::string>& args : wrong) {
        EXPECT_THROW(ParseCliOptions(args), TUsageError) << args.back();
    }
}

TEST(EncodingOptionTest, Utf8FilesListLikeTheirWindows1251Twins) {
    const std::filesystem::path original = kFixtures / "list_fixture.sql";
    const std::string cp1251 = ReadWholeFile(original);
    // If the fixture held only ASCII the conversion would change nothing, and the comparisons
    // below could not tell the encodings apart.
    ASSERT_NE(Cp1251ToUtf8(cp1251), cp1251) << "the fixture has Cyrillic text";
    TTemporaryFolder folder;
    const std::string withBom = folder.File("bom.sql");
    const std::string withoutBom = folder.File("plain.sql");
    WriteWholeFile(withBom, kBom + Cp1251ToUtf8(cp1251));
    WriteWholeFile(withoutBom, Cp1251ToUtf8(cp1251));

    // The trailing space in "--json " keeps it apart from the arguments appended after it.
    for (const char* format : {"", "--json "}) {
        const TRunResult expected =
            RunCli("list " + std::string(format) + "'" + original.string() + "'");
        ASSERT_EQ(expected.exitCode, 0);
        // Detection with and without a byte order mark, an explicit utf-8 and an explicit cp1251
        // must each list exactly what the original lists.
        for (const std::string& arguments :
             {"'" + withBom + "'", "'" + withoutBom + "'", "--encoding utf-8 '" + withBom + "'",
              "--encoding cp1251 '" + original.string() + "'"}) {
            const TRunResult result = RunCli("list " + std::string(format) + arguments);
            EXPECT_EQ(result.exitCode, 0) << arguments;
            EXPECT_EQ(result.out, expected.out) << format << arguments;
        }
    }
    // Taken as Windows-1251, the UTF-8 file lists something else.
    EXPECT_NE(RunCli("list --encoding cp1251 '" + withoutBom + "'").out,
              RunCli("list '" + original.string() + "'").out);
}

TEST(EncodingOptionTest, FilesThatCannotBeReadSoAreRefusedNamingTheFileAndPlace) {
    TTemporaryFolder folder;
    const std::string unmappable = folder.File("marks.sql");
    WriteWholeFile(unmappable, "select 1 from dual;\nprompt ok ✓\n");
    const std::string binary = folder.File("image.sql");
    // Ten bytes given by length, so the two trailing zero bytes are kept; the first zero byte is
    // at offset 8.
    WriteWholeFile(binary, std::string("\x89PNG\r\n\x1A\n\0\0", 10));
    const std::string cp1251 = folder.File("cp1251.sql");
    // Read as UTF-8, "prompt " is 7 characters and the first Cyrillic byte, at position 8, starts
    // no valid sequence.
    WriteWholeFile(cp1251, Utf8ToCp1251("prompt Привет\n"));
    struct TCase {
        std::string Arguments;
        std::string Message;
    };
    const TCase cases[] = {
        {"list '" + unmappable + "'",
         "Файл " + unmappable +
             ": Строка 2, позиция 11: символ U+2713 нельзя записать в кодировке Windows-1251"},
        {"run '" + unmappable + "' --connect quillmark/quillmark@SANDBOX:MEMORY",
         "Строка 2, позиция 11: символ U+2713"},
        {"analyze '" + unmappable + "'", "Строка 2, позиция 11: символ U+2713"},
        {"list --json '" + binary + "'", "Файл " + binary +
                                             ": Файл не похож на текст скрипта: байт 0x00 по "
                                             "смещению 8"},
        {"list --encoding utf-8 '" + cp1251 + "'",
         "Строка 1, позиция 8: неверная последовательность байтов UTF-8"},
    };
    for (const TCase& c : cases) {
        // Standard input comes from /dev/null and standard error joins out, where the message is
        // looked for; the arguments pass through a shell, hence the quoted paths.
        const TRunResult result = RunCli(c.Arguments + " </dev/null 2>&1");
        EXPECT_EQ(result.exitCode, 2) << c.Arguments;
        EXPECT_TRUE(Contains(result.out, c.Message)) << result.out;
    }
}

TEST(EncodingOptionTest, AUtf8ScriptRunsConverted) {
    if (!QM_HAVE_SANDBOX) {
        GTEST_SKIP() << "the sandbox is not part of this build";
    }
    TTemporaryFolder folder;
    const std::string script = folder.File("utf8.sql");
    // The byte order mark would otherwise fail the first command.
    WriteWholeFile(script, kBom + "prompt Привет, мир\nselect 'ё' as x from dual;\n");
    // The script runs converted: the Cyrillic prompt and the selected letter must reach the output
    // as the UTF-8 text the checks hold.
    const TRunResult result =
        RunCli("run '" + script + "' --connect quillmark/quillmark@SANDBOX:MEMORY 2>&1");
    EXPECT_EQ(result.exitCode, 0) << result.out;
    EXPECT_TRUE(Contains(result.out, "Привет, мир\n")) << result.out;
    EXPECT_TRUE(Contains(result.out, "ё")) << result.out;
}

}  // namespace
}  // namespace quillmark::cli
