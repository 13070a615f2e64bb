// The critical-objects check before a run: which changed and dependent
// objects stand on the list of critical objects.
#pragma once

#include <string>
#include <vector>

namespace quillmark {

class TOracleDataSet;
class TSettings;

struct TCriticalObjectsFound {
    // "OWNER.NAME" of each critical object, in the datasets' order.
    std::vector<std::string> Changed;
    std::vector<std::string> Dependent;
    // Whether each kind was looked for (AlertObjectChanged,
    // AlertObjectDependent); the warning dialog enables only those lists.
    bool ChangedChecked = false;
    bool DependentChecked = false;

    bool Empty() const { return Changed.empty() && Dependent.empty(); }
};

// Whether the list text (one entry per line) names the object: Owner + ".*"
// or else Owner + "." + Name occurs anywhere in it, both taken in upper case
// (names are upper case unless quoted, so an entry typed "scott.*" still
// guards SCOTT). An entry also matches every object whose owner, full stop
// and name form a part of it: SCOTT.EMPLOYEES matches SCOTT.EMP.
bool IsCriticalObject(const std::string& criticalObjects, const std::string& owner,
                      const std::string& name);

// The critical objects among the rows of an open dataset with the fields
// OWNER and OBJECT_NAME, from its first row to its last; the dataset is then
// put back on its first row. Nothing for a closed dataset.
std::vector<std::string> CriticalObjectsIn(TOracleDataSet& dataSet,
                                           const std::string& criticalObjects);

// The check on the changed objects when AlertObjectChanged is set and on the
// dependent ones when AlertObjectDependent is set.
TCriticalObjectsFound FindCriticalObjects(const TSettings& settings, TOracleDataSet& objects,
                                          TOracleDataSet& dependent);

}  // namespace quillmark
