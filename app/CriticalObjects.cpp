#include "app/CriticalObjects.h"

#include "base/Cp1251Case.h"
#include "oracle/OracleDataSet.h"
#include "settings/Settings.h"

namespace quillmark {

bool IsCriticalObject(const std::string& criticalObjects, const std::string& owner,
                      const std::string& name) {
    const std::string list = UpperCase1251(criticalObjects);
    const std::string schema = UpperCase1251(owner);
    return list.find(schema + ".*") != std::string::npos ||
           list.find(schema + "." + UpperCase1251(name)) != std::string::npos;
}

std::vector<std::string> CriticalObjectsIn(TOracleDataSet& dataSet,
                                           const std::string& criticalObjects) {
    std::vector<std::string> found;
    if (!dataSet.Active()) {
        return found;
    }
    TOracleField& owner = dataSet.FieldByName("OWNER");
    TOracleField& name = dataSet.FieldByName("OBJECT_NAME");
    for (dataSet.First(); !dataSet.Eof(); dataSet.Next()) {
        if (IsCriticalObject(criticalObjects, owner.AsText(), name.AsText())) {
            found.push_back(owner.AsText() + "." + name.AsText());
        }
    }
    dataSet.First();
    return found;
}

TCriticalObjectsFound FindCriticalObjects(const TSettings& settings, TOracleDataSet& objects,
                                          TOracleDataSet& dependent) {
    TCriticalObjectsFound found;
    found.ChangedChecked = settings.AlertObjectChanged;
    found.DependentChecked = settings.AlertObjectDependent;
    if (settings.AlertObjectChanged) {
        found.Changed = CriticalObjectsIn(objects, settings.CriticalObjects);
    }
    if (settings.AlertObjectDependent) {
        found.Dependent = CriticalObjectsIn(dependent, settings.CriticalObjects);
    }
    return found;
}

}  // namespace quillmark
