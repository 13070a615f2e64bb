#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/Cp1251.h"
#include "journal/XmlJournal.h"

namespace quillmark {
namespace {

namespace fs = std::filesystem;

const fs::path kGoldenDir = fs::path(QM_FIXTURES_DIR) / "journal";

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

void WriteFile(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

class XmlJournalTest : public testing::Test {
protected:
    void SetUp() override {
        // Tests run in parallel processes: one file each.
        path_ = fs::temp_directory_path() /
                (std::string("qm_xml_journal_") +
                 testing::UnitTest::GetInstance()->current_test_info()->name() + ".xml");
        fs::remove(path_);
    }
    void TearDown() override { fs::remove(path_); }

    void Append(const TJournalRecord& record) { AppendXmlJournal(path_.string(), record); }

    fs::path path_;
};

const TJournalRecord kFirst = {{2026, 12, 11, 22, 36, 59},
                               "HR",
                               "EMPLOYEES",
                               "ALTER TABLE HR.EMPLOYEES ADD (X NUMBER);",
                               "SCOTT",
                               "/home/dba/deploy.sql"};

TEST_F(XmlJournalTest, FirstAndSecondRecordLayout) {
    Append(kFirst);
    TJournalRecord second = {{2026, 12, 11, 22, 37, 5},
                             "",
                             "",
                             "INSERT INTO T VALUES ('a&b', \"q\", '<Привет>');"_cp,
                             "SCOTT",
                             ""};
    Append(second);
    if (std::getenv("QM_REGENERATE_GOLDEN") != nullptr) {
        WriteFile(kGoldenDir / "two_records.xml", ReadFile(path_));
    }
    EXPECT_EQ(ReadFile(path_), ReadFile(kGoldenDir / "two_records.xml"));
}

TEST_F(XmlJournalTest, CommandIsCutToSixtyOneCharacters) {
    TJournalRecord record = kFirst;
    record.Command = std::string(70, 'C');
    Append(record);
    const std::string text = ReadFile(path_);
    EXPECT_NE(text.find("<commandname>" + std::string(61, 'C') + "</commandname>"),
              std::string::npos);
}

TEST_F(XmlJournalTest, ExistingDocumentIsKeptWhateverItsRootIsCalled) {
    WriteFile(path_,
              "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<!-- kept -->\n<journal a=\"1\">"
              "\n  <row><date>2026-01-01T00-00-00</date><owner/></row>\n</journal>\n");
    Append(kFirst);
    const TXmlDocument document = ParseXml(ReadFile(path_));
    EXPECT_EQ(document.Root.Name, "journal");
    ASSERT_EQ(document.Root.Children.size(), 2u);
    EXPECT_EQ(document.Root.Children[0].Children[0].Text, "2026-01-01T00-00-00");
    EXPECT_EQ(document.Root.Children[1].Children[2].Text, "EMPLOYEES");
    ASSERT_EQ(document.Prolog.size(), 1u);
    EXPECT_EQ(document.Prolog[0].Text, " kept ");
}

TEST_F(XmlJournalTest, EmptyFileStartsANewJournal) {
    WriteFile(path_, "  \r\n");
    Append(kFirst);
    EXPECT_EQ(ParseXml(ReadFile(path_)).Root.Name, "rowset");
}

TEST_F(XmlJournalTest, UnreadableJournalIsLeftAlone) {
    const std::string cases[] = {
        "<rowset><row>",
        "<rowset>text<row/></rowset>",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><rowset/>",
        "<!DOCTYPE x><rowset/>",
        "<rowset>&bogus;</rowset>",
        "<rowset></other>",
        "not xml at all",
        "<rowset/><second/>",
    };
    for (const std::string& bytes : cases) {
        WriteFile(path_, bytes);
        EXPECT_THROW(Append(kFirst), TXmlError) << bytes;
        EXPECT_EQ(ReadFile(path_), bytes);
    }
}

TEST_F(XmlJournalTest, FailedWriteKeepsTheOldJournal) {
    Append(kFirst);
    const std::string before = ReadFile(path_);
    // Let the new document hit the file size limit half way.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit limited = old;
    limited.rlim_cur = before.size() + 20;
    setrlimit(RLIMIT_FSIZE, &limited);
    EXPECT_THROW(Append(kFirst), std::runtime_error);
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, SIG_DFL);
    EXPECT_EQ(ReadFile(path_), before);
    for (const auto& entry : fs::directory_iterator(path_.parent_path())) {
        EXPECT_EQ(entry.path().filename().string().find("." + path_.filename().string() + "."),
                  std::string::npos)
            << "temporary file left behind: " << entry.path();
    }
}

TEST(XmlDocumentTest, EntitiesAndCharacterReferences) {
    const TXmlDocument document = ParseXml(
        "<r a='x &amp; &quot;y&quot;'>&lt;&gt;&amp;&apos;&#65;&#x42;&#1078;<![CDATA[<c>]]></r>");
    EXPECT_EQ(document.Root.Text, "<>&'AB\xE6<c>");
    EXPECT_EQ(document.Root.Attributes[0].second, "x & \"y\"");
    EXPECT_EQ(SaveXml(document),
              "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n"
              "<r a=\"x &amp; &quot;y&quot;\">&lt;&gt;&amp;'AB\xE6&lt;c&gt;</r>");
    EXPECT_THROW(ParseXml("<r>&#x4E2D;</r>"), TXmlError);
}

}  // namespace
}  // namespace quillmark
