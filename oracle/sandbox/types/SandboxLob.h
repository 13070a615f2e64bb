// LOB locators of the sandbox. A temporary LOB lives in memory for the
// session. A LOB fetched from a table column carries the value read and the
// row it came from: writing through it changes that row, which the session
// must have locked (SELECT ... FOR UPDATE) in the transaction still open,
// as Oracle requires. A LOB computed by the query (no column behind it) is
// written like a temporary one.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "oracle/LobLocator.h"

namespace quillmark::sandbox {

// The row and column a fetched LOB belongs to.
struct TLobColumnRef {
    std::string TableSqlName;  // «"@SCOTT"."DOCS"»
    std::string Column;
    // Nothing when the query did not keep its rows' identity (not one block over one
    // table: a join, a view, a subquery).
    std::optional<int64_t> Rowid;
    // Fetched by SELECT ... FOR UPDATE in transaction Transaction.
    bool Locked = false;
    uint64_t Transaction = 0;
};

// Writes the new value of a LOB column into its row for the session that
// fetched it; raises EOracleError.
class TLobColumnWriter {
public:
    virtual ~TLobColumnWriter() = default;
    virtual void WriteColumn(const TLobColumnRef& ref, TLobType lobType,
                             const std::string& content) = 0;
};

class TSandboxLob : public TLobLocator {
public:
    // A null locator.
    explicit TSandboxLob(TLobType lobType) : TLobLocator(lobType) {}
    // The locator of a value a query computed.
    TSandboxLob(TLobType lobType, std::string content)
        : TLobLocator(lobType), content_(std::move(content)) {}
    // The locator of a value fetched from a table column.
    TSandboxLob(TLobType lobType, std::string content, TLobColumnRef column,
                std::weak_ptr<TLobColumnWriter> writer)
        : TLobLocator(lobType),
          content_(std::move(content)),
          column_(std::move(column)),
          writer_(std::move(writer)) {}

protected:
    bool DoIsNull() const override { return !content_.has_value(); }
    void DoCreateTemporary() override;
    int64_t DoLength() const override { return static_cast<int64_t>(content_->size()); }
    std::string DoRead() const override { return *content_; }
    void DoWrite(int64_t offset, std::string_view data) override;
    void DoTrim(int64_t newLength) override;

private:
    // Makes Content the LOB's value, in its row first when it has one.
    void Store(std::string content);

    std::optional<std::string> content_;
    std::optional<TLobColumnRef> column_;
    std::weak_ptr<TLobColumnWriter> writer_;
};

}  // namespace quillmark::sandbox
