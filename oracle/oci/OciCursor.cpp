#include "oracle/oci/OciCursor.h"

#include <algorithm>

#include "oracle/oci/OciBinds.h"
#include "oracle/oci/OciLob.h"

namespace quillmark::oci {

struct TOciCursor::TColumnBuffer {
    TColumnDescription description;
    TColumnPlan plan;
    std::vector<char> data;
    std::vector<sb2> indicators;
    std::vector<ub2> lengths;
    std::vector<ub2> returnCodes;
    // LOB columns: the descriptors of the current batch, whose addresses
    // the data holds.
    std::vector<TOciHandle> locators;
    void* define = nullptr;
};

TOciStatementHandle::~TOciStatementHandle() {
    // Once the session has ended the handle goes with the environment.
    if (statement_ == nullptr || !connection_->Alive()) {
        return;
    }
    auto lock = connection_->Lock();
    connection_->Api().StmtRelease(statement_, connection_->Error(), nullptr, 0, kDefault);
}

TOciCursor::TOciCursor(int functionCode, int64_t rowsProcessed, int warningFlags)
    : functionCode_(functionCode), rowsProcessed_(rowsProcessed), warningFlags_(warningFlags) {
    lastBatch_ = true;
}

TOciCursor::TOciCursor(std::unique_ptr<TOciStatementHandle> statement,
                       std::unique_ptr<TOciBinds> binds, int functionCode, int warningFlags)
    : functionCode_(functionCode),
      warningFlags_(warningFlags),
      binds_(std::move(binds)),
      statement_(std::move(statement)) {
    Describe();
    Define();
}

TOciCursor::~TOciCursor() {
    if (statement_) {
        // Buffers and descriptors go while the connection, which the
        // statement holds, is still there.
        auto lock = statement_->Connection().Lock();
        buffers_.clear();
        statement_.reset();
        binds_.reset();
    }
}

void TOciCursor::Describe() {
    TOciConnection& c = statement_->Connection();
    const TOciApi& api = c.Api();
    void* stmt = statement_->Get();
    ub4 count = 0;
    c.Check(api.AttrGet(stmt, kHtypeStmt, &count, nullptr, kAttrParamCount, c.Error()),
            "OCIAttrGet (parameter count)");
    for (ub4 position = 1; position <= count; ++position) {
        void* parameter = nullptr;
        c.Check(api.ParamGet(stmt, kHtypeStmt, c.Error(), &parameter, position), "OCIParamGet");
        TOciHandle owned(&api, parameter, kDtypeParam, true);
        TColumnDescription d;
        char* name = nullptr;
        ub4 nameLength = 0;
        c.Check(api.AttrGet(parameter, kDtypeParam, &name, &nameLength, kAttrName, c.Error()),
                "OCIAttrGet (column name)");
        if (name != nullptr) {
            d.Name.assign(name, nameLength);
        }
        c.Check(api.AttrGet(parameter, kDtypeParam, &d.DataType, nullptr, kAttrDataType, c.Error()),
                "OCIAttrGet (data type)");
        c.Check(api.AttrGet(parameter, kDtypeParam, &d.DataSize, nullptr, kAttrDataSize, c.Error()),
                "OCIAttrGet (data size)");
        // Precision, scale, character size and form are not given for every
        // type; what a client does not give stays 0.
        api.AttrGet(parameter, kDtypeParam, &d.Precision, nullptr, kAttrPrecision, c.Error());
        api.AttrGet(parameter, kDtypeParam, &d.Scale, nullptr, kAttrScale, c.Error());
        api.AttrGet(parameter, kDtypeParam, &d.CharSize, nullptr, kAttrCharSize, c.Error());
        api.AttrGet(parameter, kDtypeParam, &d.CharsetForm, nullptr, kAttrCharsetForm, c.Error());
        auto buffer = std::make_unique<TColumnBuffer>();
        buffer->plan = PlanColumn(d, c.Env().MaxBytesPerChar());
        if (buffer->plan.Kind == TValueKind::Unsupported) {
            throw EOracleError(UnsupportedColumnMessage(d), 0);
        }
        buffer->description = std::move(d);
        columns_.push_back(buffer->plan.Info);
        buffers_.push_back(std::move(buffer));
    }
}

void TOciCursor::Define() {
    std::size_t rowBytes = 1;
    for (const std::unique_ptr<TColumnBuffer>& buffer : buffers_) {
        rowBytes += static_cast<std::size_t>(buffer->plan.BufferSize);
    }
    batchRows_ = static_cast<int>(std::clamp<std::size_t>(kBatchBytes / rowBytes, 1,
                                                          static_cast<std::size_t>(kMaxBatchRows)));
    TOciConnection& c = statement_->Connection();
    const auto rows = static_cast<std::size_t>(batchRows_);
    ub4 position = 0;
    for (const std::unique_ptr<TColumnBuffer>& buffer : buffers_) {
        ++position;
        const TColumnPlan& plan = buffer->plan;
        buffer->data.assign(rows * static_cast<std::size_t>(plan.BufferSize), '\0');
        buffer->indicators.assign(rows, 0);
        buffer->lengths.assign(rows, 0);
        buffer->returnCodes.assign(rows, 0);
        c.Check(c.Api().DefineByPos(statement_->Get(), &buffer->define, c.Error(), position,
                                    buffer->data.data(), plan.BufferSize, plan.DefineType,
                                    buffer->indicators.data(), buffer->lengths.data(),
                                    buffer->returnCodes.data(), kDefault),
                "OCIDefineByPos (" + buffer->description.Name + ")");
    }
}

void TOciCursor::FetchBatch() {
    TOciConnection& c = statement_->Connection();
    auto lock = c.Lock();
    c.CheckAlive();
    const auto rows = static_cast<std::size_t>(batchRows_);
    for (const std::unique_ptr<TColumnBuffer>& buffer : buffers_) {
        if (buffer->plan.Kind != TValueKind::Clob && buffer->plan.Kind != TValueKind::Blob) {
            continue;
        }
        // Every batch gets new descriptors: the rows handed out keep theirs.
        buffer->locators.clear();
        auto** addresses = reinterpret_cast<void**>(buffer->data.data());
        for (std::size_t row = 0; row < rows; ++row) {
            buffer->locators.push_back(TOciHandle::NewDescriptor(c.Env(), kDtypeLob));
            addresses[row] = buffer->locators.back().Get();
        }
    }
    const sword status = c.Interruptible([&] {
        return c.Api().StmtFetch2(statement_->Get(), c.Error(), static_cast<ub4>(batchRows_),
                                  kFetchNext, 0, kDefault);
    });
    std::optional<EOracleError> failure;
    if (status == kNoData) {
        lastBatch_ = true;
    } else if (status != kSuccess && status != kSuccessWithInfo) {
        // Truncation and NULLs, which success with information reports,
        // show in the indicators.
        failure = c.Failure(status, "OCIStmtFetch2");
        lastBatch_ = true;
    }
    ub4 fetched = 0;
    const sword countStatus = c.Api().AttrGet(statement_->Get(), kHtypeStmt, &fetched, nullptr,
                                              kAttrRowsFetched, c.Error());
    if (countStatus != kSuccess) {
        if (failure) {
            throw *failure;
        }
        c.Check(countStatus, "OCIAttrGet (rows fetched)");
    }
    rowsInBatch_ = static_cast<int>(std::min<ub4>(fetched, static_cast<ub4>(batchRows_)));
    nextRow_ = 0;
    if (failure && rowsInBatch_ == 0) {
        throw *failure;
    }
    pendingError_ = std::move(failure);
}

TOracleValue TOciCursor::Value(TColumnBuffer& column, int row) {
    const auto index = static_cast<std::size_t>(row);
    const sb2 indicator = column.indicators[index];
    if (indicator == -1) {
        return TOracleValue();
    }
    const TColumnPlan& plan = column.plan;
    const bool truncated = indicator == -2 || indicator > 0;
    if (truncated && plan.Kind != TValueKind::LongText) {
        throw EOracleError("ORA-01406: fetched column value was truncated (column " +
                               column.description.Name + ")",
                           1406);
    }
    const char* data = column.data.data() + index * static_cast<std::size_t>(plan.BufferSize);
    const std::size_t length =
        std::min<std::size_t>(column.lengths[index], static_cast<std::size_t>(plan.BufferSize));
    switch (plan.Kind) {
        case TValueKind::Number:
            return NumberFromText(std::string_view(data, length), plan.Info.DataType == ftInteger);
        case TValueKind::Date: {
            TOciDate bytes{};
            std::copy_n(reinterpret_cast<const ub1*>(data), bytes.size(), bytes.begin());
            return DateFromOci(bytes);
        }
        case TValueKind::Clob:
        case TValueKind::Blob:
            return std::make_shared<TOciLob>(statement_->SharedConnection(),
                                             plan.Kind == TValueKind::Clob ? ltClob : ltBlob,
                                             std::move(column.locators[index]));
        case TValueKind::Text:
        case TValueKind::LongText:
        case TValueKind::Unsupported:
            break;
    }
    return std::string(data, length);
}

bool TOciCursor::Fetch(TOracleRow& row) {
    if (!statement_) {
        return false;
    }
    if (nextRow_ >= rowsInBatch_) {
        if (pendingError_) {
            const EOracleError error = *pendingError_;
            pendingError_.reset();
            throw error;
        }
        if (lastBatch_) {
            return false;
        }
        FetchBatch();
        if (rowsInBatch_ == 0) {
            return false;
        }
    }
    row.clear();
    row.reserve(buffers_.size());
    for (const std::unique_ptr<TColumnBuffer>& buffer : buffers_) {
        row.push_back(Value(*buffer, nextRow_));
    }
    ++nextRow_;
    ++rowsProcessed_;
    return true;
}

}  // namespace quillmark::oci
