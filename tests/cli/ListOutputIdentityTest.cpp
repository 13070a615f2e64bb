// The command list of every script file kept with the tests and of every
// script of the corpus of real scripts, as "quillmark-cli list" prints it
// (rows and JSON), is byte for byte what is stored under
// tests/fixtures/list_output/. For the corpus, whose scripts belong to
// other projects, only a digest of each line is stored (its length and a
// 64-bit FNV-1a hash), so that none of their text is kept here. A change of
// the parser or of the list shows here as a changed file;
// QM_REGENERATE_GOLDEN=1 rewrites them.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "cli/ListCommand.h"

namespace quillmark::cli {
namespace {

namespace fs = std::filesystem;

const fs::path kFixtures = QM_FIXTURES_DIR;
const fs::path kCorpus = QM_CORPUS_DIR;
const fs::path kStored = kFixtures / "list_output";

std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

// The ".sql" files below Root, by path.
std::vector<fs::path> ScriptsBelow(const fs::path& root) {
    std::vector<fs::path> scripts;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (entry.is_regular_file() && entry.path().extension() == ".sql") {
            scripts.push_back(entry.path());
        }
    }
    std::sort(scripts.begin(), scripts.end());
    return scripts;
}

// The list of Script; the folder it was found below is written "<root>" in
// the paths of the files its "@" commands run, so the output does not
// depend on where the tree lies.
std::string ListOutput(const fs::path& script, const fs::path& root, bool json) {
    std::ostringstream out;
    // The bytes as they are: what is kept here is the parser's and the
    // list's work on them; telling UTF-8 files apart has tests of its own.
    RunList(script.string(), json, out, TEncodingChoice::Cp1251);
    std::string text = out.str();
    const std::string prefix = root.string();
    for (std::size_t at = text.find(prefix); at != std::string::npos;
         at = text.find(prefix, at + 6)) {
        text.replace(at, prefix.size(), "<root>");
    }
    return text;
}

// The lines of Text, each with its line break.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = std::min(text.find('\n', start), text.size() - 1) + 1;
        lines.push_back(text.substr(start, end - start));
        start = end;
    }
    return lines;
}

// One line "length hash" for each line of Text (the line break included in
// both), the hash being 64-bit FNV-1a in hexadecimal.
std::string LineDigests(const std::string& text) {
    std::string digests;
    for (const std::string& line : Lines(text)) {
        std::uint64_t hash = 0xcbf29ce484222325u;
        for (unsigned char c : line) {
            hash = (hash ^ c) * 0x100000001b3u;
        }
        char buffer[48];
        std::snprintf(buffer, sizeof buffer, "%zu %016" PRIx64 "\n", line.size(), hash);
        digests += buffer;
    }
    return digests;
}

// How Actual and the stored Expected differ: the first line that does not
// match, as the program printed it.
std::string FirstDifference(const std::string& actual, const std::string& expected, bool digests) {
    const std::vector<std::string> lines = Lines(actual);
    const std::vector<std::string> have = Lines(digests ? LineDigests(actual) : actual);
    const std::vector<std::string> want = Lines(expected);
    std::size_t i = 0;
    while (i < have.size() && i < want.size() && have[i] == want[i]) {
        ++i;
    }
    if (i >= lines.size()) {
        return "the output ends at line " + std::to_string(i + 1);
    }
    return "line " + std::to_string(i + 1) + " is now: " + lines[i].substr(0, 300);
}

// Actual against what is stored at Stored: the text itself, or with Digests
// one digest line per line of it.
void ExpectStored(const std::string& actual, const fs::path& stored, bool digests) {
    const std::string kept = digests ? LineDigests(actual) : actual;
    if (std::getenv("QM_REGENERATE_GOLDEN") != nullptr) {
        fs::create_directories(stored.parent_path());
        std::ofstream(stored, std::ios::binary) << kept;
    }
    ASSERT_TRUE(fs::is_regular_file(stored)) << "nothing stored at " << stored;
    const std::string expected = ReadBytes(stored);
    EXPECT_TRUE(kept == expected) << "differs from " << stored << ": "
                                  << FirstDifference(actual, expected, digests);
}

// Every script below Root against its stored rows and JSON under Name;
// the number of scripts compared.
std::size_t ExpectStoredLists(const fs::path& root, const std::string& name, bool digests) {
    std::size_t count = 0;
    const std::string suffix = digests ? ".digest" : "";
    for (const fs::path& script : ScriptsBelow(root)) {
        const fs::path relative = script.lexically_relative(root);
        SCOPED_TRACE(relative.string());
        const fs::path stored = kStored / name / relative;
        ExpectStored(ListOutput(script, root, false), stored.string() + ".txt" + suffix, digests);
        ExpectStored(ListOutput(script, root, true), stored.string() + ".jsonl" + suffix, digests);
        ++count;
    }
    return count;
}

// "@" looks for a file in the current folder after the script's own: the
// lists are made from an empty folder, so that no file lying about where the
// tests run changes them.
class ListOutputIdentityTest : public testing::Test {
protected:
    void SetUp() override {
        previous_ = fs::current_path();
        std::string pattern = (fs::temp_directory_path() / "qm-list-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        empty_ = pattern;
        fs::current_path(empty_);
    }
    void TearDown() override {
        fs::current_path(previous_);
        std::error_code ignored;
        fs::remove_all(empty_, ignored);
    }

private:
    fs::path previous_;
    fs::path empty_;
};

TEST_F(ListOutputIdentityTest, ScriptsKeptWithTheTests) {
    EXPECT_GE(ExpectStoredLists(kFixtures, "fixtures", false), 2u);
}

TEST_F(ListOutputIdentityTest, CorpusOfRealScripts) {
    if (!fs::is_directory(kCorpus)) {
        GTEST_SKIP() << "no script corpus at " << kCorpus;
    }
    EXPECT_EQ(ExpectStoredLists(kCorpus, "corpus", true), 30u);
}

}  // namespace
}  // namespace quillmark::cli
