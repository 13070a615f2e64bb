// The statements of the data module's datasets and queries, line by line as
// they are stored (leading and trailing blanks belong to the lines).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quillmark::dmsql {

// odsObjects: the objects the script changes. Line kChangedObjectsWhereLine
// names the owners and the names; the analysis puts one bind variable per
// value in place of (:owner) and (:object_name).
const std::vector<std::string>& ChangedObjects();
inline constexpr int kChangedObjectsWhereLine = 2;

// odsDependent: every object reached from the changed ones through the
// dependency graph; its owner and name line is kDependentObjectsWhereLine.
const std::vector<std::string>& DependentObjects();
inline constexpr int kDependentObjectsWhereLine = 10;

// The placeholders of the owner and name lists in those two lines.
inline constexpr std::string_view kOwnerList = "(:owner)";
inline constexpr std::string_view kObjectNameList = "(:object_name)";

// odsInvalid: the invalid objects.
const std::vector<std::string>& InvalidObjects();

// oqErrors: the compilation errors of every object.
const std::vector<std::string>& Errors();

// oqSource: the stored source of one object; :1 owner, :2 name, :3 type.
inline constexpr std::string_view kSource =
    "SELECT line, text FROM dba_source WHERE owner = :1 AND name = :2 AND type = :3 ORDER BY 1";

// Query: what a compile goes through, for the first two compile types.
inline constexpr std::string_view kInvalidObjectsToCompile =
    "SELECT owner,object_name,object_type,DECODE(object_type,'PACKAGE',0,'PACKAGE BODY',1,'VIEW',2,"
    "'PROCEDURE',3,'FUNCTION',4,5) FROM dba_objects WHERE status = 'INVALID' ORDER BY 4,1,2";
inline constexpr std::string_view kSchemasToCompile =
    "SELECT DISTINCT owner FROM dba_objects WHERE status = 'INVALID'";

// oqCompile: the blocks of the second and third compile types.
inline constexpr std::string_view kCompileSchema =
    "BEGIN dbms_utility.compile_schema(:owner,FALSE); END;";
inline constexpr std::string_view kCompileSchemaOwner = "owner";
inline constexpr std::string_view kRecompSerial = "BEGIN sys.utl_recomp.recomp_serial(NULL); END;";

}  // namespace quillmark::dmsql
