#include "tests/support/ScriptedLob.h"

#include "oracle/OracleError.h"

namespace quillmark {

void TScriptedLob::DoWrite(int64_t offset, std::string_view data) {
    const auto start = static_cast<std::size_t>(offset - 1);
    if (start > content_->size()) {
        // Oracle pads a CLOB with spaces and a BLOB with zero bytes up to the offset.
        content_->resize(start, LobType() == ltClob ? ' ' : '\0');
    }
    content_->replace(start, std::min(data.size(), content_->size() - start), data);
}

void TScriptedLob::DoTrim(int64_t newLength) {
    if (static_cast<std::size_t>(newLength) > content_->size()) {
        throw EOracleError(
            "ORA-22926: specified trim length is greater than current LOB value's length", 22926);
    }
    content_->resize(static_cast<std::size_t>(newLength));
}

}  // namespace quillmark
