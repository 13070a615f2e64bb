// The critical-objects list "Добавить объект": entries typed into "Объект"
// and added when the list lacks them (letter case aside), deleted one by one
// or all at once. The list is taken back however the dialog closes.
#pragma once

#include <QDialog>
#include <string>
#include <vector>

class QLineEdit;
class QListWidget;
class QPushButton;

namespace quillmark::gui {

class TAddObjectDialog : public QDialog {
    Q_OBJECT

public:
    // Text: the list, one entry per line (Windows-1251).
    explicit TAddObjectDialog(const std::string& text, QWidget* parent = nullptr);

    // The entries, each followed by CR LF (Windows-1251).
    std::string Text() const;

    QLineEdit& ObjectName() { return *objectName_; }
    QListWidget& Objects() { return *objects_; }
    QPushButton& AddButton() { return *add_; }
    QPushButton& DeleteButton() { return *delete_; }
    QPushButton& DeleteAllButton() { return *deleteAll_; }
    QPushButton& CloseButton() { return *close_; }

private:
    void Add();
    void DeleteSelected();
    void DeleteAll();
    void ShowEntries();

    std::vector<std::string> entries_;
    QLineEdit* objectName_;
    QListWidget* objects_;
    QPushButton* add_;
    QPushButton* delete_;
    QPushButton* deleteAll_;
    QPushButton* close_;
};

}  // namespace quillmark::gui
