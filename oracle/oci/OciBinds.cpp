#include "oracle/oci/OciBinds.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>

#include "oracle/SqlText.h"

namespace quillmark::oci {

struct TOciBinds::TBuffer {
    TOracleVariable* variable = nullptr;
    ub2 type = kSqltChr;
    std::vector<char> data;
    sb2 indicator = 0;
    ub2 length = 0;
    ub2 returnCode = 0;
    std::shared_ptr<TOciLob> lob;
    void* bind = nullptr;
};

namespace {

std::invalid_argument BindError(const TOracleVariable& variable, const std::string& what) {
    return std::invalid_argument("Bind variable " + variable.Name + ": " + what);
}

}  // namespace

TOciBinds::TOciBinds(std::shared_ptr<TOciConnection> connection,
                     std::vector<TOracleVariable>& variables, std::string_view text, bool plSql)
    : connection_(std::move(connection)) {
    const std::vector<std::string> named = BindVariableNames(text);
    for (TOracleVariable& variable : variables) {
        if (variable.Type == vtSubstitution ||
            std::find(named.begin(), named.end(), variable.Name.substr(1)) == named.end()) {
            continue;
        }
        auto buffer = std::make_unique<TBuffer>();
        buffer->variable = &variable;
        Prepare(*buffer, plSql);
        buffers_.push_back(std::move(buffer));
    }
}

TOciBinds::~TOciBinds() = default;

void TOciBinds::Prepare(TBuffer& buffer, bool plSql) {
    const TOracleVariable& variable = *buffer.variable;
    const TOracleValue& value = variable.Value;
    buffer.indicator = value.IsNull() ? -1 : 0;
    switch (variable.Type) {
        case vtString:
        case vtSubstitution: {
            const std::string text = value.AsText();
            const int room =
                plSql ? kPlSqlStringBytes * connection_->Env().MaxBytesPerChar() : kSqlStringBytes;
            const std::size_t size =
                std::min<std::size_t>(std::max<std::size_t>(text.size(), room),
                                      static_cast<std::size_t>(kMaxValueBufferSize));
            if (text.size() > size) {
                throw BindError(variable, "a text of " + std::to_string(text.size()) +
                                              " bytes is longer than the " + std::to_string(size) +
                                              " that can be bound");
            }
            buffer.type = kSqltChr;
            buffer.data.assign(size, '\0');
            std::memcpy(buffer.data.data(), text.data(), text.size());
            buffer.length = static_cast<ub2>(text.size());
            return;
        }
        case vtInteger: {
            const int64_t number = value.AsInteger();
            buffer.type = kSqltInt;
            buffer.data.resize(sizeof number);
            std::memcpy(buffer.data.data(), &number, sizeof number);
            buffer.length = sizeof number;
            return;
        }
        case vtDate: {
            TOciDate bytes{};
            if (!value.IsNull()) {
                try {
                    bytes = DateToOci(value.AsDate());
                } catch (const std::invalid_argument& error) {
                    throw BindError(variable, error.what());
                }
            }
            buffer.type = kSqltDat;
            buffer.data.resize(bytes.size());
            std::memcpy(buffer.data.data(), bytes.data(), bytes.size());
            buffer.length = static_cast<ub2>(bytes.size());
            return;
        }
        case vtClob: {
            buffer.type = kSqltClob;
            // A locator of this connection is bound as it is; a text, or the
            // content of any other locator, goes into a new temporary CLOB.
            std::shared_ptr<TOciLob> own;
            if (value.IsLob()) {
                own = std::dynamic_pointer_cast<TOciLob>(value.AsLob());
                if (own && own->Connection() != connection_) {
                    own.reset();
                }
            }
            if (own) {
                buffer.lob = std::move(own);
                buffer.indicator = buffer.lob->IsNull() ? -1 : 0;
            } else {
                buffer.lob = std::make_shared<TOciLob>(connection_, ltClob);
                if (!value.IsNull() && !(value.IsLob() && value.AsLob()->IsNull())) {
                    const std::string text = value.AsText();
                    buffer.lob->CreateTemporary();
                    buffer.lob->Write(1, text);
                    buffer.indicator = 0;
                } else {
                    buffer.indicator = -1;
                }
            }
            buffer.length = static_cast<ub2>(sizeof(void*));
            return;
        }
    }
    throw BindError(variable, "unknown variable type");
}

void TOciBinds::Bind(void* statement) {
    TOciConnection& c = *connection_;
    for (const std::unique_ptr<TBuffer>& buffer : buffers_) {
        const std::string& name = buffer->variable->Name;
        void* value = buffer->data.data();
        sb4 size = static_cast<sb4>(buffer->data.size());
        ub2* length = &buffer->length;
        if (buffer->lob) {
            value = buffer->lob->DescriptorAddress();
            size = static_cast<sb4>(sizeof(void*));
            length = nullptr;
        }
        c.Check(c.Api().BindByName(statement, &buffer->bind, c.Error(),
                                   reinterpret_cast<const oratext*>(name.data()),
                                   static_cast<sb4>(name.size()), value, size, buffer->type,
                                   &buffer->indicator, length, &buffer->returnCode, 0, nullptr,
                                   kDefault),
                "OCIBindByName (" + name + ")");
    }
}

void TOciBinds::ReadBack() {
    for (const std::unique_ptr<TBuffer>& buffer : buffers_) {
        TOracleValue& value = buffer->variable->Value;
        if (buffer->indicator == -1) {
            value = TOracleValue();
            continue;
        }
        switch (buffer->type) {
            case kSqltInt: {
                int64_t number = 0;
                std::memcpy(&number, buffer->data.data(), sizeof number);
                value = number;
                break;
            }
            case kSqltDat: {
                TOciDate bytes{};
                std::copy_n(buffer->data.begin(), bytes.size(), bytes.begin());
                value = DateFromOci(bytes);
                break;
            }
            case kSqltClob:
                value = buffer->lob->IsNull() ? TOracleValue() : TOracleValue(buffer->lob);
                break;
            default: {
                const std::size_t length =
                    std::min<std::size_t>(buffer->length, buffer->data.size());
                value = std::string(buffer->data.data(), length);
                break;
            }
        }
    }
}

}  // namespace quillmark::oci
