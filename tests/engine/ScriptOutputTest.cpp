#include "engine/ScriptOutput.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "base/Cp1251.h"
#include "engine/SpoolFile.h"

namespace quillmark {
namespace {

using namespace std::string_literals;

const std::string kHeader =
    "{\\rtf\\ansi {\\colortbl\\red0\\green0\\blue0;\\red255\\green0\\blue0;"
    "\\red0\\green0\\blue128;\\red128\\green0\\blue0;\\red0\\green0\\blue128;}"
    "{\\fonttbl\\f0\\fnil\\fcharset204 Courier New;}\\f0\\fs20";

struct TPieceCase {
    std::string text;
    TColor color;
    TFontStyles style;
    int32_t size;
    bool newLine;
    std::string item;  // The one item of an empty buffer after the piece.
};

TEST(ScriptOutputTest, FragmentOfOnePiece) {
    const std::vector<TPieceCase> cases = {
        {"C:\\temp", clBlack, {}, 10, true, "\\cf0 C:\\\\temp\\b0\\ul0\\cf0\\fs20\\par"},
        {"\r\n", clNavy, {}, 4, false, "\\cf2 \\fs8  \\par \\b0\\ul0\\cf0\\fs20"},
        {"ORA-00942: table or view does not exist",
         clRed,
         {},
         10,
         true,
         "\\cf1 ORA-00942: table or view does not exist\\b0\\ul0\\cf0\\fs20\\par"},
        {"SQL> ", clMaroon, {fsBold}, 10, false, "\\b \\cf3 SQL> \\b0\\ul0\\cf0\\fs20"},
        {"{x}", clBlack, {}, 10, true, "\\cf0 \\{x\\}\\b0\\ul0\\cf0\\fs20\\par"},
        {"{\\}", clDefault, {}, 10, true, "\\{\\\\\\}\\b0\\ul0\\cf0\\fs20\\par"},
        {"prompt", clDefault, {}, 10, true, "prompt\\b0\\ul0\\cf0\\fs20\\par"},
        {"green", 0x008000, {}, 10, true, "green\\b0\\ul0\\cf0\\fs20\\par"},
        {"x",
         clNavy,
         {fsBold, fsItalic, fsUnderline, fsStrikeOut},
         12,
         true,
         "\\ul \\strike \\i \\b \\cf2 \\fs24 x\\b0\\ul0\\cf0\\fs20\\par"},
        {"x",
         clBlack,
         {fsItalic, fsStrikeOut},
         10,
         true,
         "\\strike \\i \\cf0 x\\b0\\ul0\\cf0\\fs20\\par"},
        {"a\nb\r\nc", clNavy, {}, 10, true, "\\cf2 a \\par b \\par c\\b0\\ul0\\cf0\\fs20\\par"},
        {"a\rb{\r", clBlack, {}, 10, true, "\\cf0 a\rb\\{\r\\b0\\ul0\\cf0\\fs20\\par"},
        {"", clBlack, {}, 0, true, "\\cf0 \\fs0 \\b0\\ul0\\cf0\\fs20\\par"},
        {"Таблица создана."_cp,
         clNavy,
         {},
         10,
         true,
         "\\cf2 "s + "Таблица создана."_cp + "\\b0\\ul0\\cf0\\fs20\\par"},
    };
    for (const TPieceCase& c : cases) {
        SCOPED_TRACE(c.text);
        TScriptOutput output;
        output.AddOutput(c.text, c.color, c.style, c.size, c.newLine);
        EXPECT_EQ(output.OutputLines(), TStringList{c.item});
        EXPECT_EQ(output.OutputStream(), kHeader + c.item + "\r\n}");
    }
}

TEST(ScriptOutputTest, DocumentOfSeveralPieces) {
    TScriptOutput output;
    EXPECT_EQ(output.OutputStream(), kHeader + "}");

    // A prompt and the echoed command share one output line; a small blank
    // line separates the result.
    output.AddOutput("SQL> ", clMaroon, {fsBold}, 10, false);
    output.AddOutput("drop table t", clBlack, {fsBold}, 10, true);
    output.AddOutput("\r\n", clBlack, {}, 4, false);
    output.AddOutput("Таблица удалена."_cp, clNavy, {}, 10, true);
    EXPECT_EQ(output.OutputLines(),
              (TStringList{"\\b \\cf3 SQL> \\b0\\ul0\\cf0\\fs20",
                           "\\b \\cf0 drop table t\\b0\\ul0\\cf0\\fs20\\par",
                           "\\cf0 \\fs8  \\par \\b0\\ul0\\cf0\\fs20",
                           "\\cf2 " + "Таблица удалена."_cp + "\\b0\\ul0\\cf0\\fs20\\par"}));
    EXPECT_EQ(output.OutputStream(), kHeader +
                                         "\\b \\cf3 SQL> \\b0\\ul0\\cf0\\fs20\r\n"
                                         "\\b \\cf0 drop table t\\b0\\ul0\\cf0\\fs20\\par\r\n"
                                         "\\cf0 \\fs8  \\par \\b0\\ul0\\cf0\\fs20\r\n"
                                         "\\cf2 " +
                                         "Таблица удалена."_cp + "\\b0\\ul0\\cf0\\fs20\\par\r\n}");

    output.ClearOutput();
    EXPECT_TRUE(output.OutputLines().empty());
    EXPECT_EQ(output.OutputStream(), kHeader + "}");
}

// A same-line piece is defined as: the buffer's text (items each followed by
// CR LF) plus the fragment, set back as the buffer's text, which splits it at
// every CR LF, LF and lone CR. This model does exactly that, copying the whole
// buffer each time; the buffer must end up with the same items.
class TReferenceBuffer {
public:
    void Add(const std::string& fragment, bool newLine) {
        if (newLine) {
            lines.push_back(fragment + "\\par");
        } else {
            lines = SplitLines(JoinLines(lines) + fragment);
        }
    }
    TStringList lines;
};

std::string FragmentOf(const std::string& text, TColor color, int32_t size) {
    TScriptOutput single;
    single.AddOutput(text, color, {}, size, true);
    const std::string& item = single.OutputLines().at(0);
    return item.substr(0, item.size() - 4);
}

TEST(ScriptOutputTest, SameLinePiecesMatchResettingTheText) {
    // Lone CRs survive escaping; they split items when the text is set again.
    const std::vector<std::string> texts = {"a",    "a\rb", "\r",    "x\r\r\ny", "",     "\r\n",
                                            "{\\}", "\n",   "\r\ra", "q\r\n\r",  "SQL> "};
    std::mt19937 random(20240501);
    TScriptOutput output;
    TReferenceBuffer reference;
    for (int step = 0; step < 400; ++step) {
        if (random() % 50 == 0) {
            output.ClearOutput();
            reference.lines.clear();
            continue;
        }
        const std::string& text = texts[random() % texts.size()];
        const bool newLine = random() % 2 == 0;
        const int32_t size = random() % 3 == 0 ? 4 : 10;
        output.AddOutput(text, clNavy, {}, size, newLine);
        reference.Add(FragmentOf(text, clNavy, size), newLine);
        ASSERT_EQ(output.OutputLines(), reference.lines) << "step " << step;
        ASSERT_EQ(output.OutputStream(), kHeader + JoinLines(reference.lines) + "}")
            << "step " << step;
    }
}

TEST(ScriptOutputTest, SameLinePieceSplitsEarlierItemAtLoneCr) {
    TScriptOutput output;
    output.AddOutput("a\rb", clDefault, {}, 10, true);
    EXPECT_EQ(output.OutputLines(), TStringList{"a\rb\\b0\\ul0\\cf0\\fs20\\par"});
    output.AddOutput("c", clDefault, {}, 10, false);
    EXPECT_EQ(output.OutputLines(),
              (TStringList{"a", "b\\b0\\ul0\\cf0\\fs20\\par", "c\\b0\\ul0\\cf0\\fs20"}));
}

std::string ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return std::move(content).str();
}

class ScriptOutputSpoolTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("qm_spool_" + std::to_string(std::random_device{}()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        output_.SetSpool(true);
        output_.SetSpoolFile(FileName("out.lst"));
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    // Engine file names are Windows-1251.
    std::string FileName(const std::string& utf8Name) const {
        return Utf8ToCp1251((dir_ / utf8Name).string());
    }
    std::filesystem::path Path(const std::string& utf8Name) const { return dir_ / utf8Name; }

    std::filesystem::path dir_;
    TScriptOutput output_;
};

TEST_F(ScriptOutputSpoolTest, NoLineBreakIntoEmptyFile) {
    output_.AddOutput("", clNavy, {}, 10, true);
    ASSERT_TRUE(std::filesystem::exists(Path("out.lst")));
    EXPECT_EQ(ReadBytes(Path("out.lst")), "");
    output_.AddOutput("", clNavy, {}, 10, true);
    EXPECT_EQ(ReadBytes(Path("out.lst")), "");
}

TEST_F(ScriptOutputSpoolTest, PiecesAppendedAsGiven) {
    output_.AddOutput("SQL> ", clMaroon, {fsBold}, 10, false);
    output_.AddOutput("select '{\\}' from dual", clBlack, {fsBold}, 10, true);
    output_.AddOutput("\r\n", clBlack, {}, 4, false);
    output_.AddOutput("", clNavy, {}, 10, true);
    output_.AddOutput("Выбрана 1 строка."_cp, clNavy, {}, 10, true);
    EXPECT_EQ(ReadBytes(Path("out.lst")),
              "SQL> select '{\\}' from dual\r\n\r\n\r\n"s + "Выбрана 1 строка."_cp + "\r\n");
}

TEST_F(ScriptOutputSpoolTest, ExistingFileKeptAndExtended) {
    std::ofstream(Path("out.lst"), std::ios::binary) << "old";
    output_.AddOutput("", clNavy, {}, 10, true);
    output_.AddOutput("new", clNavy, {}, 10, false);
    EXPECT_EQ(ReadBytes(Path("out.lst")), "old\r\nnew");
}

TEST_F(ScriptOutputSpoolTest, CyrillicFileName) {
    output_.SetSpoolFile(FileName("вывод.lst"));
    output_.AddOutput("x", clNavy, {}, 10, true);
    EXPECT_EQ(ReadBytes(Path("вывод.lst")), "x\r\n");
}

TEST_F(ScriptOutputSpoolTest, OffWritesNothing) {
    output_.SetSpool(false);
    output_.AddOutput("x", clNavy, {}, 10, true);
    EXPECT_FALSE(std::filesystem::exists(Path("out.lst")));
    EXPECT_EQ(output_.OutputLines().size(), 1u);
}

TEST_F(ScriptOutputSpoolTest, FailureThrowsAndPrintsNothing) {
    int notified = 0;
    output_.AddObserver([&](const TOutputPiece&) { ++notified; });
    for (const std::string& name : {FileName(""), FileName("missing/out.lst")}) {
        output_.SetSpoolFile(name);
        try {
            output_.AddOutput("x", clNavy, {}, 10, true);
            ADD_FAILURE() << "no error for " << name;
        } catch (const TSpoolFileError& error) {
            EXPECT_NE(std::string(error.what()).find(name), std::string::npos) << error.what();
        }
    }
    EXPECT_THROW(AppendToSpoolFile("", "x", false), TSpoolFileError);
    EXPECT_TRUE(output_.OutputLines().empty());
    EXPECT_EQ(notified, 0);
}

TEST_F(ScriptOutputSpoolTest, WriteFailureThrows) {
    if (!std::filesystem::exists("/dev/full")) {
        GTEST_SKIP() << "needs /dev/full";
    }
    output_.SetSpoolFile("/dev/full");
    EXPECT_THROW(output_.AddOutput("x", clNavy, {}, 10, true), TSpoolFileError);
}

TEST(ScriptOutputTest, ObserversReceiveEveryPiece) {
    struct TSeen {
        std::string text;
        TColor color;
        TFontStyles style;
        int32_t size;
        bool newLine;
        std::size_t itemsThen;
        bool operator==(const TSeen&) const = default;
    };
    TScriptOutput output;
    std::vector<TSeen> first;
    std::vector<std::string> second;
    output.AddObserver([&](const TOutputPiece& p) {
        first.push_back({std::string(p.Text), p.Color, p.Style, p.Size, p.NewLine,
                         output.OutputLines().size()});
    });
    const TOutputObserverId secondId =
        output.AddObserver([&](const TOutputPiece& p) { second.emplace_back(p.Text); });

    output.AddOutput("SQL> ", clMaroon, {fsBold}, 10, false);
    output.AddOutput("{x}\r\n", clRed, {fsItalic, fsUnderline}, 12, true);
    output.RemoveObserver(secondId);
    output.AddOutput("\r\n", clNavy, {}, 4, false);

    EXPECT_EQ(first, (std::vector<TSeen>{
                         {"SQL> ", clMaroon, {fsBold}, 10, false, 1},
                         {"{x}\r\n", clRed, {fsItalic, fsUnderline}, 12, true, 2},
                         {"\r\n", clNavy, {}, 4, false, 3},
                     }));
    EXPECT_EQ(second, (std::vector<std::string>{"SQL> ", "{x}\r\n"}));
    EXPECT_THROW(output.AddObserver(nullptr), std::invalid_argument);
}

TEST(ScriptOutputTest, WithoutKeptLinesOnlyTheObserversAndTheSpoolGetPieces) {
    TScriptOutput output;
    std::string seen;
    output.AddObserver([&](const TOutputPiece& p) { seen += std::string(p.Text) + "|"; });
    output.AddOutput("kept", clNavy, {}, 10, true);
    output.SetKeepLines(false);
    EXPECT_FALSE(output.KeepLines());
    output.AddOutput("SQL> ", clMaroon, {fsBold}, 10, false);
    output.AddOutput("x\r\ny", clBlack, {}, 10, true);
    output.AddOutput("\r\n", clBlack, {}, 4, false);
    EXPECT_EQ(seen, "kept|SQL> |x\r\ny|\r\n|");
    EXPECT_EQ(output.OutputLines().size(), 1U);
    output.SetKeepLines(true);
    output.AddOutput("again", clNavy, {}, 10, true);
    EXPECT_EQ(output.OutputLines().size(), 2U);
}

}  // namespace
}  // namespace quillmark
