// One column of a statement object's result, read at the current row.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "oracle/OracleCursor.h"
#include "oracle/OracleValue.h"

namespace quillmark {

class TOracleField {
public:
    // CurrentRow is where the owning statement object keeps the address of
    // its current row (null while it has none); it must outlive the field.
    TOracleField(TColumnInfo column, int index, const TOracleRow* const* currentRow);

    const std::string& Name() const { return column_.Name; }
    TFieldType DataType() const { return column_.DataType; }
    int Size() const { return column_.Size; }
    bool IsLob() const { return IsLobType(column_.DataType); }
    // Position among the fields, from 0.
    int Index() const { return index_; }

    // The value in the current row; Null when there is no current row.
    // Inline: printing a query result reads every value through here.
    const TOracleValue& Value() const {
        const TOracleRow* row = *currentRow_;
        if (row == nullptr || static_cast<std::size_t>(index_) >= row->size()) {
            return NullValue;
        }
        return (*row)[static_cast<std::size_t>(index_)];
    }
    bool IsNull() const { return Value().IsNull(); }
    std::string AsText() const { return Value().AsText(); }
    int64_t AsInteger() const { return Value().AsInteger(); }
    // The locator of a CLOB or BLOB field; raises for any other value.
    const std::shared_ptr<TLobLocator>& AsLob() const { return Value().AsLob(); }

    // Free for the caller; 0 when the field is made.
    int Tag() const { return tag_; }
    void SetTag(int tag) { tag_ = tag; }
    // Heading text; the name when the field is made.
    const std::string& DisplayLabel() const { return displayLabel_; }
    void SetDisplayLabel(std::string label) { displayLabel_ = std::move(label); }
    // Width in characters for display. When the field is made: a string
    // field's size, 10 for integers, 15 for floats, 19 for dates, 80 for LOBs.
    int DisplayWidth() const { return displayWidth_; }
    void SetDisplayWidth(int width) { displayWidth_ = width; }

private:
    TColumnInfo column_;
    int index_;
    const TOracleRow* const* currentRow_;
    int tag_ = 0;
    std::string displayLabel_;
    int displayWidth_;
};

}  // namespace quillmark
