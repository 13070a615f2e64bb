// Script text as a list of lines.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quillmark {

using TStringList = std::vector<std::string>;

// Splits bytes into lines: CR LF, a lone LF and a lone CR each end a line;
// a final line break adds no empty line.
TStringList SplitLines(std::string_view text);

// The lines joined, each followed by CR LF.
std::string JoinLines(const TStringList& lines);

// The largest script file read unless the caller says otherwise: 1 GB.
inline constexpr std::uint64_t kMaxScriptFileBytes = std::uint64_t{1} << 30;

// Reads a script file as bytes. Throws std::runtime_error with a message
// (Windows-1251) naming the file when it is missing, a directory, a device
// (/dev/zero would never end), unreadable, or longer than MaxBytes (a pipe
// is read up to that length and refused beyond it).
std::string ReadScriptFile(const std::string& path, std::uint64_t maxBytes = kMaxScriptFileBytes);

// A script file's bytes in a buffer of their own, for reading a large script
// once: unlike a string, the buffer is not cleared before the file is read
// into it, and it is asked for in large pages. The same checks, messages and
// bytes as ReadScriptFile (which it falls back on for anything but a
// regular file within MaxBytes that stays as it was while it is read).
class TScriptFileBytes {
public:
    explicit TScriptFileBytes(const std::string& path,
                              std::uint64_t maxBytes = kMaxScriptFileBytes);
    ~TScriptFileBytes();
    TScriptFileBytes(const TScriptFileBytes&) = delete;
    TScriptFileBytes& operator=(const TScriptFileBytes&) = delete;

    std::string_view Text() const { return text_; }

private:
    // Reads the open regular file Fd of Size bytes into the buffer; false
    // when it must be read as ReadScriptFile reads it.
    bool ReadRegular(int fd, std::size_t size, const std::string& path);
    void Release();

    void* mapping_ = nullptr;
    std::size_t mappingSize_ = 0;
    std::string fallback_;
    std::string_view text_;
};

}  // namespace quillmark
