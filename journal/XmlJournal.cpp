#include "journal/XmlJournal.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>

#include "base/AtomicFile.h"
#include "base/Cp1251.h"
#include "base/VlStrUtils.h"

namespace quillmark {

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kCommandLength = 61;

TXmlDocument NewJournalDocument() {
    TXmlDocument document;
    document.Root.Name = "rowset";
    return document;
}

[[noreturn]] void FailToRead(const std::string& fileName, int error) {
    throw std::runtime_error("Не удалось прочитать журнал \""_cp + fileName +
                             "\": " + std::strerror(error));
}

// What identifies one version of a file: a replacement is another file, a
// change in place moves its times.
struct TFileVersion {
    dev_t Device = 0;
    ino_t Inode = 0;
    off_t Size = 0;
    timespec Modified{};
    timespec Changed{};

    explicit TFileVersion(const struct stat& state)
        : Device(state.st_dev),
          Inode(state.st_ino),
          Size(state.st_size),
          Modified(state.st_mtim),
          Changed(state.st_ctim) {}

    bool operator==(const TFileVersion& other) const {
        return Device == other.Device && Inode == other.Inode && Size == other.Size &&
               Modified.tv_sec == other.Modified.tv_sec &&
               Modified.tv_nsec == other.Modified.tv_nsec &&
               Changed.tv_sec == other.Changed.tv_sec && Changed.tv_nsec == other.Changed.tv_nsec;
    }
};

// A journal this process wrote last: its text, and the closing tag of its
// root that the next row goes in front of. Appending to it needs no parse:
// the text was checked when it was read and has only grown by rows since.
struct TKnownJournal {
    TFileVersion Version;
    std::string Text;
    std::string Closing;
};

std::mutex knownMutex;
std::map<fs::path, TKnownJournal> knownJournals;

// The text of the journal at Target when the file is still the version this
// process wrote last; it is handed out (the next write puts it back).
std::optional<TKnownJournal> TakeKnown(const fs::path& target, const TFileVersion& version) {
    const std::lock_guard lock(knownMutex);
    const auto found = knownJournals.find(target);
    if (found == knownJournals.end()) {
        return std::nullopt;
    }
    std::optional<TKnownJournal> known;
    if (found->second.Version == version) {
        known.emplace(std::move(found->second));
    }
    knownJournals.erase(found);
    return known;
}

void Remember(const fs::path& target, TKnownJournal known) {
    const std::lock_guard lock(knownMutex);
    knownJournals.insert_or_assign(target, std::move(known));
}

// An exclusive advisory lock on the journal file for reading, changing and
// replacing it. The writer that held it before may have replaced the file
// meanwhile: the lock then is on the old file and is taken again on the
// new one.
class TJournalLock {
public:
    TJournalLock(const fs::path& target, const std::string& fileName) {
        for (;;) {
            fd_ = ::open(target.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0666);
            if (fd_ < 0) {
                throw std::runtime_error("Не удалось открыть журнал \""_cp + fileName +
                                         "\": " + std::strerror(errno));
            }
            while (::flock(fd_, LOCK_EX) != 0) {
                if (errno != EINTR) {
                    const int error = errno;
                    ::close(fd_);
                    throw std::runtime_error("Не удалось заблокировать журнал \""_cp + fileName +
                                             "\": " + std::strerror(error));
                }
            }
            struct stat named {};
            if (::fstat(fd_, &state_) == 0 && ::stat(target.c_str(), &named) == 0 &&
                named.st_dev == state_.st_dev && named.st_ino == state_.st_ino) {
                return;
            }
            ::close(fd_);
        }
    }
    TJournalLock(const TJournalLock&) = delete;
    TJournalLock& operator=(const TJournalLock&) = delete;
    ~TJournalLock() { ::close(fd_); }

    int Fd() const { return fd_; }
    const struct stat& State() const { return state_; }

private:
    int fd_ = -1;
    struct stat state_ {};
};

std::string ReadAll(int fd, const std::string& fileName) {
    std::string text;
    char buffer[64 * 1024];
    for (off_t offset = 0;;) {
        const ssize_t count = ::pread(fd, buffer, sizeof buffer, offset);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0) {
            FailToRead(fileName, errno);
        }
        if (count == 0) {
            return text;
        }
        text.append(buffer, static_cast<std::size_t>(count));
        offset += count;
    }
}

TXmlNode JournalRow(const TJournalRecord& record) {
    TXmlNode row;
    row.Name = "row";
    row.AddElement("date", XmlTimeStamp(record.TimeStamp));
    row.AddElement("owner", record.Owner);
    row.AddElement("objectname", record.ObjectName);
    row.AddElement("commandname", record.Command.substr(0, kCommandLength));
    row.AddElement("username", record.UserName);
    row.AddElement("filename", record.FileName);
    return row;
}

bool EndsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() &&
           text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

void AppendJournalRow(TXmlDocument& document, const TJournalRecord& record) {
    document.Root.Children.push_back(JournalRow(record));
}

void AppendXmlJournal(const std::string& fileName, const TJournalRecord& record) {
    const fs::path path(Cp1251ToUtf8(fileName));
    std::error_code error;
    if (fs::is_directory(path, error)) {
        throw std::runtime_error("Журнал \""_cp + fileName + "\" — это каталог"_cp);
    }
    const fs::path target = AtomicWriteTarget(path);
    const TJournalLock lock(target, fileName);
    const TFileVersion version(lock.State());
    std::string text;
    std::string closing;
    if (std::optional<TKnownJournal> known = TakeKnown(target, version)) {
        text = std::move(known->Text);
        closing = std::move(known->Closing);
        text.insert(text.size() - closing.size(), SaveXmlNode(JournalRow(record), 1));
    } else {
        const std::string old = ReadAll(lock.Fd(), fileName);
        TXmlDocument document = NewJournalDocument();
        if (!Trim(old).empty()) {
            document = ParseXml(old);
        }
        AppendJournalRow(document, record);
        text = SaveXml(document);
        closing = "\r\n</" + document.Root.Name + ">";
    }
    WriteFileAtomically(target, text);
    struct stat written {};
    if (EndsWith(text, closing) && ::stat(target.c_str(), &written) == 0) {
        Remember(target, TKnownJournal{TFileVersion(written), std::move(text), std::move(closing)});
    }
}

}  // namespace quillmark
