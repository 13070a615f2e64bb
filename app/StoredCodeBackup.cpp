#include "app/StoredCodeBackup.h"

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "base/AtomicFile.h"
#include "base/Cp1251.h"
#include "base/Cp1251Case.h"
#include "base/VlStrUtils.h"
#include "engine/StoredUnitHeader.h"
#include "journal/JournalWriter.h"
#include "oracle/OracleDataSet.h"
#include "oracle/OracleError.h"
#include "oracle/OracleQuery.h"

namespace quillmark {

namespace fs = std::filesystem;

namespace {

bool AllowedInFileName(char c) {
    if (static_cast<unsigned char>(c) < 0x20) {
        return false;
    }
    constexpr std::string_view kForbidden = "<>:\"/\\|?*";
    return kForbidden.find(c) == std::string_view::npos;
}

std::string PathText(const fs::path& path) {
    return Utf8ToCp1251(path.string());
}

// A name of the core (Windows-1251) as the file system spells it.
fs::path FileSystemPath(const std::string& cp1251) {
    const std::string utf8 = Cp1251ToUtf8(cp1251);
    return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

void EnsureDirectory(const fs::path& directory) {
    std::error_code error;
    if (fs::is_directory(directory, error)) {
        return;
    }
    if (!fs::create_directory(directory, error) && !fs::is_directory(directory)) {
        throw std::runtime_error("Не удалось создать папку резервных копий \""_cp +
                                 PathText(directory) + "\": " + error.message());
    }
}

std::string ReadWholeFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    if (!in.good() && !in.eof()) {
        throw std::runtime_error("Не удалось прочитать файл \""_cp + PathText(path) + "\"");
    }
    return content.str();
}

}  // namespace

bool IsBackedUpType(std::string_view objectType) {
    for (std::string_view type : {"PROCEDURE", "FUNCTION", "PACKAGE", "PACKAGE BODY"}) {
        if (SameText1251(objectType, type)) {
            return true;
        }
    }
    return false;
}

std::string BackupFileName(std::string_view objectName, const TJournalTime& time) {
    std::string name = LowerCase1251(objectName);
    for (char& c : name) {
        if (!AllowedInFileName(c)) {
            c = '_';
        }
    }
    std::array<char, 32> stamp{};
    std::snprintf(stamp.data(), stamp.size(), "%02d%02d%04d%02d%02d%02d", time.Day, time.Month,
                  time.Year, time.Hour, time.Minute, time.Second);
    return name + "_" + stamp.data() + ".sql";
}

std::string BackupFirstLine(std::string_view objectType, std::string_view owner,
                            std::string_view storedLine) {
    return CreateOrReplaceLine(objectType, owner, LowerCase1251(owner), storedLine);
}

void TBackupText::AddLine(int64_t lineNumber, std::string_view text) {
    if (lineNumber == 1) {
        text_ += BackupFirstLine(objectType_, owner_, text);
    } else {
        text_ += TrimRight(text);
    }
    text_ += "\r\n";
}

void WriteBackupFile(const std::string& path, std::string_view text) {
    std::error_code error;
    if (fs::exists(path, error)) {
        WriteFileAtomically(path, ReadWholeFile(path) + "\\\r\n" + std::string(text));
    } else {
        WriteFileAtomically(path, text);
    }
}

std::string TStoredCodeBackup::ReadSource(const std::string& owner, const std::string& name,
                                          const std::string& type) {
    source_.Variables().Set("1", owner);
    source_.Variables().Set("2", name);
    source_.Variables().Set("3", type);
    source_.Execute();
    TBackupText text(type, owner);
    while (!source_.Eof()) {
        text.AddLine(source_.Field(0).AsInteger(), source_.Field(1).AsText());
        source_.Next();
    }
    source_.Close();
    return text.Text();
}

void TStoredCodeBackup::BackUp(TOracleDataSet& objects, const std::string& directory) {
    if (!objects.Active()) {
        return;
    }
    TOracleField& ownerField = objects.FieldByName("OWNER");
    TOracleField& nameField = objects.FieldByName("OBJECT_NAME");
    TOracleField& typeField = objects.FieldByName("OBJECT_TYPE");
    for (objects.First(); !objects.Eof(); objects.Next()) {
        const std::string type = typeField.AsText();
        if (!IsBackedUpType(type)) {
            continue;
        }
        const std::string owner = ownerField.AsText();
        const std::string name = nameField.AsText();
        std::string text;
        try {
            text = ReadSource(owner, name, type);
        } catch (const EOracleError& error) {
            messages_.ShowError("Ошибка Oracle"_cp, error.what());
            continue;
        }
        const fs::path folder = FileSystemPath(directory);
        EnsureDirectory(folder);
        WriteBackupFile((folder / FileSystemPath(BackupFileName(name, Clock()))).string(), text);
    }
}

}  // namespace quillmark
