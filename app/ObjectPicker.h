// The object picker's logic: the schemas of the data dictionary with the
// user's own one, the objects of one schema and type, and the choice of one
// of them by name. The dialog shows Schemas, Types and Objects and calls the
// selectors on its events. Database errors are raised as EOracleError; the
// caller shows them. Texts are Windows-1251.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "oracle/OracleQuery.h"

namespace quillmark {

class TJournalMessages;
class TOracleSession;

// The schema list and the objects of a schema and type.
inline constexpr std::string_view PickerSchemaSql = "SELECT DISTINCT owner FROM dba_objects";
// The three lines of the objects' statement; ":1" the schema (compared with
// "=", so that "_" in a name stands for itself) and ":2" the type.
const std::vector<std::string>& PickerObjectsSql();

// One row of the object list, each value as text.
struct TPickerObject {
    std::string Name;
    std::string Type;
    std::string Created;
    std::string LastDdlTime;
    std::string Status;
};

// The comma-separated types, sorted; and the one to select: the first of the
// sorted list when there is no comma, else the text before the first comma.
std::vector<std::string> PickerTypes(std::string_view types);
std::string PickerInitialType(std::string_view types);

// "schema.name", or the name alone when the schema is empty.
std::string QualifiedObjectName(const std::string& schema, const std::string& name);

class TObjectPicker {
public:
    // OwnSchema is the logon user name in upper case; Types the
    // comma-separated object types. Messages shows "Объект не существует".
    TObjectPicker(TOracleSession* session, std::string ownSchema, std::string_view types,
                  TJournalMessages& messages);

    // Reads the schema list (sorted, the own schema added when absent),
    // selects the own schema and fills the object list.
    void Load();

    const std::vector<std::string>& Schemas() const { return schemas_; }
    const std::string& Schema() const { return schema_; }
    // Selects Schema (added to the list when it is not there) and refills.
    void SelectSchema(const std::string& schema);
    // "Моя схема" and "Cхема SYS".
    void SelectOwnSchema() { SelectSchema(ownSchema_); }
    void SelectSysSchema() { SelectSchema("SYS"); }
    const std::string& OwnSchema() const { return ownSchema_; }

    const std::vector<std::string>& Types() const { return types_; }
    const std::string& Type() const { return type_; }
    void SelectType(const std::string& type);

    // The objects of the selected schema and type, in the order read.
    const std::vector<TPickerObject>& Objects() const { return objects_; }

    // "OK" with Name in the name field: -1 and nothing else for a blank name;
    // the index of the object named Name in upper case when there is one;
    // otherwise the box "Выбор объекта" / "Объект не существует" and -1.
    int Confirm(std::string_view name);

private:
    void FillObjects();

    TOracleQuery oqSchema_;
    TOracleQuery oqObjects_;
    std::string ownSchema_;
    TJournalMessages& messages_;
    std::vector<std::string> schemas_;
    std::string schema_;
    std::vector<std::string> types_;
    std::string type_;
    std::vector<TPickerObject> objects_;
};

}  // namespace quillmark
