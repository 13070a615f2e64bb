#include "oracle/OracleField.h"

namespace quillmark {

namespace {

int DefaultDisplayWidth(const TColumnInfo& column) {
    switch (column.DataType) {
        case ftString:
            return column.Size;
        case ftInteger:
            return 10;
        case ftFloat:
            return 15;
        case ftDate:
            return 19;
        case ftClob:
        case ftBlob:
            return 80;
    }
    return column.Size;
}

}  // namespace

TOracleField::TOracleField(TColumnInfo column, int index, const TOracleRow* const* currentRow)
    : column_(std::move(column)),
      index_(index),
      currentRow_(currentRow),
      displayLabel_(column_.Name),
      displayWidth_(DefaultDisplayWidth(column_)) {}

}  // namespace quillmark
