/*
 * Tests the plain-text journal: one record becomes a fixed-width line ending in CR LF, each append
 * adds its line to the file byte for byte, and a path that cannot be written throws
 * std::runtime_error. Every record shares one timestamp and user, so only the owner, name, command
 * and file columns vary between cases.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/Cp1251.h"
#include "journal/TextJournal.h"

namespace quillmark {
namespace {

// The default file gives most records a file column; passing "" for it checks the line that ends
// right after the padded user name.
TJournalRecord Record(std::string owner, std::string name, std::string command,
                      std::string file = "/home/dba/deploy.sql") {
    return {{2026, 12, 11, 22, 36, 59}, owner, name, command, "SCOTT", file};
}

TEST(TextJournalTest, LineLayout) {
    const struct {
        TJournalRecord record;
        std::string line;
    } cases[] = {
        {Record("HR", "EMPLOYEES", "ALTER TABLE HR.EMPLOYEES ADD (X NUMBER);"),
         "11.12.2026 22:36:59 HR         EMPLOYEES                      "
         "ALTER TABLE HR.EMPLOYEES ADD (X NUMBER);                     SCOTT      "
         "/home/dba/deploy.sql\r\n"},
        // No object: the owner and name columns hold blanks only; no file: the
        // line ends with the padded user name and one blank.
        {Record("", "", "COMMIT;", ""),
         "11.12.2026 22:36:59                                           COMMIT;"
         "                                                      SCOTT      \r\n"},
        // A 61-character caption moves the last two columns one place right.
        {Record("", "T", std::string(58, 'X') + "..."),
         "11.12.2026 22:36:59            T                              " + std::string(58, 'X') +
             "... SCOTT      /home/dba/deploy.sql\r\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TextJournalLine(c.record), c.line);
    }
    // With hour, minute and second all zero, the time is blanked: the first 20 characters are the
    // date followed by ten blanks, not "00:00:00".
    TJournalRecord midnight = Record("", "", "X");
    midnight.TimeStamp = {2026, 1, 2, 0, 0, 0};
    EXPECT_EQ(TextJournalLine(midnight).substr(0, 20), "02.01.2026          ");
}

TEST(TextJournalTest, AppendsWithoutTruncatingAndKeepsBytes) {
    // The process id keeps this file apart from test processes running at once.
    const auto path = std::filesystem::temp_directory_path() /
                      ("qm_text_journal_test_" + std::to_string(::getpid()) + ".log");
    // Starting with no file means the expected content is exactly the two lines, so an append that
    // truncated would lose the first.
    std::filesystem::remove(path);
    // The _cp literals give non-ASCII bytes; reading in binary and comparing with TextJournalLine
    // shows they pass through unchanged.
    const std::string caption = "CREATE TABLE \"Отчёт\" (A NUMBER);"_cp;
    AppendTextJournal(path.string(), Record("HR", "\"Отчёт\""_cp, caption));
    AppendTextJournal(path.string(), Record("", "", "COMMIT;"));
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    EXPECT_EQ(content.str(), TextJournalLine(Record("HR", "\"Отчёт\""_cp, caption)) +
                                 TextJournalLine(Record("", "", "COMMIT;")));
    std::filesystem::remove(path);
}

TEST(TextJournalTest, UnwritableFileIsAnError) {
    EXPECT_THROW(AppendTextJournal("/nonexistent-folder/journal.log", Record("", "", "X")),
                 std::runtime_error);
    // A directory cannot be opened as a journal file either, and that must throw too.
    EXPECT_THROW(
        AppendTextJournal(std::filesystem::temp_directory_path().string(), Record("", "", "X")),
        std::runtime_error);
}

}  // namespace
}  // namespace quillmark
