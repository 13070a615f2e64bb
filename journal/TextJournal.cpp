#include "journal/TextJournal.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "base/Cp1251.h"
#include "base/VlStrUtils.h"

namespace quillmark {

std::string TextJournalLine(const TJournalRecord& record) {
    std::string line;
    line += PadRight(TextTimeStamp(record.TimeStamp), 19);
    line += ' ';
    line += PadRight(record.Owner, 10);
    line += ' ';
    line += PadRight(record.ObjectName, 30);
    line += ' ';
    line += PadRight(record.Command, 60);
    line += ' ';
    line += PadRight(record.UserName, 10);
    line += ' ';
    line += record.FileName;
    line += "\r\n";
    return line;
}

void AppendTextJournal(const std::string& fileName, const TJournalRecord& record) {
    const std::string line = TextJournalLine(record);
    const std::string path = Cp1251ToUtf8(fileName);
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        throw std::runtime_error("Не удалось открыть журнал \""_cp + fileName +
                                 "\": " + std::strerror(errno));
    }
    std::size_t written = 0;
    while (written < line.size()) {
        const ssize_t n = ::write(fd, line.data() + written, line.size() - written);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            const int error = errno;
            ::close(fd);
            throw std::runtime_error("Не удалось записать журнал \""_cp + fileName +
                                     "\": " + std::strerror(error));
        }
        written += static_cast<std::size_t>(n);
    }
    if (::close(fd) != 0) {
        throw std::runtime_error("Не удалось записать журнал \""_cp + fileName +
                                 "\": " + std::strerror(errno));
    }
}

}  // namespace quillmark
