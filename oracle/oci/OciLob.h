// A LOB locator of a client connection: a CLOB or BLOB of a fetched row, one
// a statement assigned to a bind variable, or a temporary LOB.
#pragma once

#include <memory>

#include "oracle/LobLocator.h"
#include "oracle/oci/OciConnection.h"

namespace quillmark::oci {

class TOciLob : public TLobLocator {
public:
    // A locator of Connection owning Descriptor (a LOB descriptor, pointing
    // at a LOB or not yet).
    TOciLob(std::shared_ptr<TOciConnection> connection, TLobType lobType, TOciHandle descriptor);
    // A new null locator of Connection.
    TOciLob(std::shared_ptr<TOciConnection> connection, TLobType lobType);
    // A locator made while logged off: it stays null, and making it a
    // temporary LOB raises ORA-03114.
    explicit TOciLob(TLobType lobType);
    // Frees the temporary LOB the locator points at, if any.
    ~TOciLob() override;

    const std::shared_ptr<TOciConnection>& Connection() const { return connection_; }
    // The descriptor's address, which binds of SQLT_CLOB and SQLT_BLOB take.
    void** DescriptorAddress() { return descriptor_.Address(); }

protected:
    bool DoIsNull() const override;
    void DoCreateTemporary() override;
    int64_t DoLength() const override;
    std::string DoRead() const override;
    void DoWrite(int64_t offset, std::string_view data) override;
    void DoTrim(int64_t newLength) override;

private:
    bool IsTemporary() const;
    void FreeTemporary();
    void* Locator() const { return descriptor_.Get(); }
    // The connection, checked to be alive.
    TOciConnection& Live() const;

    // Declared first so that the descriptor goes before it.
    std::shared_ptr<TOciConnection> connection_;
    TOciHandle descriptor_;
};

}  // namespace quillmark::oci
