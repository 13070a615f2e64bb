#include "journal/XmlJournal.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "base/AtomicFile.h"
#include "base/Cp1251.h"
#include "base/VlStrUtils.h"

namespace quillmark {

namespace {

constexpr std::size_t kCommandLength = 61;

TXmlDocument NewJournalDocument() {
    TXmlDocument document;
    document.Root.Name = "rowset";
    return document;
}

}  // namespace

void AppendJournalRow(TXmlDocument& document, const TJournalRecord& record) {
    TXmlNode& row = document.Root.AddElement("row");
    row.AddElement("date", XmlTimeStamp(record.TimeStamp));
    row.AddElement("owner", record.Owner);
    row.AddElement("objectname", record.ObjectName);
    row.AddElement("commandname", record.Command.substr(0, kCommandLength));
    row.AddElement("username", record.UserName);
    row.AddElement("filename", record.FileName);
}

void AppendXmlJournal(const std::string& fileName, const TJournalRecord& record) {
    const std::filesystem::path path(Cp1251ToUtf8(fileName));
    TXmlDocument document = NewJournalDocument();
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) {
        throw std::runtime_error("Журнал \""_cp + fileName + "\" — это каталог"_cp);
    }
    if (std::filesystem::exists(path, error)) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream content;
        content << in.rdbuf();
        if (!in || in.bad()) {
            throw std::runtime_error("Не удалось прочитать журнал \""_cp + fileName + "\"");
        }
        const std::string text = std::move(content).str();
        if (!Trim(text).empty()) {
            document = ParseXml(text);
        }
    }
    AppendJournalRow(document, record);
    WriteFileAtomically(path, SaveXml(document));
}

}  // namespace quillmark
