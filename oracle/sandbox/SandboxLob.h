// LOB locators of the sandbox. A temporary LOB lives in memory for the
// session; a LOB fetched from a column carries the value read and can be
// read, while writing through it back into the row is not supported yet.
#pragma once

#include <optional>
#include <string>

#include "oracle/LobLocator.h"

namespace quillmark::sandbox {

class TSandboxLob : public TLobLocator {
public:
    // A null locator.
    explicit TSandboxLob(TLobType lobType) : TLobLocator(lobType) {}
    // The locator of a value fetched from a column.
    TSandboxLob(TLobType lobType, std::string content)
        : TLobLocator(lobType), content_(std::move(content)), fetched_(true) {}

protected:
    bool DoIsNull() const override { return !content_.has_value(); }
    void DoCreateTemporary() override;
    int64_t DoLength() const override { return static_cast<int64_t>(content_->size()); }
    std::string DoRead() const override { return *content_; }
    void DoWrite(int64_t offset, std::string_view data) override;
    void DoTrim(int64_t newLength) override;

private:
    void CheckWritable() const;

    std::optional<std::string> content_;
    bool fetched_ = false;
};

}  // namespace quillmark::sandbox
