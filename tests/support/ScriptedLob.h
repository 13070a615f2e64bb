// A LOB locator of the scripted session: the content lives in memory.
#pragma once

#include <optional>
#include <string>

#include "oracle/LobLocator.h"

namespace quillmark {

class TScriptedLob : public TLobLocator {
public:
    // A null locator.
    explicit TScriptedLob(TLobType lobType) : TLobLocator(lobType) {}
    // A locator of a LOB holding Content.
    TScriptedLob(TLobType lobType, std::string content)
        : TLobLocator(lobType), content_(std::move(content)) {}

protected:
    bool DoIsNull() const override { return !content_.has_value(); }
    void DoCreateTemporary() override { content_.emplace(); }
    int64_t DoLength() const override { return static_cast<int64_t>(content_->size()); }
    std::string DoRead() const override { return *content_; }
    void DoWrite(int64_t offset, std::string_view data) override;
    void DoTrim(int64_t newLength) override;

private:
    std::optional<std::string> content_;
};

}  // namespace quillmark
