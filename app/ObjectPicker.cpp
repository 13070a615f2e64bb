#include "app/ObjectPicker.h"

#include <algorithm>
#include <utility>

#include "base/AsciiText.h"
#include "base/Cp1251.h"
#include "base/Cp1251Case.h"
#include "journal/JournalWriter.h"

namespace quillmark {

namespace {

std::vector<std::string> SplitTypes(std::string_view types) {
    std::vector<std::string> result;
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = types.find(',', start);
        const std::string_view part = types.substr(start, comma - start);
        result.emplace_back(part);
        if (comma == std::string_view::npos) {
            return result;
        }
        start = comma + 1;
    }
}

}  // namespace

const std::vector<std::string>& PickerObjectsSql() {
    static const std::vector<std::string> lines = {
        "SELECT object_name,object_type,created,last_ddl_time,status ",
        "FROM dba_objects ",
        "WHERE owner = :1 AND object_type = :2",
    };
    return lines;
}

std::vector<std::string> PickerTypes(std::string_view types) {
    std::vector<std::string> result = SplitTypes(types);
    std::sort(result.begin(), result.end());
    return result;
}

std::string PickerInitialType(std::string_view types) {
    if (types.find(',') == std::string_view::npos) {
        return PickerTypes(types).front();
    }
    return SplitTypes(types).front();
}

std::string QualifiedObjectName(const std::string& schema, const std::string& name) {
    return schema.empty() ? name : schema + "." + name;
}

TObjectPicker::TObjectPicker(TOracleSession* session, std::string ownSchema, std::string_view types,
                             TJournalMessages& messages)
    : oqSchema_(session),
      oqObjects_(session),
      ownSchema_(std::move(ownSchema)),
      messages_(messages),
      types_(PickerTypes(types)),
      type_(PickerInitialType(types)) {
    oqSchema_.SetSQL(PickerSchemaSql);
    oqObjects_.SetSQLLines(PickerObjectsSql());
    oqObjects_.Variables().Declare("1", vtString);
    oqObjects_.Variables().Declare("2", vtString);
}

void TObjectPicker::Load() {
    std::vector<std::string> schemas;
    oqSchema_.Execute();
    for (; !oqSchema_.Eof(); oqSchema_.Next()) {
        schemas.push_back(oqSchema_.Field(0).AsText());
    }
    oqSchema_.Close();
    schemas_ = std::move(schemas);
    std::sort(schemas_.begin(), schemas_.end());
    SelectSchema(ownSchema_);
}

void TObjectPicker::SelectSchema(const std::string& schema) {
    const auto at = std::lower_bound(schemas_.begin(), schemas_.end(), schema);
    if (at == schemas_.end() || *at != schema) {
        schemas_.insert(at, schema);
    }
    schema_ = schema;
    FillObjects();
}

void TObjectPicker::SelectType(const std::string& type) {
    type_ = type;
    FillObjects();
}

void TObjectPicker::FillObjects() {
    objects_.clear();
    oqObjects_.Variables().Set("1", schema_);
    oqObjects_.Variables().Set("2", type_);
    oqObjects_.Execute();
    for (; !oqObjects_.Eof(); oqObjects_.Next()) {
        objects_.push_back({oqObjects_.Field(0).AsText(), oqObjects_.Field(1).AsText(),
                            oqObjects_.Field(2).AsText(), oqObjects_.Field(3).AsText(),
                            oqObjects_.Field(4).AsText()});
    }
    oqObjects_.Close();
}

int TObjectPicker::Confirm(std::string_view name) {
    if (name.empty()) {
        return -1;
    }
    const std::string wanted = UpperCase1251(name);
    for (std::size_t i = 0; i < objects_.size(); ++i) {
        if (objects_[i].Name == wanted) {
            return static_cast<int>(i);
        }
    }
    messages_.ShowError("Выбор объекта"_cp, "Объект не существует"_cp);
    return -1;
}

}  // namespace quillmark
