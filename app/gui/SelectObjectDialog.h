// The object picker "Выбрать объект:": a schema ("Моя схема", "Cхема SYS" or
// any from the list), an object type and the objects of both; "OK" takes the
// typed or clicked name when such an object exists.
#pragma once

#include <QDialog>

class QComboBox;
class QLineEdit;
class QTreeWidget;

namespace quillmark {
class TObjectPicker;
}

namespace quillmark::gui {

class TMessageBoxes;

class TSelectObjectDialog : public QDialog {
    Q_OBJECT

public:
    // Picker has its lists loaded (Load); a database error while the user
    // picks another schema or type goes to Boxes' error box.
    TSelectObjectDialog(TObjectPicker& picker, TMessageBoxes& boxes, QWidget* parent = nullptr);

    // "schema.name" of the confirmed object.
    QString SelectedObject() const { return selected_; }

    QComboBox& Schema() { return *schema_; }
    QComboBox& Type() { return *type_; }
    QTreeWidget& Objects() { return *objects_; }
    QLineEdit& Name() { return *name_; }

    void accept() override;

private:
    // Runs Change on the picker and shows its lists again; an error is shown.
    template <typename TChange>
    void Change(TChange change);
    void ShowLists();

    TObjectPicker& picker_;
    TMessageBoxes& boxes_;
    QComboBox* schema_;
    QComboBox* type_;
    QTreeWidget* objects_;
    QLineEdit* name_;
    QString selected_;
};

}  // namespace quillmark::gui
