/*
 * Declares a QObject whose private slots Qt Test runs as the object-selection dialog's cases; the
 * slot ending in _data supplies rows to the confirmation case.
 */
#pragma once

#include <QObject>

namespace quillmark::gui::test {

class TSelectObjectDialogTest : public QObject {
    Q_OBJECT

private slots:
    void OpensOnTheOwnSchema();
    void OwnSchemaWithoutObjectsIsAdded();
    void ConfirmTakesAnExistingName_data();
    void ConfirmTakesAnExistingName();
    void SchemaButtonsRefill();
};

}  // namespace quillmark::gui::test
