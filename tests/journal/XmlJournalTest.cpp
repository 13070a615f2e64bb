/*
 * Tests the XML journal, where each AppendXmlJournal call adds one row element to a document and
 * keeps whatever root name, prolog comments and rows an existing file already holds. A file that
 * cannot be parsed makes the append throw and leaves it unchanged. The fixture gives every test
 * its own temporary file, named after the test, and removes it before and after the test. Layout
 * is compared with a golden file, while other cases cover the 61-character command cut, a write
 * stopped by the file size limit, two forked writers, outside edits between appends, control bytes
 * and the parser's entity handling.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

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

// QM_FIXTURES_DIR must be defined at compile time, and the golden files sit in its journal
// subfolder.
const fs::path kGoldenDir = fs::path(QM_FIXTURES_DIR) / "journal";

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

void WriteFile(const fs::path& path, const std::string& bytes) {
    // The temporary stream is flushed and closed at the end of the statement, so the bytes are on
    // disk before the next read or append.
    std::ofstream(path, std::ios::binary) << bytes;
}

class XmlJournalTest : public testing::Test {
protected:
    void SetUp() override {
        // Tests run in parallel processes: one file each.
        path_ = fs::temp_directory_path() /
                (std::string("qm_xml_journal_") +
                 testing::UnitTest::GetInstance()->current_test_info()->name() + ".xml");
        // Removing the file drops anything left by an earlier run, so every test starts with no
        // journal.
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
    // With no owner, name or file and a command holding &, both quote kinds, < > and Cyrillic
    // bytes, this record pins down escaping and empty elements in the golden file.
    TJournalRecord second = {{2026, 12, 11, 22, 37, 5},
                             "",
                             "",
                             "INSERT INTO T VALUES ('a&b', \"q\", '<Привет>');"_cp,
                             "SCOTT",
                             ""};
    Append(second);
    // When QM_REGENERATE_GOLDEN is set, the fixture is rewritten from the current output and the
    // comparison below passes trivially; when it is unset, the comparison is byte for byte.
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
    // The record has 70 characters and exactly 61 must appear between the tags.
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
    // Within a row, child 0 holds the date and child 2 the object name, the same index the
    // two-writer test reads.
    EXPECT_EQ(document.Root.Children[0].Children[0].Text, "2026-01-01T00-00-00");
    EXPECT_EQ(document.Root.Children[1].Children[2].Text, "EMPLOYEES");
    ASSERT_EQ(document.Prolog.size(), 1u);
    EXPECT_EQ(document.Prolog[0].Text, " kept ");
}

TEST_F(XmlJournalTest, EmptyFileStartsANewJournal) {
    // A file holding only whitespace counts as no journal, so a new document rooted at rowset is
    // written.
    WriteFile(path_, "  \r\n");
    Append(kFirst);
    EXPECT_EQ(ParseXml(ReadFile(path_)).Root.Name, "rowset");
}

TEST_F(XmlJournalTest, UnreadableJournalIsLeftAlone) {
    // These inputs are an unclosed element, text among the root's children, a UTF-8 declaration, a
    // DOCTYPE, an unknown entity, a mismatched end tag, no markup at all, and two roots.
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
        // After the TXmlError the old bytes must still be there, so nothing may be written before
        // the parse fails.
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
    // The rewritten document holds one more row than before, so it is longer than size plus 20 and
    // the write stops partway.
    limited.rlim_cur = before.size() + 20;
    setrlimit(RLIMIT_FSIZE, &limited);
    EXPECT_THROW(Append(kFirst), std::runtime_error);
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, SIG_DFL);
    EXPECT_EQ(ReadFile(path_), before);
    // The file must keep its old bytes, and no file whose name contains ".<journal name>." may
    // remain in the folder.
    for (const auto& entry : fs::directory_iterator(path_.parent_path())) {
        EXPECT_EQ(entry.path().filename().string().find("." + path_.filename().string() + "."),
                  std::string::npos)
            << "temporary file left behind: " << entry.path();
    }
}

// Whether xmllint finds the file well-formed; skips the test without it.
bool WellFormed(const fs::path& path) {
    if (std::system("command -v xmllint >/dev/null 2>&1") != 0) {
        return true;
    }
    // The path is single-quoted for the shell, and an exit status of zero from xmllint means
    // well-formed.
    return std::system(("xmllint --noout '" + path.string() + "'").c_str()) == 0;
}

// Two processes appending to one journal at once: the lock makes them take
// turns, so that no row of either is lost and the file stays well-formed.
TEST_F(XmlJournalTest, TwoWritersAtOnceLoseNoRow) {
    constexpr int kRows = 301;
    pid_t writers[2];
    for (int w = 0; w < 2; ++w) {
        writers[w] = ::fork();
        ASSERT_GE(writers[w], 0);
        // Assertions in the child cannot reach the parent, so failure is sent as the exit status;
        // _exit also keeps the child from running TearDown, which would delete the shared journal.
        if (writers[w] == 0) {
            int status = 0;
            try {
                TJournalRecord record = kFirst;
                for (int i = 0; i < kRows; ++i) {
                    // Names like "W1_17" let the parent tell which writer wrote a row and at what
                    // position.
                    record.ObjectName = "W" + std::to_string(w) + "_" + std::to_string(i);
                    Append(record);
                }
            } catch (...) {
                status = 1;
            }
            ::_exit(status);
        }
    }
    for (const pid_t writer : writers) {
        int status = 0;
        ASSERT_EQ(::waitpid(writer, &status, 0), writer);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    const TXmlDocument document = ParseXml(ReadFile(path_));
    // With 301 rows from each writer the file must hold 602.
    ASSERT_EQ(document.Root.Children.size(), 2u * kRows);
    // Each writer's rows are all there, in its own order.
    int next[2] = {0, 0};
    for (const TXmlNode& row : document.Root.Children) {
        const std::string& name = row.Children[2].Text;
        // name[1] is the digit after 'W', either 0 or 1.
        const int w = name[1] - '0';
        EXPECT_EQ(name, "W" + std::to_string(w) + "_" + std::to_string(next[w]));
        ++next[w];
    }
    EXPECT_TRUE(WellFormed(path_));
}

// Appending to the journal this process wrote last skips reading it; a file
// changed by someone else in between is read again, and what they wrote stays.
TEST_F(XmlJournalTest, AJournalChangedBetweenTwoAppendsIsReadAgain) {
    Append(kFirst);
    Append(kFirst);
    const std::string saved = ReadFile(path_);
    // Parsing and saving return the same bytes, so the rewrite below differs from the journal only
    // by the added comment.
    EXPECT_EQ(SaveXml(ParseXml(saved)), saved);
    TXmlDocument edited = ParseXml(saved);
    edited.Prolog.push_back(TXmlNode{TXmlNode::TKind::Comment, "", {}, " checked ", {}});
    // Changing the file from outside means the next append must read it again; reusing its own
    // copy would drop the comment and leave the prolog empty.
    WriteFile(path_, SaveXml(edited));
    Append(kFirst);
    const TXmlDocument document = ParseXml(ReadFile(path_));
    ASSERT_EQ(document.Prolog.size(), 1u);
    EXPECT_EQ(document.Prolog[0].Text, " checked ");
    // The two earlier rows plus the new one.
    EXPECT_EQ(document.Root.Children.size(), 3u);
}

// Bytes XML 1.0 cannot hold, not even as a character reference, become "?";
// the journal stays well-formed.
TEST_F(XmlJournalTest, ControlBytesAreWrittenAsQuestionMarks) {
    struct TCase {
        std::string Command;
        std::string Written;
    };
    // \x01, \0, \x1F, \x0B and \x0C become '?', tab and \x7F are kept, and \x98 becomes '?' while
    // \xC0 next to it stays.
    const TCase cases[] = {
        {"select '\x01' from dual", "select '?' from dual"},
        {std::string("a\0b\x1F\x7F", 5), "a?b?\x7F"},
        {"tab\tand\x0B\x0C", "tab\tand??"},
        {"\x98\xC0", "?\xC0"},
    };
    for (const TCase& c : cases) {
        TJournalRecord record = kFirst;
        record.Command = c.Command;
        Append(record);
        EXPECT_NE(ReadFile(path_).find("<commandname>" + c.Written + "</commandname>"),
                  std::string::npos)
            << c.Written;
    }
    EXPECT_TRUE(WellFormed(path_));
}

TEST(XmlDocumentTest, EntitiesAndCharacterReferences) {
    const TXmlDocument document = ParseXml(
        "<r a='x &amp; &quot;y&quot;'>&lt;&gt;&amp;&apos;&#65;&#x42;&#1078;<![CDATA[<c>]]></r>");
    // &#1078; comes back as the single byte \xE6, so character references are turned into one-byte
    // text, and the CDATA content is read as plain text.
    EXPECT_EQ(document.Root.Text, "<>&'AB\xE6<c>");
    EXPECT_EQ(document.Root.Attributes[0].second, "x & \"y\"");
    // On save, & < > are escaped in text and & and " in attributes, while the apostrophe stays as
    // it is; the declaration names windows-1251 and ends in CR LF.
    EXPECT_EQ(SaveXml(document),
              "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n"
              "<r a=\"x &amp; &quot;y&quot;\">&lt;&gt;&amp;'AB\xE6&lt;c&gt;</r>");
    // A character reference with no one-byte counterpart, unlike &#1078;, is rejected with
    // TXmlError.
    EXPECT_THROW(ParseXml("<r>&#x4E2D;</r>"), TXmlError);
}

}  // namespace
}  // namespace quillmark
