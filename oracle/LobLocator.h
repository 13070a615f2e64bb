// A locator of a large object (CLOB or BLOB) in the database. Drivers
// implement the primitive operations; the file transfers are written once here.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace quillmark {

enum TLobType : uint8_t {
    ltClob = 0,
    ltBlob = 1,
};

// Offsets are 1-based; for a CLOB they and the lengths count characters (one
// byte each in the core's encoding), for a BLOB bytes. Every operation on a
// null locator raises; so do database errors, as EOracleError.
class TLobLocator {
public:
    explicit TLobLocator(TLobType lobType) : lobType_(lobType) {}
    TLobLocator(const TLobLocator&) = delete;
    TLobLocator& operator=(const TLobLocator&) = delete;
    virtual ~TLobLocator() = default;

    TLobType LobType() const { return lobType_; }

    // A locator is null until it points at a LOB: one of a fetched row, one a
    // statement assigned through a bind variable, or a temporary LOB.
    bool IsNull() const { return DoIsNull(); }

    // Makes the locator point at a new, empty temporary LOB of its type that
    // lives until the session ends.
    void CreateTemporary() { DoCreateTemporary(); }

    int64_t Length() const;
    // The whole content.
    std::string Read() const;
    // Writes Data over the content from Offset on; content after it stays.
    void Write(int64_t offset, std::string_view data);
    // Cuts the content to NewLength.
    void Trim(int64_t newLength);

    // Replaces the content by the file's bytes.
    void LoadFromFile(const std::filesystem::path& path);
    // Writes the content to the file, which is created or replaced.
    void SaveToFile(const std::filesystem::path& path) const;

protected:
    virtual bool DoIsNull() const = 0;
    virtual void DoCreateTemporary() = 0;
    virtual int64_t DoLength() const = 0;
    virtual std::string DoRead() const = 0;
    virtual void DoWrite(int64_t offset, std::string_view data) = 0;
    virtual void DoTrim(int64_t newLength) = 0;

private:
    void CheckNotNull() const;

    TLobType lobType_;
};

}  // namespace quillmark
