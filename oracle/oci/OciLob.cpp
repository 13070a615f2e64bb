#include "oracle/oci/OciLob.h"

#include <algorithm>
#include <vector>

namespace quillmark::oci {

namespace {

// Characters (CLOB) or bytes (BLOB) asked for by one read.
constexpr ub8 kReadChunk = 65536;

}  // namespace

TOciLob::TOciLob(std::shared_ptr<TOciConnection> connection, TLobType lobType,
                 TOciHandle descriptor)
    : TLobLocator(lobType),
      connection_(std::move(connection)),
      descriptor_(std::move(descriptor)) {}

TOciLob::TOciLob(std::shared_ptr<TOciConnection> connection, TLobType lobType)
    : TLobLocator(lobType), connection_(std::move(connection)) {
    descriptor_ = TOciHandle::NewDescriptor(connection_->Env(), kDtypeLob);
}

TOciLob::TOciLob(TLobType lobType) : TLobLocator(lobType) {}

TOciLob::~TOciLob() {
    if (!connection_ || Locator() == nullptr || !connection_->Alive()) {
        return;
    }
    try {
        auto lock = connection_->Lock();
        if (IsTemporary()) {
            FreeTemporary();
        }
    } catch (...) {
        // Nothing can be reported from a destructor; the server frees
        // temporary LOBs when the session ends.
    }
}

TOciConnection& TOciLob::Live() const {
    if (!connection_) {
        throw NotConnectedError();
    }
    connection_->CheckAlive();
    return *connection_;
}

bool TOciLob::IsTemporary() const {
    TOciConnection& c = *connection_;
    boolean temporary = 0;
    c.Check(c.Api().LobIsTemporary(c.Env().Handle(), c.Error(), Locator(), &temporary),
            "OCILobIsTemporary");
    return temporary != 0;
}

void TOciLob::FreeTemporary() {
    TOciConnection& c = *connection_;
    c.Check(c.Api().LobFreeTemporary(c.ServiceContext(), c.Error(), Locator()),
            "OCILobFreeTemporary");
}

bool TOciLob::DoIsNull() const {
    if (!connection_ || Locator() == nullptr) {
        return true;
    }
    TOciConnection& c = *connection_;
    auto lock = c.Lock();
    boolean initialized = 0;
    c.Check(c.Api().LobLocatorIsInit(c.Env().Handle(), c.Error(), Locator(), &initialized),
            "OCILobLocatorIsInit");
    return initialized == 0;
}

void TOciLob::DoCreateTemporary() {
    TOciConnection& c = Live();
    auto lock = c.Lock();
    if (!DoIsNull() && IsTemporary()) {
        FreeTemporary();
    }
    const ub1 type = LobType() == ltClob ? kTempClob : kTempBlob;
    c.Check(c.Interruptible([&] {
        return c.Api().LobCreateTemporary(c.ServiceContext(), c.Error(), Locator(), 0,
                                          kSqlcsImplicit, type, 1, kDurationSession);
    }),
            "OCILobCreateTemporary");
}

int64_t TOciLob::DoLength() const {
    TOciConnection& c = Live();
    auto lock = c.Lock();
    ub8 length = 0;
    c.Check(c.Interruptible([&] {
        return c.Api().LobGetLength2(c.ServiceContext(), c.Error(), Locator(), &length);
    }),
            "OCILobGetLength2");
    return static_cast<int64_t>(length);
}

std::string TOciLob::DoRead() const {
    TOciConnection& c = Live();
    auto lock = c.Lock();
    const ub8 length = static_cast<ub8>(DoLength());
    const bool clob = LobType() == ltClob;
    // A CLOB chunk of N characters takes at most N times the widest
    // character; sized so, one read never leaves pieces pending.
    std::vector<char> buffer(kReadChunk * static_cast<ub8>(clob ? c.Env().MaxBytesPerChar() : 1));
    std::string content;
    ub8 offset = 1;
    while (offset <= length) {
        const ub8 wanted = std::min(kReadChunk, length - offset + 1);
        ub8 bytes = clob ? 0 : wanted;
        ub8 chars = clob ? wanted : 0;
        const sword status = c.Interruptible([&] {
            return c.Api().LobRead2(c.ServiceContext(), c.Error(), Locator(), &bytes, &chars,
                                    offset, buffer.data(), buffer.size(), kOnePiece, nullptr,
                                    nullptr, 0, kSqlcsImplicit);
        });
        // A client that still hands the value out in pieces gives the next
        // piece at the next call, which is where the offset points anyway.
        c.Check(status, "OCILobRead2", kNeedData);
        bytes = std::min<ub8>(bytes, buffer.size());
        content.append(buffer.data(), static_cast<std::size_t>(bytes));
        const ub8 read = clob ? chars : bytes;
        if (read == 0) {
            break;
        }
        offset += read;
    }
    return content;
}

void TOciLob::DoWrite(int64_t offset, std::string_view data) {
    TOciConnection& c = Live();
    if (data.empty()) {
        return;
    }
    auto lock = c.Lock();
    ub8 bytes = data.size();
    ub8 chars = 0;
    c.Check(c.Interruptible([&] {
        return c.Api().LobWrite2(c.ServiceContext(), c.Error(), Locator(), &bytes, &chars,
                                 static_cast<ub8>(offset), const_cast<char*>(data.data()),
                                 data.size(), kOnePiece, nullptr, nullptr, 0, kSqlcsImplicit);
    }),
            "OCILobWrite2");
}

void TOciLob::DoTrim(int64_t newLength) {
    TOciConnection& c = Live();
    auto lock = c.Lock();
    c.Check(c.Interruptible([&] {
        return c.Api().LobTrim2(c.ServiceContext(), c.Error(), Locator(),
                                static_cast<ub8>(newLength));
    }),
            "OCILobTrim2");
}

}  // namespace quillmark::oci
